// The main window's send command: the MAPI stand-in found beside the program, and the file the
// command offers the send-files dialog.
#include "MainForm_Pages_test.h"

#include "Email.h"
#include "EmailForm.h"
#include "MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLibrary>

#include <memory>

namespace {

TEST(EmailFormTest, TheStandInIsFoundInTheProgramsFolder)
{
    // This test program lives in the folder the orbelane program is built into.
    EXPECT_TRUE(InitEmailUnit().isEmpty());
    EXPECT_TRUE(IsMAPIAvailable());
    EXPECT_TRUE(QLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/liborbelane_mapi.so")).isLoaded());
}

// The main window's command offers the visible file page, and no file on a capture page,
// whose recorded name is one blank.
TEST_F(PagesTest, SendFileOffersNoFileOnACapturePage)
{
    TMainForm& form = Form();
    const QString notes = CopyAs("notes.txt", QStringLiteral("notes.txt"));
    form.OpenFilePage(vkPlainText, notes, 0, 0);
    QImage shot(20, 10, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    QApplication::clipboard()->setImage(shot);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    QStringList offered;
    form.SetEmailDialogFactory([&](const QString& initialFile) {
        offered << initialFile;
        auto dialog = std::make_unique<TEmailForm>();
        dialog->InitialFile = initialFile;
        return dialog;
    });
    SetModalDialogHook([](QDialog&) { return int{QDialog::Rejected}; });
    auto* send = form.findChild<QAction*>(QStringLiteral("SendFilebyEmail1"));
    send->trigger();  // the capture page
    Pages().SetActivePageIndex(1);
    send->trigger();
    Pages().SetActivePageIndex(0);
    send->trigger();
    EXPECT_EQ(offered, (QStringList{QString(), notes, QString()}));
}
}  // namespace
