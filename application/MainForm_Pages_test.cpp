// File pages: the kind of a file, the roads that open files, finding pages, closing pages.
#include "MainForm_Pages_test.h"

#include "ExtListView.h"
#include "History.h"
#include "OvcFileViewer.h"
#include "OvcTextFileEditor.h"
#include "PageCache.h"
#include "PictureControl.h"
#include "RegIniFile.h"
#include "RichEdit.h"
#include "Settings.h"
#include "SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSpinBox>
#include <QUrl>

namespace {

// The store is opened anew on each call, so the value is what the form has written by then, and a
// number without an entry gives a null string. Number 1 is the newest entry: pages closed one
// after another leave the last of them there.
QString HistoryValue(int number)
{
    return TRegIniFile(SettingsKey()).ReadString(QStringLiteral("History"), HistoryValueName(number), QString());
}

}  // namespace

// A plain function on the name alone: the paths listed need not exist, and no window is made.
TEST(ViewKindForFileTest, ChoosesByTheLastComponentsExtension)
{
    // Each group of names stands for a rule. Letter case is ignored, and a dot in a folder name
    // does not count, so "/pack.ZIP/notes.txt" is plain text. The last extension decides, so
    // "archive.zip.txt" is plain text too. A name that is nothing but an extension still has it,
    // as ".rtf" shows, while the closing dot of "photo.gif." leaves an empty one.
    const std::pair<const char*, int> cases[] = {
        {"/docs/README.RTF", vkRichText},
        {"/img/PHOTO.GIF", vkDecodedImage},
        {"/img/LOGO.BMP", vkPicture},
        {"/img/chart.wmf", vkPicture},
        {"/img/app.Ico", vkPicture},
        {"/img/scan.jpg", vkDecodedImage},
        {"/img/old.pcx", vkDecodedImage},
        {"/img/tga.TGA", vkDecodedImage},
        {"/img/a.dib", vkDecodedImage},
        {"/img/a.rle", vkDecodedImage},
        {"/pack/all.zip", vkArchive},
        {"/pack/all.LZH", vkArchive},
        {"/pack.ZIP/notes.txt", vkPlainText},
        {"/dir.rtf/noextension", vkPlainText},
        {"notes.txt", vkPlainText},
        {".rtf", vkRichText},
        {".ZIP", vkArchive},
        {"", vkPlainText},
        {"archive.zip.txt", vkPlainText},
        {"photo.gif.", vkPlainText},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TMainForm::ViewKindForFile(QString::fromUtf8(name)), kind);
    }
}

