// Screen capture on a real X server with a window manager: the whole screen, a window of another
// program picked with the mouse, and a dragged region, each compared with the screen as an
// independent tool (ImageMagick's import) reads it. The independent picture is taken before the
// main window is first shown, so that a pixel of it in a capture shows as a difference.
#include "CaptureForm.h"
#include "MainForm.h"

#include "MessageBox.h"
#include "PageControl.h"
#include "PictureControl.h"
#include "RegIniFile.h"
#include "ScopedConfigHome.h"
#include "Settings.h"
#include "WindowPicker.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a tool to its end while the event loop runs (xclip asks this program for the clipboard).
QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000))
        << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage ImportRoot()
{
    return Rgb(QImage::fromData(RunTool(QStringLiteral("import"), {"-window", "root", "png:-"}), "PNG"));
}

// Pixels that differ between two pictures of one size (all of them when the sizes differ).
qint64 Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max<qint64>(1, qint64{a.width()} * a.height());
    const QImage x = Rgb(a), y = Rgb(b);
    qint64 count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            count +=
                qRgb(qRed(p[col]), qGreen(p[col]), qBlue(p[col])) != qRgb(qRed(q[col]), qGreen(q[col]), qBlue(q[col]));
    }
    return count;
}

// The window's rectangle as xwininfo gives it.
QRect WindowInfoRect(const QString& id)
{
    const QString text = QString::fromUtf8(RunTool(QStringLiteral("xwininfo"), {"-id", id}));
    auto number = [&](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

// The window manager's frame around a client: its rectangle grown by _NET_FRAME_EXTENTS.
QRect FrameRect(const QString& id)
{
    const QString text =
        QString::fromUtf8(RunTool(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"})).section('=', 1);
    const QStringList extents = text.split(',', Qt::SkipEmptyParts);
    if (extents.size() != 4)
        return {};
    return WindowInfoRect(id).adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                                       extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}

class CaptureOnX : public testing::Test {
protected:
    void SetUp() override
    {
        TRegIniFile(SettingsKey())
            .WriteString(QStringLiteral("Config"), QStringLiteral("InstalledVersion"), QStringLiteral("1.20"));
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            messages_ << request.text;
            return TMsgResult::Ok;
        });
        // Another program's window, with the window manager's frame around it.
        xlogo_.start(QStringLiteral("xlogo"), {"-geometry", "200x150+60+80"});
        ASSERT_TRUE(xlogo_.waitForStarted(10000));
        xlogoId_ = QString::fromUtf8(
                       RunTool(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--class", "xlogo"}))
                       .split('\n', Qt::SkipEmptyParts)
                       .value(0);
        ASSERT_FALSE(xlogoId_.isEmpty());
        // The frame and the logo are drawn once the window manager has had its say.
        QTest::qWait(500);
        screen_ = ImportRoot();
        ASSERT_EQ(screen_.size(), QSize(1280, 1024));

        form_ = std::make_unique<TMainForm>();
        form_->SetOpenFileStep({});
        form_->move(620, 520);
        form_->resize(600, 420);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        QTest::qWait(200);
        bounds_ = {form_->Left(), form_->y(), form_->width(), form_->height()};
    }

    void TearDown() override
    {
        form_.reset();
        SetMessageBoxHook({});
        xlogo_.kill();
        xlogo_.waitForFinished(5000);
    }

    TPageControl& Pages() { return *form_->findChild<TPageControl*>(QStringLiteral("PageControl1")); }

    // The picture of the capture page just opened.
    QImage CapturePicture()
    {
        if (Pages().PageCount() < 2)
            return {};
        auto* image = Pages().ActivePage()->findChild<TImage*>(QStringLiteral("Image"));
        return image ? image->ToImage() : QImage();
    }

    void ExpectWindowBack()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form_->isVisible(); }));
        EXPECT_FALSE(PickingWindow);
        EXPECT_FALSE(form_->Capturing());
        EXPECT_EQ(form_->Left(), bounds_.left);
        EXPECT_EQ(form_->y(), bounds_.top);
        EXPECT_EQ(form_->size(), QSize(bounds_.width, bounds_.height));
    }

    // Nothing of a capture still holds the pointer: a click on another program's button reaches
    // it (xmessage ends with its button's code when its button is clicked).
    void ExpectPointerReachesOtherPrograms()
    {
        QProcess message;
        message.start(QStringLiteral("xmessage"),
                      {"-geometry", "+900+100", "-buttons", "release-check-release-check:0", "pointer free?"});
        ASSERT_TRUE(message.waitForStarted(10000));
        const QString id = QString::fromUtf8(RunTool(QStringLiteral("xdotool"),
                                                     {"search", "--sync", "--onlyvisible", "--name", "xmessage"}))
                               .split('\n', Qt::SkipEmptyParts)
                               .value(0);
        QTest::qWait(300);
        const QRect rect = WindowInfoRect(id);
        RunTool(QStringLiteral("xdotool"),
                {"mousemove", QString::number(rect.left() + 30), QString::number(rect.bottom() - 11), "click", "1"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return message.state() == QProcess::NotRunning; }, 10000));
        if (message.state() != QProcess::NotRunning) {
            message.kill();
            message.waitForFinished(5000);
        }
        EXPECT_EQ(message.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(message.exitCode(), 0);
    }

    // Starts xdotool once the window pick holds its grabs (or the band, with band set).
    void DriveWhenGrabbing(const QStringList& arguments, bool band)
    {
        auto* timer = new QTimer(form_.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer, arguments, band] {
            const bool ready = band ? form_->CaptureForm()->Grabbing() : PickingWindow;
            if (!ready)
                return;
            timer->stop();
            timer->deleteLater();
            QProcess::startDetached(QStringLiteral("xdotool"), arguments);
        });
        timer->start();
    }

    QProcess xlogo_;
    QString xlogoId_;
    QImage screen_;
    std::unique_ptr<TMainForm> form_;
    TCaptureBounds bounds_;
    QStringList messages_;
};

