/*
 * Checks the application's boxes and exception handling without opening a real box. A hook
 * installed for each test records every request in shown_ and replies with answer_, so the tests
 * read back text, title, icon and buttons. Exceptions are raised from an event handler, from a
 * timer slot in a running event loop and from a RunGuarded body.
 */
#include "Application.h"

#include "MessageBox.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Throws only for QEvent::User; other events go on to QObject, so ordinary traffic to the object
// stays harmless.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Sorry, the file can not be opened..");
        return QObject::event(event);
    }
};

class ApplicationTest : public testing::Test {
protected:
    // Qt allows one application object per process, so the suite shares it. argc and argv are
    // static because QApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "platform_application_test";
        static char* argv[] = {name, nullptr};
        app_ = new TApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override
    {
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed. It
        // reads answer_ at each call, which lets a test change the reply between two boxes.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            shown_.push_back(request);
            return answer_;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    static TApplication* app_;
    std::vector<TMessageBoxRequest> shown_;
    TMsgResult answer_ = TMsgResult::Ok;
};

TApplication* ApplicationTest::app_ = nullptr;

}  // namespace

TEST_F(ApplicationTest, TitleHasOneBackslash)
{
    EXPECT_EQ(ApplicationTitle(), QString::fromUtf8("Orbelane for Windows 95\\NT"));
    EXPECT_EQ(ApplicationTitle().count(QLatin1Char('\\')), 1);
}

TEST_F(ApplicationTest, MessagesCarryTheTitle)
{
    ShowMessage(QStringLiteral("Error handling the system tray!"));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, ApplicationTitle());
    EXPECT_EQ(shown_[0].text, QStringLiteral("Error handling the system tray!"));
    EXPECT_EQ(shown_[0].buttons, TMsgButtons::Ok);

    answer_ = TMsgResult::Yes;
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Delete?")));
    answer_ = TMsgResult::No;
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Delete?")));
    EXPECT_EQ(shown_.back().buttons, TMsgButtons::YesNo);
}

TEST_F(ApplicationTest, ExceptionsFromEventHandlersAreShownAndSwallowed)
{
    TThrowingObject object;
    QEvent event(QEvent::User);
    // sendEvent goes through TApplication::notify, whose false after a catch comes back here.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QStringLiteral("Sorry, the file can not be opened.."));
    EXPECT_EQ(shown_[0].title, ApplicationTitle());
    EXPECT_EQ(shown_[0].icon, TMsgIcon::Stop);

    // A slot that throws from inside the event loop: the loop goes on and runs the next one.
    bool later = false;
    // An int is no std::exception, so this takes the catch-all branch and its fixed text. The
    // second timer both proves the loop went on and quits it; without that exec would not return.
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(0, [&] {
        later = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(later);
    // The box from the sendEvent step is still recorded, so this one is at index 1.
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].text, QStringLiteral("An unexpected error occurred."));
}

TEST_F(ApplicationTest, RunGuardedEndsTheBodyOnly)
{
    int reached = 0;
    RunGuarded([&] {
        reached = 1;
        throw std::runtime_error("Failed to set data for 'WinLeft'");
        reached = 2;
    });
    // A value of 1 shows the body stopped at the throw, while the test after RunGuarded carried
    // on.
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QStringLiteral("Failed to set data for 'WinLeft'"));
}