TEST_F(PagesTest, CommandLineOpensEveryKindIntoItsView)
{
    // The last file decides what the status bar shows at the end, and an empty archive there gives
    // a count of zero entries. File i of the list is on page i + 1, because page 0 is the search
    // page.
    const QStringList files = {Fixture("notes.txt"), Fixture("readme.rtf"), Fixture("logo.bmp"),
                               Fixture("photo.gif"), Fixture("three.zip"),  Fixture("empty.lzh")};
    // The first call of Form builds the window, so the command line has to be given here. Later
    // calls return the same window and ignore their argument.
    Form(files);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Pages().PageCount(), 7);
    EXPECT_EQ(TabTexts(),
              (QStringList{"&Search", "notes.txt", "readme.rtf", "logo.bmp", "photo.gif", "three.zip", "empty.lzh"}));
    struct TExpect {
        const char* className;
        int kind;
    };
    // In the order of files. Pairs of kinds share a class, so the class name alone could not tell
    // a rich text from a plain one, or a decoded image from a picture; the kind property beside it
    // does.
    const TExpect expected[] = {{"TRichEdit", vkPlainText}, {"TRichEdit", vkRichText},   {"TImage", vkPicture},
                                {"TImage", vkDecodedImage}, {"TExtlistView", vkArchive}, {"TExtlistView", vkArchive}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        QWidget* page = Pages().Page(i + 1);
        // ShownView gives nullptr when several views are shown, so the check for nullptr also
        // proves that no second view is visible on the page.
        QWidget* view = ShownView(page);
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->metaObject()->className(), expected[i].className);
        EXPECT_EQ(view->property(pages::kViewKindProperty).toInt(), expected[i].kind);
        EXPECT_EQ(Form().PageFileName(i + 1), files[i]);
        // The hidden state controls come first, in their order, with their first values.
        const QList<QWidget*> children = pages::PageChildren(page);
        // Three state controls and at least one view. The state controls are found by position
        // below, so their order of creation matters here.
        ASSERT_GE(children.size(), 4);
        EXPECT_EQ(children[0]->property(pages::kHintProperty).toString(), QStringLiteral("BreakChar"));
        EXPECT_EQ(qobject_cast<QLabel*>(children[0])->text(), QStringLiteral("013 CR"));
        EXPECT_EQ(children[1]->property(pages::kHintProperty).toString(), QStringLiteral("MyPanel1"));
        EXPECT_EQ(children[1]->height(), 33);
        // The page's own record length. Its range of 1 to 1024 is narrower than what the toolbar's
        // box accepts, which takes 2000 in the history test.
        auto* spin = qobject_cast<TSpinEdit*>(children[2]);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->MinValue(), 1);
        EXPECT_EQ(spin->MaxValue(), 1024);
        EXPECT_EQ(spin->Value(), 80);
        // isHidden asks whether the control itself was hidden. isVisible would be false for
        // anything on a page behind the active one and so would prove nothing here.
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(children[c]->isHidden());
    }
    // The last page opened is the one shown, and the status bar names it.
    EXPECT_EQ(Pages().ActivePageIndex(), 6);
    EXPECT_EQ(Panel(2), files.last());
    EXPECT_EQ(Panel(0), QStringLiteral("0 entries"));
    EXPECT_TRUE(ShownView(ActivePage())->isVisible());
    EXPECT_FALSE(Toolbar("Panel12")->isVisible());
    EXPECT_FALSE(Toolbar("Panel13")->isVisible());

    // The rich text shows formatted, the plain text as it is.
    auto* rtf = Views<TRichEdit>(Pages().Page(2)).value(0);
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->toPlainText().contains(QStringLiteral("Some bold and italic text")));
    EXPECT_FALSE(rtf->toPlainText().contains(QStringLiteral("\\rtf")));
    auto* txt = Views<TRichEdit>(Pages().Page(1)).value(0);
    EXPECT_TRUE(txt->toPlainText().startsWith(QStringLiteral("First line of the notes\nSecond line")));
    EXPECT_EQ(Views<TImage>(Pages().Page(3)).value(0)->PictureSize(), QSize(24, 16));
    EXPECT_EQ(Views<TImage>(Pages().Page(4)).value(0)->PictureSize(), QSize(20, 12));
}

TEST_F(PagesTest, AnOpenFileIsFoundAgainAndLetterCaseCounts)
{
    // Two names that differ in letter case alone, which a case-sensitive file system keeps as two
    // files.
    const QString lower = CopyAs("notes.txt", QStringLiteral("notes.txt"));
    const QString upper = CopyAs("notes.txt", QStringLiteral("NOTES.txt"));
    Form().OpenFilePage(vkPlainText, lower, 0, 0);
    Form().OpenFilePage(vkPlainText, Fixture("logo.bmp"), 0, 0);
    ASSERT_EQ(Pages().PageCount(), 3);
    QWidget* first = Pages().Page(1);
    const int richEdits = Views<TRichEdit>(first).size();

    // The panel is overwritten so that the check below passes only if reopening the file writes
    // its name there again.
    Status().SetPanelText(2, QStringLiteral("something else"));
    Form().OpenFilePage(vkPlainText, lower, 0, 0);
    EXPECT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(Pages().ActivePage(), first);
    EXPECT_EQ(Panel(2), lower);
    // Reopening shows the page as it is and adds no second text view to it.
    EXPECT_EQ(Views<TRichEdit>(first).size(), richEdits);
    EXPECT_EQ(Form().FindPageByFileName(lower), 1);
    // Zero stands for "not found". It cannot be mistaken for a file's page, because index 0
    // belongs to the search page.
    EXPECT_EQ(Form().FindPageByFileName(upper), 0);

    Form().OpenFilePage(vkPlainText, upper, 0, 0);
    EXPECT_EQ(Pages().PageCount(), 4);
    EXPECT_EQ(Form().FindPageByFileName(upper), 3);
    EXPECT_EQ(Form().FindPageByFileName(QString()), 0);
    // The search page has no file, and an index past the last page gives an empty name instead of
    // failing.
    EXPECT_EQ(Form().PageFileName(0), QString());
    EXPECT_EQ(Form().PageFileName(17), QString());
}