TEST_F(CaptureOnX, EntireScreenIsTheScreenWithoutTheMainWindow)
{
    form_->CaptureEntireScreen1Click();
    EXPECT_EQ(messages_, QStringList{"1280 x 1024 image has been captured to the clipboard"});
    ASSERT_EQ(Pages().PageCount(), 2);
    EXPECT_EQ(Pages().tabText(1), QStringLiteral("Screen capture"));
    const QImage picture = CapturePicture();
    EXPECT_EQ(picture.size(), QSize(1280, 1024));
    EXPECT_EQ(Differences(picture, screen_), 0);
    ExpectWindowBack();

    // The clipboard holds the same picture for any other program.
    const QImage pasted =
        QImage::fromData(RunTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
    EXPECT_EQ(Differences(pasted, picture), 0);

    // Every capture makes a page of its own.
    form_->CaptureEntireScreen1Click();
    EXPECT_EQ(Pages().PageCount(), 3);
}

TEST_F(CaptureOnX, PickedWindowIsTheFrameOfAnotherProgram)
{
    const QRect frame = FrameRect(xlogoId_);
    ASSERT_GT(frame.height(), WindowInfoRect(xlogoId_).height());  // a frame with a title

    form_->CaptureaSpecificWindow1Click();
    ASSERT_TRUE(PickingWindow);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->Left(), TMainForm::kParkedLeft);
    // The parked-window timer and further capture commands leave the pick alone.
    form_->Timer1Timer();
    form_->CaptureEntireScreen1Click();
    form_->CaptureaPortionoftheScreen1Click();
    EXPECT_TRUE(PickingWindow);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(Pages().PageCount(), 1);

    // A press on the logo, a child of the client window, and one on the frame's title: both
    // take the frame around the client.
    const QRect client = WindowInfoRect(xlogoId_);
    const QPoint presses[] = {client.center(), QPoint(client.center().x(), (frame.top() + client.top()) / 2)};
    for (const QPoint& press : presses) {
        SCOPED_TRACE(press.y());
        messages_.clear();
        if (!PickingWindow)
            form_->CaptureaSpecificWindow1Click();
        ASSERT_TRUE(PickingWindow);
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {"mousemove", QString::number(press.x()), QString::number(press.y()), "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([] { return !PickingWindow; }, 20000));
        EXPECT_EQ(messages_, QStringList{QStringLiteral("%1 x %2 image has been captured to the clipboard")
                                             .arg(frame.width())
                                             .arg(frame.height())});
        EXPECT_EQ(Differences(CapturePicture(), screen_.copy(frame)), 0);
        ExpectWindowBack();
    }
}

TEST_F(CaptureOnX, PressOnANestedChildTakesItsParent)
{
    // A window of this program with native child windows two levels deep.
    QWidget top;
    top.setWindowTitle(QStringLiteral("nested"));
    top.setGeometry(420, 100, 300, 220);
    auto* child = new QWidget(&top);
    child->setGeometry(30, 20, 200, 150);
    child->setAutoFillBackground(true);
    child->setPalette(QPalette(QColor(20, 120, 200)));
    auto* grandchild = new QWidget(child);
    grandchild->setGeometry(40, 30, 60, 50);
    grandchild->setAutoFillBackground(true);
    grandchild->setPalette(QPalette(QColor(220, 200, 20)));
    grandchild->setAttribute(Qt::WA_NativeWindow);
    child->setAttribute(Qt::WA_NativeWindow);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    QTest::qWait(300);
    const QRect childRect(child->mapToGlobal(QPoint(0, 0)), child->size());
    const QPoint press = grandchild->mapToGlobal(QPoint(25, 25));

    form_->CaptureaSpecificWindow1Click();
    ASSERT_TRUE(PickingWindow);
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {"mousemove", QString::number(press.x()), QString::number(press.y()), "click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([] { return !PickingWindow; }, 20000));
    EXPECT_EQ(messages_, QStringList{"200 x 150 image has been captured to the clipboard"});
    const QImage picture = CapturePicture();
    ASSERT_EQ(picture.size(), QSize(200, 150));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(20, 120, 200));
    EXPECT_EQ(picture.pixelColor(60, 50), QColor(220, 200, 20));
    ExpectWindowBack();
}

TEST_F(CaptureOnX, PressOnTheBareDesktopFindsNoWindow)
{
    form_->CaptureaSpecificWindow2Click();
    ASSERT_TRUE(PickingWindow);
    QProcess::startDetached(QStringLiteral("xdotool"), {"mousemove", "20", "1000", "click", "3"});
    ASSERT_TRUE(QTest::qWaitFor([] { return !PickingWindow; }, 20000));
    EXPECT_EQ(messages_, QStringList{"no window under the cursor"});
    EXPECT_EQ(Pages().PageCount(), 1);
    ExpectWindowBack();
    ExpectPointerReachesOtherPrograms();
}

TEST_F(CaptureOnX, EscapeOrALostGrabEndsThePick)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "lost grab");
        form_->CaptureaSpecificWindow1Click();
        ASSERT_TRUE(PickingWindow);
        if (escape) {
            QProcess::startDetached(QStringLiteral("xdotool"), {"key", "Escape"});
        } else {
            // Someone takes the grab window off the screen: the server ends the grabs with it.
            auto* picker = form_->findChild<TWindowPicker*>();
            ASSERT_NE(picker, nullptr);
            QProcess::startDetached(QStringLiteral("xdotool"), {"windowunmap", QString::number(picker->winId())});
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return !PickingWindow; }, 20000));
        EXPECT_TRUE(messages_.isEmpty());
        EXPECT_EQ(Pages().PageCount(), 1);
        ExpectWindowBack();
        ExpectPointerReachesOtherPrograms();
    }
}

