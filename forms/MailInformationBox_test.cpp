/*
 * Calls the box directly, with a hook that records the request instead of waiting for a user, and
 * checks what was asked for.
 */
#include "MailInformationBox.h"

#include "MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MailInformationBox, IsTheStandardInformationBoxWithOneOkButton)
{
    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHook([&](const TMessageBoxRequest& request) {
        shown.push_back(request);
        return TMsgResult::Ok;
    });
    ShowMailInformationBox(QStringLiteral("Information"),
                           QStringLiteral("Pallomar (SMTP) Message Successfully Sent.."));
    // Cleared before the assertions: a failing ASSERT_EQ returns at once and would leave a hook
    // that refers to the dead vector.
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Information"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Pallomar (SMTP) Message Successfully Sent.."));
    EXPECT_EQ(shown[0].icon, TMsgIcon::Information);
    EXPECT_EQ(shown[0].buttons, TMsgButtons::Ok);
}