TEST_F(PagesTest, TabCaptionsShowFifteenCharactersLiterally)
{
    const QString longName = CopyAs("notes.txt", QStringLiteral("a_rather_long_file_name.txt"));
    const QString ampersand = CopyAs("notes.txt", QStringLiteral("Tom & Jerry.txt.bak"));
    Form().OpenFilePage(vkPlainText, longName, 0, 0);
    Form().OpenFilePage(vkPlainText, ampersand, 0, 0);
    // The name has 27 characters and the tab keeps the first 15.
    EXPECT_EQ(Pages().tabText(1), QStringLiteral("a_rather_long_f"));
    // "&&" is how a tab shows one "&" instead of underlining the next letter.
    EXPECT_EQ(Pages().tabText(2), QStringLiteral("Tom && Jerry.txt"));
    // The caption is cut, but the page keeps the full path, which is what finding a page by its
    // file relies on.
    EXPECT_EQ(Form().PageFileName(2), ampersand);
}

TEST_F(PagesTest, OnlyRegularFilesOpen)
{
    // Opening a pipe for reading normally blocks until something writes to it. The kind of file
    // must therefore be checked before the open, or this test would hang instead of failing.
    const QString fifo = temp_.path() + QStringLiteral("/pipe.txt");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const QString cases[] = {temp_.path() + QStringLiteral("/missing.txt"), temp_.path(), fifo,
                             QStringLiteral("/dev/null")};
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        // Emptied for each name, so that the comparison below demands exactly one message per
        // file.
        messages_.clear();
        Form().OpenFilePage(TMainForm::ViewKindForFile(name), name, 0, 0);
        EXPECT_EQ(messages_, QStringList{QStringLiteral("Sorry, the file can not be opened..")});
        EXPECT_EQ(Pages().PageCount(), 1);
    }
}

TEST_F(PagesTest, OpenDialogOpensTheFirstChosenFile)
{
    // All three files must exist for the dialog to return them as chosen; the full path of the
    // first is kept for the check at the end.
    const QString a = CopyAs("notes.txt", QStringLiteral("a.txt"));
    CopyAs("notes.txt", QStringLiteral("b.txt"));
    CopyAs("notes.txt", QStringLiteral("c.txt"));
    QString title;
    QStringList filters;
    // The hook is handed the dialog and its return value counts as the dialog's result. The cast
    // is to a reference, so any other kind of dialog throws here instead of being answered by
    // mistake.
    SetModalDialogHook([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        title = files.windowTitle();
        filters = files.nameFilters();
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFiles);
        files.setDirectory(temp_.path());
        // In the mode for several existing files, the dialog splits a line of quoted names into
        // separate files, which gives the three counted next.
        files.selectFile(QStringLiteral("\"a.txt\" \"b.txt\" \"c.txt\""));
        EXPECT_EQ(files.selectedFiles().size(), 3);
        return int{QDialog::Accepted};
    });
    Form().findChild<QAction*>(QStringLiteral("New1"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Nolvane - Select files"));
    EXPECT_EQ(filters, (QStringList{"All Files (*)", "Rich Text Format RTF (*.rtf)", "Bitmaps (*.bmp)",
                                    "Icon Files (*.ico)", "GIF images (*.gif)"}));
    // Three files were chosen, yet there is one page beside the search page: the second and third
    // are not opened.
    ASSERT_EQ(Pages().PageCount(), 2);
    EXPECT_EQ(Form().PageFileName(1), a);
    EXPECT_EQ(Panel(2), a);

    // Cancel opens nothing.
    SetModalDialogHook([](QDialog&) { return int{QDialog::Rejected}; });
    Form().SpeedButton1Click();
    EXPECT_EQ(Pages().PageCount(), 2);
}

TEST_F(PagesTest, DroppedFilesOpenInTheDropsOrder)
{
    // The file name is 200 characters long, 196 letters and a four-character extension, which
    // stays below the usual limit of 255 bytes for a name.
    const QString longName = CopyAs("notes.txt", QString(196, QLatin1Char('n')) + QStringLiteral(".txt"));
    const QStringList names = {Fixture("photo.gif"), Fixture("notes.txt"), longName, Fixture("three.zip")};
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& name : names)
        urls << QUrl::fromLocalFile(name);
    mime.setUrls(urls);
    TMainForm& form = Form();
    // Both events hold a pointer to mime and no copy, so it has to outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and returns after the window has handled the event, so the pages
    // can be counted without running the event loop.
    QCoreApplication::sendEvent(&form, &drop);
    ASSERT_EQ(Pages().PageCount(), 5);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(form.PageFileName(i + 1), names[i]);
    EXPECT_EQ(Pages().tabText(3), QString(15, QLatin1Char('n')));
    // The archive was dropped last, so it is the page in front and its entry count is the one
    // shown.
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
    // A text view passes drops on to the window.
    auto* edit = Views<TRichEdit>(Pages().Page(2)).value(0);
    ASSERT_TRUE(edit);
    // The viewport is the child widget that lies under the mouse, so it has to refuse drops as
    // well as the edit around it.
    EXPECT_FALSE(edit->acceptDrops());
    EXPECT_FALSE(edit->viewport()->acceptDrops());
}

