// Screen capture without an X server: the band's corners, the copy's failures and the ways a
// capture gives up, each leaving the main window where it was. The captures themselves are
// tested on a real X server (MainForm_Capture_xserver_test.cpp).
#include "CaptureForm.h"
#include "MainForm.h"

#include "Clipboard.h"
#include "MessageBox.h"
#include "PageControl.h"
#include "PictureControl.h"
#include "ScopedConfigHome.h"
#include "ScreenCapture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// When both coordinates differ, the result runs from the smaller x and y to the larger ones,
// whichever way the drag went. When the corners share an x or a y, neither axis is reordered:
// (100, 150) and (100, 100) stay in that order, so the height comes out as -50, a size the copy
// refuses.
TEST(CaptureBand, CornersAreOrderedAndAnEqualSideStaysAsItIs)
{
    struct TRow {
        const char* name;
        QPoint a, b;
        TBandRect expected;
    };
    const TRow rows[] = {
        {"down right", {100, 100}, {200, 150}, {100, 100, 200, 150}},
        {"up right", {100, 150}, {200, 100}, {100, 100, 200, 150}},
        {"down left", {200, 100}, {100, 150}, {100, 100, 200, 150}},
        {"up left", {200, 150}, {100, 100}, {100, 100, 200, 150}},
        {"equal x", {100, 150}, {100, 100}, {100, 150, 100, 100}},
        {"equal y", {200, 100}, {100, 100}, {200, 100, 100, 100}},
        {"negative coordinates", {-5, -5}, {-20, 10}, {-20, -5, -5, 10}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CaptureBandRect(row.a, row.b), row.expected);
    }
}

// Message boxes go to a hook that records the text and answers Ok, so a test neither blocks on a
// dialog nor misses one.
class CaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
    }
    void TearDown() override
    {
        // The message hook captures this fixture, so it must be gone before the fixture is
        // destroyed. The put hook is cleared as well, because a test's hook may refer to locals
        // that no longer exist.
        SetMessageBoxHook({});
        SetClipboardPutHook({});
    }

    // As a member of the base fixture it is constructed before a derived fixture's form and
    // destroyed after it.
    TScopedConfigHome config_;
    QStringList messages_;
};

