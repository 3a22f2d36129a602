// The view builder: switching views, the refresh, the tool panels, the status panels, the
// record length and the break byte.
#include "MainForm_Pages_test.h"

#include "ExtListView.h"
#include "OvcFileViewer.h"
#include "OvcTextFileEditor.h"
#include "PictureControl.h"
#include "RichEdit.h"
#include "SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

QAction* Action(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

TEST_F(PagesTest, SwitchingBackShowsTheViewBuiltBefore)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    QWidget* page = ActivePage();
    TRichEdit* first = Views<TRichEdit>(page).value(0);
    ASSERT_TRUE(first);
    first->SetSelStart(7);
    Action(form, "HexView1")->trigger();
    auto* hex = qobject_cast<TOvcFileViewer*>(ShownView(page));
    ASSERT_NE(hex, nullptr);
    EXPECT_TRUE(hex->InHexMode());
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(Action(form, "HexView1")->isChecked());
    EXPECT_FALSE(Action(form, "DefaultView1")->isChecked());

    Action(form, "DefaultView1")->trigger();
    EXPECT_EQ(ShownView(page), first);
    EXPECT_EQ(first->SelStart(), 7);
    EXPECT_EQ(Views<TRichEdit>(page).size(), 1);
    Action(form, "HexView1")->trigger();
    EXPECT_EQ(Views<TOvcFileViewer>(page).size(), 1);
    EXPECT_EQ(ShownView(page), hex);
    EXPECT_TRUE(Action(form, "DefaultView1")->isCheckable());
}

TEST_F(PagesTest, RichTextComesBackFormattedAfterHex)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkRichText, Fixture("readme.rtf"), 0, 0);
    QWidget* page = ActivePage();
    form.HexView1Click();
    form.DefaultView1Click();
    auto* edit = qobject_cast<TRichEdit*>(ShownView(page));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->PlainTextMode());
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("Some bold and italic text")));
}

TEST_F(PagesTest, AHiddenRichTextViewReadsItsFileWhenFirstShown)
{
    TMainForm& form = Form();
    form.OpenFileInMode(Fixture("notes.txt"), vkBreakByte, 0, 0);
    QWidget* page = ActivePage();
    TRichEdit* edit = Views<TRichEdit>(page).value(0);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->HasPendingFile());
    EXPECT_EQ(qobject_cast<TOvcFileViewer*>(ShownView(page))->TheByte(), 13);
    form.DefaultView1Click();
    EXPECT_EQ(ShownView(page), edit);
    EXPECT_FALSE(edit->HasPendingFile());
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("First line of the notes")));
    EXPECT_FALSE(Toolbar("Panel13")->isVisible());
}

TEST_F(PagesTest, ViewsLoadThePagesOwnFile)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    Status().SetPanelText(2, Fixture("records.txt"));
    form.HexView1Click();
    auto* hex = qobject_cast<TOvcFileViewer*>(ShownView(ActivePage()));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->GetFileName(), Fixture("notes.txt"));
}

TEST_F(PagesTest, CaretPanelsFollowTheRichEdit)
{
    QByteArray text;
    for (int i = 0; i < 1300; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    const QString name = WriteFile(QStringLiteral("many.txt"), text);
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, name, 0, 0);
    EXPECT_EQ(Panel(0), QStringLiteral("1,1"));
    EXPECT_EQ(Panel(1), QStringLiteral("0"));
    TRichEdit* edit = Views<TRichEdit>(ActivePage()).value(0);
    ASSERT_TRUE(edit);
    const int position = edit->LineIndex(1233) + 4;
    edit->SetSelStart(position);
    EXPECT_EQ(Panel(0), QStringLiteral("1,234,5"));
    EXPECT_EQ(Panel(1), QLocale(QLocale::English).toString(position));
    EXPECT_GT(position, 9999);
    EXPECT_TRUE(Panel(1).contains(QLatin1Char(',')));
}