// An entry holds the view kind, the record length, the break byte and the file name, led in by
// one, two, three and four bars. "|6||2000|||0||||" is therefore kind 6 with record length 2000
// and break byte 0, and "|7||0|||10||||" is kind 7 with break byte 10.
TEST_F(PagesTest, HistoryEntriesOpenInTheirRecordedView)
{
    TMainForm& form = Form();
    // Hex: the rich edit made first never reads the file; the viewer shows it.
    form.OpenHistoryEntry(QStringLiteral("|5||0|||0||||") + Fixture("notes.txt"));
    QWidget* hexPage = ActivePage();
    ASSERT_EQ(Pages().PageCount(), 2);
    auto* hex = qobject_cast<TOvcFileViewer*>(ShownView(hexPage));
    ASSERT_NE(hex, nullptr);
    EXPECT_TRUE(hex->InHexMode());
    EXPECT_TRUE(hex->IsOpen());
    EXPECT_TRUE(hex->isVisible());
    ASSERT_EQ(Views<TRichEdit>(hexPage).size(), 1);
    // The file is still waiting to be read. Switching the page to its text view is what sets off
    // the reading, and an error in the file would appear only then.
    EXPECT_TRUE(Views<TRichEdit>(hexPage)[0]->HasPendingFile());
    EXPECT_TRUE(Views<TRichEdit>(hexPage)[0]->toPlainText().isEmpty());
    EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("HexView1"))->isChecked());
    EXPECT_FALSE(form.findChild<QAction*>(QStringLiteral("DefaultView1"))->isChecked());

    // Record length 2000: the toolbar shows it and the editor wraps there, the page keeps 1024.
    form.OpenHistoryEntry(QStringLiteral("|6||2000|||0||||") + Fixture("records.txt"));
    QWidget* recordPage = ActivePage();
    auto* editor = qobject_cast<TOvcTextFileEditor*>(ShownView(recordPage));
    ASSERT_NE(editor, nullptr);
    // The editor and the toolbar take 2000 as recorded. The page's spin edit ends at 1024 and
    // holds that instead, so the page state, read further down, reports 1024 and not the column
    // the editor wraps at.
    EXPECT_EQ(editor->WrapColumn(), 2000);
    EXPECT_EQ(Form().findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->value(), 2000);
    EXPECT_TRUE(Toolbar("Panel12")->isVisible());
    EXPECT_EQ(pages::PageSpinEdit(recordPage)->Value(), 1024);
    EXPECT_EQ(form.GetPageState(recordPage).kind, vkRecordLength);
    EXPECT_EQ(form.GetPageState(recordPage).recordLength, 1024);
    EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("ViewbyRecordLength1"))->isChecked());

    // Break byte 10: the viewer ends its lines at LF.
    form.OpenHistoryEntry(QStringLiteral("|7||0|||10||||") + Fixture("lines_lf.txt"));
    auto* breaks = qobject_cast<TOvcFileViewer*>(ShownView(ActivePage()));
    ASSERT_NE(breaks, nullptr);
    // The hex view and the break-byte view are the same class, so the mode is what tells them
    // apart.
    EXPECT_FALSE(breaks->InHexMode());
    EXPECT_EQ(breaks->TheByte(), 10);
    EXPECT_EQ(Form().findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("10"));
    // The label starts as "013 CR" on a new page; the recorded byte replaces that text, and the
    // page state gives the same number back.
    EXPECT_EQ(pages::PageStateLabel(ActivePage(), pages::kBreakCharHint)->text(), QStringLiteral("10"));
    EXPECT_TRUE(Toolbar("Panel13")->isVisible());
    // The record page before this one had shown Panel12, so changing the active page must hide one
    // tool panel as well as show the other.
    EXPECT_FALSE(Toolbar("Panel12")->isVisible());
    EXPECT_EQ(form.GetPageState(ActivePage()).breakByte, 10);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('|')).toStdString();

    // A recorded view of an open file switches its page.
    EXPECT_TRUE(form.OpenFileInMode(Fixture("notes.txt"), vkRecordLength, 40, 0));
    EXPECT_EQ(ActivePage(), hexPage);
    EXPECT_EQ(qobject_cast<TOvcTextFileEditor*>(ShownView(hexPage))->WrapColumn(), 40);
    // The search page and three files: the change of view reused the page of notes.txt.
    EXPECT_EQ(Pages().PageCount(), 4);
}

