/*
 * Loads fixture images with the warning box installed and a message box hook that records the
 * requests and gives a chosen answer, so the test runs without a user.
 */
#include "JpegWarningBox.h"

#include "ImageLoader.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string FixturePath(const std::string& name)
{
    return std::string(IMAGE_FIXTURE_DIR) + "/" + name;
}

TEST(JpegWarningBox, ShowsTheLibraryTextAndCancelStopsTheLoad)
{
    InstallJpegWarningBox();
    std::vector<TMessageBoxRequest> shown;
    TMsgResult answer = TMsgResult::Ok;
    // answer is captured by reference: assigning to it later changes the next reply without a new
    // hook.
    SetMessageBoxHook([&](const TMessageBoxRequest& request) {
        shown.push_back(request);
        return answer;
    });
    TPackedDib dib = LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1);
    ASSERT_NE(dib, nullptr);
    FreeImageDib(dib);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Kovalith.dll - JPEG-Warnung");
    EXPECT_EQ(shown[0].text, "Premature end of JPEG file");
    EXPECT_EQ(shown[0].icon, TMsgIcon::Stop);
    EXPECT_EQ(shown[0].buttons, TMsgButtons::OkCancel);

    answer = TMsgResult::Cancel;
    EXPECT_EQ(LoadImageDib(FixturePath("tool_truncated.jpg").c_str(), 1), nullptr);
    EXPECT_EQ(ImageError, ieCancelled);
    // One more than before: the second load asks again, so the earlier OK was not remembered for
    // the file.
    EXPECT_EQ(shown.size(), 2u);

    // Refused files never show the box.
    for (const char* name : {"tool_progressive.jpg", "tool_arith.jpg", "tool_multiscan.jpg", "broken_text.jpg"}) {
        EXPECT_EQ(LoadImageDib(FixturePath(name).c_str(), 1), nullptr);
        EXPECT_EQ(ImageError, ieUnsupported);
    }
    EXPECT_EQ(shown.size(), 2u);
    // The hook refers to locals of this test, so it is cleared before they go away.
    SetMessageBoxHook({});
}

}  // namespace