TEST_F(PagesTest, RecordLengthFollowsTheSpinEdit)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("records.txt"), 0, 0);
    QWidget* page = ActivePage();
    Action(form, "ViewbyRecordLength1")->trigger();
    auto* editor = qobject_cast<TOvcTextFileEditor*>(ShownView(page));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Toolbar("Panel12")->isVisible());
    EXPECT_FALSE(Toolbar("Panel13")->isVisible());
    EXPECT_EQ(editor->WrapColumn(), 80);
    EXPECT_FALSE(editor->WantEnter());
    EXPECT_TRUE(editor->WordWrap());
    // Words end the records: no screen line is longer than the column or ends inside a word.
    for (int line = 1; line <= editor->LineCount(); ++line)
        EXPECT_LE(editor->LineText(line).size(), 80);

    auto* spin = form.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("100"));
    EXPECT_EQ(editor->WrapColumn(), 100);
    EXPECT_EQ(pages::PageSpinEdit(page)->Value(), 100);
    EXPECT_EQ(editor->LineText(1).toStdString(),
              QStringLiteral("word000 word001 word002 word003 word004 word005 word006 word007 word008 "
                             "word009 word010 word011 ")
                  .toStdString());
    EXPECT_EQ(form.GetPageState(page).recordLength, 100);

    // The search page shows neither tool panel; the tab of the page brings its panel back.
    QTabBar* tabs = Pages().tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(Pages().ActivePageIndex(), 0);
    EXPECT_FALSE(Toolbar("Panel12")->isVisible());
    EXPECT_FALSE(Toolbar("Panel13")->isVisible());
    spin->setValue(30);
    EXPECT_EQ(editor->WrapColumn(), 100);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(Pages().ActivePageIndex(), 1);
    EXPECT_TRUE(Toolbar("Panel12")->isVisible());
    EXPECT_EQ(spin->value(), 100);
    EXPECT_EQ(Panel(2), Fixture("records.txt"));
}

TEST_F(PagesTest, BreakListRebreaksTheVisibleViewer)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("lines_lf.txt"), 0, 0);
    QWidget* page = ActivePage();
    form.ViewbyBreakCharacter1Click();
    auto* viewer = qobject_cast<TOvcFileViewer*>(ShownView(page));
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->InHexMode());
    EXPECT_EQ(viewer->TheByte(), 13);
    EXPECT_TRUE(Toolbar("Panel13")->isVisible());
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_EQ(combo->count(), 127);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("000 Nul"));
    EXPECT_EQ(combo->itemText(126), QStringLiteral("126 ~"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("013 CR"));
    const auto firstLine = [&] {
        char line[64] = {};
        viewer->GetPrintableLine(0, line, sizeof line);
        return QString::fromLatin1(line);
    };
    EXPECT_TRUE(firstLine().startsWith(QStringLiteral("alpha")));
    EXPECT_TRUE(firstLine().contains(QStringLiteral("gamma")));

    combo->setCurrentIndex(10);
    emit combo->textActivated(combo->currentText());
    EXPECT_EQ(combo->currentText(), QStringLiteral("010 LF"));
    EXPECT_EQ(viewer->TheByte(), 10);
    EXPECT_TRUE(firstLine().startsWith(QStringLiteral("alpha")));
    EXPECT_FALSE(firstLine().contains(QStringLiteral("beta")));
    EXPECT_EQ(pages::PageStateLabel(page, pages::kBreakCharHint)->text(), QStringLiteral("010"));
    EXPECT_EQ(form.GetPageState(page).breakByte, 10);
    EXPECT_TRUE(messages_.isEmpty());

    // Texts that are no byte leave the viewer and the page as they were.
    const std::pair<const char*, const char*> bad[] = {
        {"abc", "'abc' is not a valid integer value"},
        {"300 big", "300 is not a valid break byte (0 to 255)"},
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(text);
        messages_.clear();
        combo->lineEdit()->setText(QString::fromLatin1(text));
        emit combo->lineEdit()->textEdited(combo->lineEdit()->text());
        EXPECT_EQ(messages_.value(messages_.size() - 1), QString::fromLatin1(message));
        EXPECT_EQ(viewer->TheByte(), 10);
        EXPECT_EQ(pages::PageStateLabel(page, pages::kBreakCharHint)->text(), QStringLiteral("010"));
    }
    // Typing a number reaches the viewer as it is typed.
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("104"));
    EXPECT_EQ(viewer->TheByte(), 104);
    EXPECT_EQ(pages::PageStateLabel(page, pages::kBreakCharHint)->text(), QStringLiteral("104"));
}