TEST_F(PagesTest, OpenFileInModeEdges)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    QWidget* shown = ActivePage();
    // The result tells whether there was a name to work with, not whether a page was opened. The
    // calls below return true even for a missing file, which is reported by a message instead.
    EXPECT_FALSE(form.OpenFileInMode(QString(), vkPlainText, 0, 0));
    // With vkNone the call succeeds but opens nothing, so the page count stays at two.
    EXPECT_TRUE(form.OpenFileInMode(Fixture("logo.bmp"), vkNone, 0, 0));
    EXPECT_EQ(Pages().PageCount(), 2);
    EXPECT_TRUE(form.OpenFileInMode(temp_.path() + QStringLiteral("/gone.txt"), vkRecordLength, 100, 0));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Sorry, the file can not be opened..")});
    // A file that cannot be opened leaves the active page in front, and the tool panel of the
    // requested view stays hidden.
    EXPECT_EQ(ActivePage(), shown);
    EXPECT_FALSE(Toolbar("Panel12")->isVisible());
    // Kinds 0 to 4, 8 and 9 take the kind from the name.
    EXPECT_TRUE(form.OpenFileInMode(Fixture("three.zip"), vkPicture, 0, 0));
    // The call asked for a picture, but the name ends in .zip and so an archive list is shown.
    EXPECT_STREQ(ShownView(ActivePage())->metaObject()->className(), "TExtlistView");
    // A capture entry's blank name opens nothing.
    messages_.clear();
    EXPECT_TRUE(form.OpenFileInMode(QStringLiteral(" "), vkPicture, 0, 0));
    // A single space is not an empty name, so it passes the first check and then fails as a file
    // that cannot be opened.
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Sorry, the file can not be opened..")});
}

TEST_F(PagesTest, ClosingTheVisibleFileShowsTheLastPage)
{
    TMainForm& form = Form();
    const QStringList names = {CopyAs("notes.txt", "A.txt"), CopyAs("notes.txt", "B.txt"), CopyAs("notes.txt", "C.txt"),
                               CopyAs("notes.txt", "D.txt")};
    for (const QString& name : names)
        form.OpenFilePage(vkPlainText, name, 0, 0);
    Pages().SetActivePageIndex(3);  // C
    form.findChild<QAction*>(QStringLiteral("Close1"))->trigger();
    EXPECT_EQ(TabTexts(), (QStringList{"&Search", "A.txt", "B.txt", "D.txt"}));
    // D has moved from index 4 to 3 and is now the last page. The next step removes the doubt
    // whether the index merely stayed the same: closing D leads to B at index 2.
    EXPECT_EQ(Pages().ActivePageIndex(), 3);
    EXPECT_EQ(Panel(2), names[3]);
    // The leading 1 is the plain text view. Closing writes the entry at once, without waiting for
    // the window to close.
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|1||0|||0||||") + names[2]);

    form.SpeedButton2Click();  // D
    EXPECT_EQ(TabTexts(), (QStringList{"&Search", "A.txt", "B.txt"}));
    EXPECT_EQ(Pages().ActivePageIndex(), 2);
    EXPECT_EQ(Panel(2), names[1]);
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|1||0|||0||||") + names[3]);

    // On the search page closing does nothing but hide the tool panels.
    Pages().SetActivePageIndex(0);
    form.CloseActivePage(false);
    // The search page cannot be closed, so A and B remain beside it.
    EXPECT_EQ(Pages().PageCount(), 3);
}

TEST_F(PagesTest, CloseAllEntersThePagesFirstToLast)
{
    TMainForm& form = Form();
    const QString a = CopyAs("notes.txt", "A.txt");
    form.OpenFilePage(vkPlainText, a, 0, 0);
    // Three pages in three different views, so that each entry can be told by its kind and carries
    // its own number: break byte 10 here, record length 60 in the next.
    form.OpenFileInMode(Fixture("lines_lf.txt"), vkBreakByte, 0, 10);
    form.OpenFileInMode(Fixture("records.txt"), vkRecordLength, 60, 0);
    form.findChild<QAction*>(QStringLiteral("CloseAll1"))->trigger();
    EXPECT_EQ(Pages().PageCount(), 1);
    EXPECT_EQ(Pages().ActivePageIndex(), 0);
    // Every closed page is entered as number 1 and moves the earlier ones down. Closing from first
    // to last thus leaves the last page on top and A.txt at number 3.
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|6||60|||0||||") + Fixture("records.txt"));
    EXPECT_EQ(HistoryValue(2), QStringLiteral("|7||0|||10||||") + Fixture("lines_lf.txt"));
    EXPECT_EQ(HistoryValue(3), QStringLiteral("|1||0|||0||||") + a);
    EXPECT_EQ(Panel(2), QString());
    EXPECT_FALSE(Toolbar("Panel12")->isVisible());
    EXPECT_FALSE(Toolbar("Panel13")->isVisible());

    // The closed pages' entries bring them back in the same views.
    form.OpenHistoryEntry(HistoryValue(2));
    auto* viewer = qobject_cast<TOvcFileViewer*>(ShownView(ActivePage()));
    ASSERT_NE(viewer, nullptr);
    // The byte comes from the third field of the entry. A new page by itself would start with 13.
    EXPECT_EQ(viewer->TheByte(), 10);
}