TEST_F(CaptureOnX, QuittingDuringAPickPutsTheWindowBack)
{
    form_->CaptureaSpecificWindow1Click();
    ASSERT_TRUE(PickingWindow);
    // What the application emits as its event loop ends; the window's place is stored after it.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(messages_.isEmpty());
    ExpectWindowBack();
}

TEST_F(CaptureOnX, DraggedRegionIsTheInsideOfTheBand)
{
    struct TDrag {
        const char* name;
        QPoint from, to;
    };
    const TDrag drags[] = {
        {"top-left to bottom-right", {300, 250}, {400, 300}},
        {"bottom-right to top-left", {400, 300}, {300, 250}},
    };
    for (const TDrag& drag : drags) {
        SCOPED_TRACE(drag.name);
        const QPoint middle = (drag.from + drag.to) / 2;
        DriveWhenGrabbing({"mousemove", QString::number(drag.from.x()), QString::number(drag.from.y()), "mousedown",
                           "1", "mousemove", QString::number(middle.x()), QString::number(middle.y()), "mousemove",
                           QString::number(drag.to.x()), QString::number(drag.to.y()), "mouseup", "1"},
                          true);
        const int pages = Pages().PageCount();
        form_->CaptureaPortionoftheScreen1Click();
        EXPECT_TRUE(messages_.isEmpty());
        ASSERT_EQ(Pages().PageCount(), pages + 1);
        // One pixel in from each corner of the band (300, 250) to (400, 300).
        const QImage picture = CapturePicture();
        EXPECT_EQ(picture.size(), QSize(98, 48));
        EXPECT_EQ(Differences(picture, screen_.copy(301, 251, 98, 48)), 0);
        EXPECT_FALSE(form_->CaptureForm()->isVisible());
        ExpectWindowBack();
        ExpectPointerReachesOtherPrograms();
    }
}

TEST_F(CaptureOnX, BandWithoutInsideOrEscapeLeavesTheDesktopPicture)
{
    struct TCase {
        const char* name;
        QStringList xdotool;
        QStringList messages;
    };
    const TCase cases[] = {
        {"press and release at one point",
         {"mousemove", "500", "400", "mousedown", "1", "mouseup", "1"},
         {"Error copying image to clipboard"}},
        {"two pixels across",
         {"mousemove", "500", "400", "mousedown", "1", "mousemove", "502", "450", "mouseup", "1"},
         {"Error copying image to clipboard"}},
        {"Escape", {"key", "Escape"}, {}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        messages_.clear();
        DriveWhenGrabbing(row.xdotool, true);
        form_->CaptureaPortionoftheScreen1Click();
        EXPECT_EQ(messages_, row.messages);
        // The page shows what the clipboard still holds: the whole desktop.
        EXPECT_EQ(Differences(CapturePicture(), screen_), 0);
        ExpectWindowBack();
        ExpectPointerReachesOtherPrograms();
    }
}

}  // namespace