TEST_F(PagesTest, ArchivePagesCountTheirEntries)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    EXPECT_EQ(Panel(1), QStringLiteral("0"));
    form.OpenFilePage(vkArchive, Fixture("three.zip"), 0, 0);
    auto* list = qobject_cast<TExtlistView*>(ShownView(ActivePage()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
    EXPECT_EQ(Panel(1), QString());
    EXPECT_TRUE(list->AutoSort());
    QStringList headers;
    for (int i = 0; i < list->columnCount(); ++i)
        headers << list->HeaderText(i);
    EXPECT_EQ(headers, (QStringList{"File Name", "Comp size", "Orig size", "Date-Time", "Path"}));
    EXPECT_EQ(list->Caption(2), QStringLiteral("c.txt"));
    EXPECT_EQ(list->SubItem(2, 1), QStringLiteral("18"));
    EXPECT_EQ(list->SubItem(2, 3), QStringLiteral(" sub/"));

    form.OpenFilePage(vkArchive, Fixture("empty.lzh"), 0, 0);
    EXPECT_EQ(Panel(0), QStringLiteral("0 entries"));
    ASSERT_NE(ShownView(ActivePage()), nullptr);
    // Without rows to fit them to, the columns keep the widths they were made with.
    const int widths[] = {120, 70, 70, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(qobject_cast<TExtlistView*>(ShownView(ActivePage()))->columnWidth(i), widths[i]) << i;

    // A ZIP without readable entries leaves its list unshown and gives no count.
    const QString notZip = CopyAs("notes.txt", QStringLiteral("fake.zip"));
    form.OpenFilePage(vkArchive, notZip, 0, 0);
    EXPECT_EQ(Pages().PageCount(), 5);
    QWidget* fakePage = Pages().Page(4);
    EXPECT_EQ(ShownView(fakePage), nullptr);
    EXPECT_EQ(Views<TExtlistView>(fakePage).size(), 1);
    EXPECT_EQ(Panel(0), QString());
    // Switching away from an archive and back shows the same list.
    Pages().SetActivePageIndex(2);
    form.HexView1Click();
    form.DefaultView1Click();
    EXPECT_EQ(Views<TExtlistView>(ActivePage()).size(), 1);
    EXPECT_EQ(ShownView(ActivePage()), Views<TExtlistView>(ActivePage())[0]);
}

TEST_F(PagesTest, AListingSurvivesItsPageClosedAndASecondListingInItsPrompt)
{
    // A first diskette of a spanned set: the reader asks for the last one, which pumps messages.
    QByteArray spanned("PK\x07\x08", 4);
    QFile three(Fixture("three.zip"));
    ASSERT_TRUE(three.open(QIODevice::ReadOnly));
    spanned += three.readAll();
    const QString first = WriteFile(QStringLiteral("disk1.zip"), spanned);
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    int prompts = 0;
    SetMessageBoxHook([&](const TMessageBoxRequest& request) {
        messages_ << request.text;
        if (++prompts == 1) {
            // The page of the listing goes away, and another archive is listed meanwhile.
            delete Pages().Page(Pages().PageCount() - 1);
            form.OpenFilePage(vkArchive, Fixture("three.zip"), 0, 0);
        }
        return TMsgResult::Cancel;
    });
    form.OpenFilePage(vkArchive, first, 0, 0);
    SetMessageBoxHook({});
    EXPECT_GE(prompts, 1);
    ASSERT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(form.PageFileName(2), Fixture("three.zip"));
    auto* list = qobject_cast<TExtlistView*>(ShownView(Pages().Page(2)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
    // The window's own reader is free again.
    form.OpenFilePage(vkArchive, CopyAs("three.zip", QStringLiteral("again.zip")), 0, 0);
    EXPECT_EQ(Panel(0), QStringLiteral("3 entries"));
}

TEST_F(PagesTest, ABrokenImageGivesItsMessageAndNoView)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
    QWidget* before = ActivePage();
    form.OpenFilePage(vkDecodedImage, Fixture("broken.gif"), 0, 0);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to load the image: ") + Fixture("broken.gif")});
    ASSERT_EQ(Pages().PageCount(), 3);
    EXPECT_EQ(ShownView(Pages().Page(2)), nullptr);
    // The page stays behind the one that was shown, and can be closed.
    EXPECT_EQ(ActivePage(), before);
    Pages().SetActivePageIndex(2);
    form.SpeedButton2Click();
    EXPECT_EQ(Pages().PageCount(), 2);

    form.OpenFilePage(vkDecodedImage, Fixture("photo.gif"), 0, 0);
    EXPECT_NE(DecodedImage, nullptr);
    auto* image = qobject_cast<TImage*>(ShownView(ActivePage()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ToImage().pixelColor(0, 0), QColor(0xc0, 0x20, 0x20));
    EXPECT_EQ(image->ToImage().pixelColor(10, 6), QColor(Qt::white));
}

// A bitmap the loader reads but the screen cannot show (two bits a pixel): the block is
// released at once rather than held for the rest of the run.
TEST_F(PagesTest, AnImageThatCannotBeShownIsNotKept)
{
    TMainForm& form = Form();
    form.OpenFilePage(vkDecodedImage, Fixture("photo.gif"), 0, 0);
    ASSERT_NE(DecodedImage, nullptr);
    QByteArray bmp("BM");
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.append(static_cast<char>(value >> (8 * i)));
    };
    put(14 + 40 + 16 + 8, 4);
    put(0, 4);
    put(14 + 40 + 16, 4);
    for (const auto& [value, bytes] :
         {std::pair{40, 4}, {2, 4}, {2, 4}, {1, 2}, {2, 2}, {0, 4}, {8, 4}, {0, 4}, {0, 4}, {4, 4}, {0, 4}})
        put(static_cast<std::uint32_t>(value), bytes);
    bmp.append(QByteArray(16 + 8, '\x11'));
    const QString name = WriteFile(QStringLiteral("two_bits.bmp"), bmp);
    form.OpenFilePage(vkDecodedImage, name, 0, 0);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to create Bitmap from image: ") + name});
    EXPECT_EQ(DecodedImage, nullptr);
    EXPECT_EQ(ShownView(Pages().Page(Pages().PageCount() - 1)), nullptr);
}

TEST_F(PagesTest, RefreshReadsTheFileAgainInTheViewShown)
{
    TMainForm& form = Form();
    const QString rtf = CopyAs("readme.rtf", QStringLiteral("doc.rtf"));
    form.OpenFilePage(vkRichText, rtf, 0, 0);
    QWidget* page = ActivePage();
    // The file changes on disk; the refresh shows the new text, still formatted.
    {
        QFile file(rtf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\\rtf1\\ansi {\\b Fresh} words}");
    }
    Action(form, "RefreshVisibleFile1")->trigger();
    const QList<TRichEdit*> edits = Views<TRichEdit>(page);
    ASSERT_EQ(edits.size(), 2);
    EXPECT_FALSE(edits[0]->isHidden());
    EXPECT_FALSE(edits[1]->PlainTextMode());
    EXPECT_EQ(edits[1]->toPlainText(), QStringLiteral("Fresh words"));
    EXPECT_TRUE(edits[1]->isVisible());

    // A decoded image stays a decoded image.
    const QString gif = CopyAs("photo.gif", QStringLiteral("pic.gif"));
    form.OpenFilePage(vkDecodedImage, gif, 0, 0);
    QWidget* imagePage = ActivePage();
    CopyAs("logo.bmp", QStringLiteral("logo.bmp"));
    ASSERT_TRUE(QFile::remove(gif));
    ASSERT_TRUE(QFile::copy(Fixture("photo.gif"), gif));
    form.SpeedButton11Click();
    const QList<TImage*> images = Views<TImage>(imagePage);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1]->property(pages::kViewKindProperty).toInt(), vkDecodedImage);
    EXPECT_EQ(images[1]->PictureSize(), QSize(20, 12));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('|')).toStdString();

    // A hex page refreshes into a second viewer of the same file.
    form.HexView1Click();
    form.SpeedButton11Click();
    EXPECT_EQ(Views<TOvcFileViewer>(imagePage).size(), 2);

    // Nothing happens on the search page.
    Pages().SetActivePageIndex(0);
    const int children = pages::PageChildren(Pages().Page(0)).size();
    form.SpeedButton11Click();
    form.HexView1Click();
    EXPECT_EQ(pages::PageChildren(Pages().Page(0)).size(), children);
}