TEST_F(PagesTest, ClosingTheWindowRecordsEveryPage)
{
    const QString a = CopyAs("notes.txt", "A.txt");
    Form({a, Fixture("photo.gif")});
    Form().OpenFileInMode(Fixture("notes.txt"), vkHex, 0, 0);
    EXPECT_TRUE(Form().close());
    // The stored count covers the three files and not the search page.
    EXPECT_EQ(TRegIniFile(SettingsKey()).ReadInteger(QStringLiteral("History"), QStringLiteral("LastFiles"), 0), 3);
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|5||0|||0||||") + Fixture("notes.txt"));
    // A GIF is entered as kind 2, the number a capture gets as well. That loses nothing, because
    // for this kind the view is chosen again from the file name on opening.
    EXPECT_EQ(HistoryValue(2), QStringLiteral("|2||0|||0||||") + Fixture("photo.gif"));
    EXPECT_EQ(HistoryValue(3), QStringLiteral("|1||0|||0||||") + a);
}

TEST_F(PagesTest, EveryCaptureMakesAPageOfItsOwn)
{
    TMainForm& form = Form();
    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(QColor(0, 128, 0));
    shot.setPixelColor(3, 4, QColor(200, 0, 0));
    QApplication::clipboard()->setImage(shot);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    ASSERT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(TabTexts(), (QStringList{"&Search", "Screen capture", "Screen capture"}));
    EXPECT_EQ(form.PageFileName(2), QStringLiteral("Screen Capture"));
    EXPECT_EQ(Panel(2), QStringLiteral("Screen Capture"));
    auto* image = qobject_cast<TImage*>(ShownView(ActivePage()));
    ASSERT_NE(image, nullptr);
    // The page keeps the captured pixels at their own size, whatever the page's size.
    EXPECT_EQ(image->PictureSize(), QSize(40, 30));
    EXPECT_EQ(image->ToImage().convertToFormat(QImage::Format_RGB32), shot);
    EXPECT_TRUE(messages_.isEmpty());

    // The view commands and the refresh leave a capture alone.
    const int children = pages::PageChildren(ActivePage()).size();
    form.HexView1Click();
    form.SpeedButton11Click();
    EXPECT_EQ(pages::PageChildren(ActivePage()).size(), children);
    EXPECT_EQ(ShownView(ActivePage()), image);

    // Its state names no file, so closing it writes no history entry.
    const TMainForm::TPageState state = form.GetPageState(ActivePage());
    EXPECT_EQ(state.kind, vkPicture);
    EXPECT_EQ(state.fileName, QStringLiteral(" "));
    EXPECT_FALSE(state.NamesAFile());
    form.SpeedButton2Click();
    EXPECT_EQ(HistoryValue(1), QString());
    EXPECT_EQ(form.GetPageState(Pages().Page(0)).fileName, QString());
}