TEST_F(CaptureTest, CopyFailuresShowTheirMessageAndPutNothing)
{
    QImage source(50, 40, QImage::Format_RGB32);
    source.fill(QColor(10, 20, 30));
    struct TRow {
        const char* name;
        // QRect built from two points counts both ends, so its width() would be one too many here.
        // The test subtracts the edges instead: x from 10 to 10 is a width of 0, not 1.
        QRect rect;  // left, top, right, bottom as x1, y1, x2, y2
        TClipboardPut answer;
        QString message;
        // False where the size alone is refused: 10 - 10 = 0 across, or 10 - 30 = -20 down. The
        // clipboard must then not be touched, and the row's answer goes unused.
        bool hookAsked;
    };
    const TRow rows[] = {
        {"no width", QRect(QPoint(10, 10), QPoint(10, 30)), TClipboardPut::Ok, "Error copying image to clipboard",
         false},
        {"negative height", QRect(QPoint(10, 30), QPoint(20, 10)), TClipboardPut::Ok,
         "Error copying image to clipboard", false},
        {"no clipboard", QRect(QPoint(0, 0), QPoint(20, 10)), TClipboardPut::ClearFailed,
         "Error Clearing Clipboard for copy...", true},
        {"not owned after the put", QRect(QPoint(0, 0), QPoint(20, 10)), TClipboardPut::PutFailed,
         "Error copying image to clipboard", true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        messages_.clear();
        bool asked = false;
        SetClipboardPutHook([&](const QImage& image) {
            asked = true;
            EXPECT_EQ(image.size(), QSize(row.rect.right() - row.rect.left(), row.rect.bottom() - row.rect.top()));
            return row.answer;
        });
        // The picture passed last is read in place of the screen, so the pixels are known in
        // advance.
        const QImage copied =
            CopyScreenRectToClipboard(row.rect.left(), row.rect.top(), row.rect.right(), row.rect.bottom(), &source);
        EXPECT_TRUE(copied.isNull());
        EXPECT_EQ(asked, row.hookAsked);
        EXPECT_EQ(messages_, QStringList{row.message});
    }
}

TEST_F(CaptureTest, CopyOfAPictureTakesItsPixelsAndBlackBeyondIt)
{
    QImage source(50, 40, QImage::Format_RGB32);
    source.fill(QColor(10, 20, 30));
    source.setPixelColor(45, 35, QColor(250, 0, 0));
    // The rectangle reaches past the 50 x 40 source: only columns 0 to 9 and rows 0 to 9 of the 20
    // x 15 copy have source pixels. The red pixel at (45, 35) lands at (45 - 40, 35 - 30) = (5,
    // 5).
    const QImage copied = CopyScreenRectToClipboard(40, 30, 60, 45, &source);
    ASSERT_EQ(copied.size(), QSize(20, 15));
    EXPECT_EQ(copied.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(250, 0, 0));
    EXPECT_EQ(copied.pixelColor(15, 5), QColor(Qt::black));  // past the picture's right edge
    // No put hook is set in this test, so the picture really goes through the clipboard. Both
    // sides need one format, since QImage equality compares that too.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), copied);
    EXPECT_TRUE(messages_.isEmpty());
}

class CaptureFormTest : public CaptureTest {
protected:
    void SetUp() override
    {
        // The message hook has to be in place before the form exists, so that a message from its
        // construction is recorded too.
        CaptureTest::SetUp();
        form_ = std::make_unique<TMainForm>();
        form_->SetOpenFileStep({});
        form_->move(120, 90);
        form_->resize(500, 400);
        form_->show();
        // Read back after show() with the same calls StartCapture uses for its saved bounds, so
        // the comparison doesn't depend on the requested place being granted.
        bounds_ = {form_->Left(), form_->y(), form_->width(), form_->height()};
    }
    void TearDown() override
    {
        // The form goes while the hooks are still set.
        form_.reset();
        CaptureTest::TearDown();
    }

    int PageCount() { return form_->findChild<TPageControl*>(QStringLiteral("PageControl1"))->PageCount(); }

    // Checks the state each finished or abandoned capture must leave. Capturing() matters beyond
    // the window's place: while it stays true, StartCapture returns at once and no further capture
    // can begin.
    void ExpectWindowBack()
    {
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(PickingWindow);
        EXPECT_FALSE(form_->Capturing());
        EXPECT_EQ(form_->Left(), bounds_.left);
        EXPECT_EQ(form_->y(), bounds_.top);
        EXPECT_EQ(form_->size(), QSize(bounds_.width, bounds_.height));
    }

    std::unique_ptr<TMainForm> form_;
    TCaptureBounds bounds_;
};

TEST_F(CaptureFormTest, RefusedGrabsBringTheWindowBackWithAMessage)
{
    // The offscreen platform grabs nothing, as a server whose pointer another program holds.
    const QString refused =
        QStringLiteral("The screen cannot be captured now: another program holds the mouse or the keyboard.");
    // The two commands give up at different points: the window pick when the picker fails to
    // start, with Left already parked, and the region only after the desktop was copied and the
    // band form was run.
    for (QAction* action : {form_->findChild<QAction*>(QStringLiteral("CaptureaSpecificWindow1")),
                            form_->findChild<QAction*>(QStringLiteral("CaptureaPortionoftheScreen1"))}) {
        SCOPED_TRACE(action->objectName().toStdString());
        messages_.clear();
        action->trigger();
        EXPECT_EQ(messages_, QStringList{refused});
        EXPECT_EQ(PageCount(), 1);
        EXPECT_FALSE(form_->CaptureForm()->isVisible());
        ExpectWindowBack();
    }
}

TEST_F(CaptureFormTest, AFailedCopyOpensNoPage)
{
    SetClipboardPutHook([](const QImage&) { return TClipboardPut::PutFailed; });
    // The region capture fails on its first copy, before the band form runs; the other two fail
    // inside CaptureScreenRect, which returns before the page and the size message.
    for (const char* name : {"CaptureEntireScreen1", "CaptureaPortionoftheScreen1", "CaptureEntireDesktop1"}) {
        SCOPED_TRACE(name);
        messages_.clear();
        form_->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(messages_, QStringList{"Error copying image to clipboard"});
        EXPECT_EQ(PageCount(), 1);
        ExpectWindowBack();
    }
}

TEST_F(CaptureFormTest, PickEndsOnlyWhilePicking)
{
    // A press outside a pick does nothing.
    form_->FormMouseDown();
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(PageCount(), 1);
    ExpectWindowBack();
}

TEST_F(CaptureFormTest, CapturePageKeepsThePixelsForCopyAndSave)
{
    // Larger than the page: kept whole, not shrunk onto the page's size.
    QImage shot(900, 700, QImage::Format_RGB32);
    shot.fill(QColor(30, 60, 90));
    // Single pixels spread over the picture, on row x % 700, so x = 707 falls on row 7. Shrinking
    // and enlarging the picture would blur or lose them.
    for (int x = 0; x < shot.width(); x += 7)
        shot.setPixelColor(x, x % shot.height(), QColor(250, 250, 0));
    // The copy must come first: OpenFilePage is given no picture and shows what the clipboard
    // holds.
    ASSERT_FALSE(CopyScreenRectToClipboard(0, 0, 900, 700, &shot).isNull());
    form_->OpenFilePage(vkCapture, QString(), 0, 0);
    auto* pages = form_->findChild<TPageControl*>(QStringLiteral("PageControl1"));
    auto* image = pages->ActivePage()->findChild<TImage*>(QStringLiteral("Image"));
    ASSERT_NE(image, nullptr);
    EXPECT_LT(image->width(), 900);
    EXPECT_EQ(image->ToImage().convertToFormat(QImage::Format_RGB32), shot);
    // All of it is seen: its corners are drawn at the page's corners.
    QImage marked = shot;
    // The second block covers 860 to 899 and 660 to 699, the far corner of the picture. Blocks
    // this large keep their colour when the page draws the picture smaller.
    const QRect corners[] = {{0, 0, 40, 40}, {860, 660, 40, 40}};
    for (const QRect& corner : corners)
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                marked.setPixelColor(x, y, QColor(250, 0, 0));
    ASSERT_FALSE(CopyScreenRectToClipboard(0, 0, 900, 700, &marked).isNull());
    form_->OpenFilePage(vkCapture, QString(), 0, 0);
    auto* marks = pages->ActivePage()->findChild<TImage*>(QStringLiteral("Image"));
    ASSERT_NE(marks, nullptr);
    ASSERT_GT(marks->width(), 20);
    const QImage seen = marks->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(seen.pixelColor(1, 1), QColor(250, 0, 0));
    EXPECT_EQ(seen.pixelColor(seen.width() - 2, seen.height() - 2), QColor(250, 0, 0));

    // The clipboard still holds the marked picture, so it is emptied to prove that the first
    // page's own copy puts shot there.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(image->CopyToClipboard());
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shot);
    QTemporaryDir dir;
    // BMP keeps these pixels without loss, which the exact comparison needs.
    const QString file = dir.filePath(QStringLiteral("capture.bmp"));
    ASSERT_TRUE(image->SaveToFile(file));
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), shot);
}

TEST_F(CaptureFormTest, ToolbarButtonShowsTheCapturePopup)
{
    auto* button = form_->findChild<QAbstractButton*>(QStringLiteral("SpeedButton7"));
    ASSERT_NE(button, nullptr);
    // popup() returns at once, unlike exec(), so the test goes on with the menu still open and has
    // to hide it itself.
    button->click();
    EXPECT_FALSE(form_->findChild<QAction*>(QStringLiteral("EdittheFileExtensionRegistry1"))->isEnabled());
    EXPECT_TRUE(form_->PopupMenu1()->isVisible());
    form_->PopupMenu1()->hide();
}

}  // namespace