TEST_F(PagesTest, ARecordedBreakByteAboveAByteIsRefusedAndThePageCloses)
{
    TMainForm& form = Form();
    Guarded([&] { form.OpenHistoryEntry(QStringLiteral("|7||0|||300||||") + Fixture("lines_lf.txt")); });
    EXPECT_EQ(messages_, QStringList{QStringLiteral("300 is not a valid break byte (0 to 255)")});
    ASSERT_EQ(Pages().PageCount(), 2);
    EXPECT_TRUE(Views<TOvcFileViewer>(ActivePage()).isEmpty());
    EXPECT_EQ(pages::PageStateLabel(ActivePage(), pages::kBreakCharHint)->text(), QStringLiteral("013 CR"));
    // The text view the page was opened with is still there to be shown.
    form.DefaultView1Click();
    auto* edit = qobject_cast<TRichEdit*>(ShownView(ActivePage()));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("alpha")));
    form.CloseAll1Click();
    EXPECT_EQ(Pages().PageCount(), 1);
}

// A text long enough that loading it runs the event loop between its pieces.
QByteArray LargeTextFile()
{
    QByteArray text;
    for (int i = 0; text.size() < (3 << 20) / 2; ++i)
        text += "large line " + QByteArray::number(i) + "\r\n";
    return text;
}