TEST_F(PagesTest, CapturePagesLeaveTheHistoryToRealFiles)
{
    // Remember two files: capture pages closed among them must not push one out.
    TRegIniFile(SettingsKey()).WriteInteger(QStringLiteral("Config"), QStringLiteral("FilesToRemember"), 2);
    TMainForm& form = Form();
    const QString a = CopyAs("notes.txt", "A.txt");
    const QString b = CopyAs("notes.txt", "B.txt");
    QApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    form.OpenFilePage(vkPlainText, a, 0, 0);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    form.OpenFilePage(vkPlainText, b, 0, 0);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    form.findChild<QAction*>(QStringLiteral("CloseAll1"))->trigger();
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|1||0|||0||||") + b);
    EXPECT_EQ(HistoryValue(2), QStringLiteral("|1||0|||0||||") + a);

    // At the exit too; the count of open files counts only what was written.
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    form.OpenFilePage(vkPlainText, a, 0, 0);
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(TRegIniFile(SettingsKey()).ReadInteger(QStringLiteral("History"), QStringLiteral("LastFiles"), 0), 1);
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|1||0|||0||||") + a);
    EXPECT_EQ(HistoryValue(2), QStringLiteral("|1||0|||0||||") + b);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PagesTest, AViewThatCannotReadItsFileLeavesThePage)
{
    TMainForm& form = Form();
    // A copy, because the test deletes it. The text view has read it by then, which is why it can
    // still be shown at the end.
    const QString name = CopyAs("notes.txt", QStringLiteral("vanishing.txt"));
    form.OpenFilePage(vkPlainText, name, 0, 0);
    ASSERT_TRUE(QFile::remove(name));
    form.findChild<QAction*>(QStringLiteral("HexView1"))->trigger();
    // The viewer's own text, in the default error box.
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Viewer: file not found")});
    EXPECT_EQ(Pages().PageCount(), 2);
    // The text view was already put away when the viewer failed, so the page is left with no shown
    // view, but it is not removed.
    EXPECT_EQ(ShownView(ActivePage()), nullptr);
    // The text view was read before: switching back shows it.
    form.DefaultView1Click();
    ASSERT_NE(qobject_cast<TRichEdit*>(ShownView(ActivePage())), nullptr);
    form.findChild<QAction*>(QStringLiteral("Close1"))->trigger();
    EXPECT_EQ(Pages().PageCount(), 1);
    // The entry follows the view shown at closing, not the one that failed, and it is written
    // although the file no longer exists.
    EXPECT_EQ(HistoryValue(1), QStringLiteral("|1||0|||0||||") + name);
}

TEST_F(PagesTest, StartUpGoesOnAfterAFileThatCannotBeOpened)
{
    // The extension selects the picture view while the content cannot be decoded. The file stands
    // between two good ones, so a start-up that stopped at the error would miss the last page.
    const QString broken = WriteFile(QStringLiteral("broken.bmp"), "BM not a bitmap");
    const QString notes = Fixture("notes.txt");
    const QString lines = Fixture("lines_lf.txt");
    TMainForm& form = Form({notes, broken, lines});
    EXPECT_EQ(messages_.size(), 1) << messages_.join(QLatin1Char('\n')).toStdString();
    // The page of the broken file stays, so there are three file pages beside the search page.
    ASSERT_EQ(Pages().PageCount(), 4);
    EXPECT_EQ(form.PageFileName(1), notes);
    EXPECT_EQ(form.PageFileName(2), broken);
    EXPECT_EQ(form.PageFileName(3), lines);
    EXPECT_EQ(Panel(2), lines);
}

TEST_F(PagesTest, AViewThatFailedToLoadCountsAsNotShownWhereverItsPageIs)
{
    TMainForm& form = Form();
    const QString notes = Fixture("notes.txt");
    form.OpenFilePage(vkPlainText, notes, 0, 0);
    QWidget* visible = ActivePage();
    // Built behind the visible page: it stays behind, and the status bar keeps naming the
    // visible page's file.
    const QString broken = WriteFile(QStringLiteral("broken.bmp"), "BM not a bitmap");
    // Called directly, the error would leave the form and end the test. Guarded turns it into a
    // recorded message, as the window's own handlers do.
    Guarded([&] { form.OpenFilePage(vkPicture, broken, 0, 0); });
    EXPECT_EQ(messages_.size(), 1);
    ASSERT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(ActivePage(), visible);
    EXPECT_EQ(Panel(2), notes);
    QWidget* failed = Pages().Page(2);
    // The page holds a picture control, but a view that failed to load is not counted as the
    // page's view.
    EXPECT_EQ(form.GetPageState(failed).kind, vkNone);
    Pages().SetActivePageIndex(2);
    // Lets work queued by the change of page run, so the checks below see the page after it has
    // really been shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownView(failed), nullptr);
    EXPECT_EQ(form.GetPageState(failed).kind, vkNone);
    // Showing the page did not create a second picture control to try again.
    EXPECT_EQ(Views<TImage>(failed).size(), 1);

    // A text too large for the text view, on the page that is visible when it fails.
    Pages().SetActivePageIndex(1);
    QCoreApplication::processEvents();
    const QString big = WriteFile(QStringLiteral("big.txt"), {});
    // Resizing makes the file one byte larger than the limit without building its content in
    // memory.
    ASSERT_TRUE(QFile::resize(big, TRichEdit::MaxFileSize + 1));
    Guarded([&] { form.OpenFilePage(vkPlainText, big, 0, 0); });
    ASSERT_EQ(Pages().PageCount(), 4);
    EXPECT_EQ(form.GetPageState(Pages().Page(3)).kind, vkNone);
    // Whichever page is in front after the failure, the status bar has to name that page's file.
    EXPECT_EQ(Panel(2), form.PageFileName(Pages().ActivePageIndex()));
}

TEST_F(PagesTest, DropsAreTakenAsACopy)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Fixture("notes.txt"))});
    TMainForm& form = Form();
    const Qt::DropActions moveOrCopy = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(QPoint(10, 10), moveOrCopy, &mime, Qt::LeftButton, Qt::NoModifier);
    // The source proposes a move and also allows a copy. After a move the source may delete its
    // files, so the form has to change the action and not just accept the event.
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), moveOrCopy, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(Pages().PageCount(), 2);

    // A source that only moves is refused: nothing opens, nothing is taken from it.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(Fixture("lines_lf.txt"))});
    QDragEnterEvent moveOnly(QPoint(10, 10), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
    // Sent although the drag was refused, which a real drag would not do. The drop handler must
    // therefore check the allowed actions itself and not rely on the earlier refusal.
    QDropEvent moveDrop(QPointF(10, 10), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &moveDrop);
    EXPECT_FALSE(moveDrop.isAccepted());
    EXPECT_EQ(Pages().PageCount(), 2);
}

TEST_F(PagesTest, ViewCommandsOnACaptureChangeNoCheckMark)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    form.findChild<QAction*>(QStringLiteral("HexView1"))->trigger();
    QApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    form.OpenFilePage(vkCapture, QString(), 0, 0);
    // Makes sure the capture is in front; otherwise the commands below would act on the page of
    // notes.txt and the test would prove nothing.
    ASSERT_EQ(form.PageFileName(Pages().ActivePageIndex()), pages::kCaptureFileName);
    const char* const names[] = {"DefaultView1", "HexView1", "ViewbyRecordLength1", "ViewbyBreakCharacter1"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        form.findChild<QAction*>(QString::fromLatin1(name))->trigger();
        for (const char* other : names) {
            // Triggering a checkable QAction normally changes its own mark. After each command the
            // marks must still read as they were left on the text page, with HexView1 alone
            // checked.
            EXPECT_EQ(form.findChild<QAction*>(QString::fromLatin1(other))->isChecked(),
                      std::string(other) == "HexView1")
                << other;
        }
    }
}

TEST_F(PagesTest, AFileCutByTheViewersLimitIsNotedOncePerPage)
{
    TMainForm& form = Form();
    const QString big = WriteFile(QStringLiteral("big.bin"), "start");
    // The limit is 268,431,360 bytes, and 4,096 more make the 268,435,456 bytes named in the note.
    ASSERT_TRUE(QFile::resize(big, kViewerMaxFileSize + 4096));
    form.OpenFileInMode(big, vkHex, 0, 0);
    ASSERT_NE(qobject_cast<TOvcFileViewer*>(ShownView(ActivePage())), nullptr);
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("This view shows the first 268,431,360 bytes of the file's "
                                                        "268,435,456 bytes."));
    EXPECT_EQ(Panel(2), big);
    // Cleared so that a second note would be seen: changing the same page to the break-byte view
    // must leave the message empty.
    Status().clearMessage();
    form.ViewbyBreakCharacter1Click();
    EXPECT_EQ(Status().currentMessage(), QString());

    // A file within the limit gets no note.
    form.OpenFileInMode(Fixture("notes.txt"), vkHex, 0, 0);
    EXPECT_EQ(Status().currentMessage(), QString());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PagesTest, ATextReadWhenFirstShownThatFailsCountsAsNotShown)
{
    TMainForm& form = Form();
    const QString name = CopyAs("notes.txt", QStringLiteral("going.txt"));
    // Opening in hex first leaves the text view with its file unread. That is the difference from
    // the test with vanishing.txt, where the text had been read before the file was removed.
    form.OpenFileInMode(name, vkHex, 0, 0);
    ASSERT_NE(qobject_cast<TOvcFileViewer*>(ShownView(ActivePage())), nullptr);
    ASSERT_TRUE(QFile::remove(name));
    form.DefaultView1Click();
    // The text is read when the view is first shown, so several rounds give events posted by an
    // earlier round the chance to run as well.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // One failure gives one message, however many rounds of events have run.
    EXPECT_EQ(messages_.size(), 1) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ShownView(ActivePage()), nullptr);
    EXPECT_EQ(form.GetPageState(ActivePage()).kind, vkNone);
}