TEST_F(PagesTest, ATextPageClosedWhileItsFileLoadsLeavesTheWindowWorking)
{
    const QString large = WriteFile(QStringLiteral("large.txt"), LargeTextFile());
    TMainForm& form = Form();
    const int before = Pages().PageCount();
    // While the file loads, the user opens another file and then closes the loading page.
    QTimer::singleShot(0, &form, [&] {
        form.OpenFilePage(vkPlainText, Fixture("notes.txt"), 0, 0);
        delete Pages().Page(before);
    });
    form.OpenFilePage(vkPlainText, large, 0, 0);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    ASSERT_EQ(Pages().PageCount(), before + 1);
    EXPECT_EQ(form.PageFileName(before), Fixture("notes.txt"));
    Pages().SetActivePageIndex(before);
    auto* edit = qobject_cast<TRichEdit*>(ShownView(ActivePage()));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("First line of the notes")));
}

TEST_F(PagesTest, ATextViewLeftForHexWhileItsFileLoadsReadsItWhenShownAgain)
{
    const QByteArray bytes = LargeTextFile();
    const QString large = WriteFile(QStringLiteral("large.txt"), bytes);
    TMainForm& form = Form();
    // The user brings the loading page to the front and asks for its hex view.
    QTimer::singleShot(0, &form, [&] {
        Pages().SetActivePageIndex(Pages().PageCount() - 1);
        form.HexView1Click();
    });
    form.OpenFilePage(vkPlainText, large, 0, 0);
    QWidget* page = ActivePage();
    ASSERT_NE(qobject_cast<TOvcFileViewer*>(ShownView(page)), nullptr);
    TRichEdit* edit = Views<TRichEdit>(page).value(0);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(edit->HasPendingFile());
    form.DefaultView1Click();
    for (int i = 0; i < 100 && edit->HasPendingFile(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ShownView(page), edit);
    EXPECT_EQ(edit->toPlainText(), DecodePlainText(bytes));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
}
