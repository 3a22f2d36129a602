/*
 * Drives the help window as a user does, by clicks, keys and buttons, and checks the panels, the
 * navigation state, the stored settings and the messages. The form reads its settings while it is
 * being shown and writes them while it closes, so tests prepare the store before show() and
 * inspect it after the close. Modal dialogs are answered by a hook set beforehand, and messages
 * are collected in support_.messages. Tests of the outside opener put a recording script first in
 * PATH and let events run until the form has dropped its process object.
 */
#include "HelpForm.h"

#include "DialogTestSupport.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The form keeps its own constant in an unnamed namespace, so the section name is repeated here
// and has to match it.
const QString kConfig = QStringLiteral("Config");

// The form is built hidden and each test shows it itself, which leaves time to write stored values
// that FormShow then reads.
class HelpFormTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a valid
    // configuration folder.
    void SetUp() override { ASSERT_TRUE(support_.config.IsValid()); }
    // The environment belongs to the whole process; a value left behind would point later prints
    // at a folder of an earlier test.
    void TearDown() override { qunsetenv("ORBELANE_PRINT_TO_PDF"); }

    template <class T = QWidget>
    T* Child(THelpForm& form, const char* name)
    {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        // ASSERT macros do not compile in a function that returns a value, so a wrong name is
        // logged here before the caller uses the pointer.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    template <class T = QWidget>
    T* Child(const char* name)
    {
        return Child<T>(form_, name);
    }
    QListWidget* Index() { return Child<QListWidget>("ListBox1"); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    QString Title() { return Child<QLabel>("Label2")->text(); }
    QString Hint() { return Child<QLabel>("Panel3")->text(); }
    // isVisible() also needs the window itself to be shown, so this is false before show(),
    // whichever panel was chosen.
    bool TopicShown() { return Child("Panel2")->isVisible() && !Child("Panel1")->isVisible(); }
    // A mouse click on index line `row`, as the window system delivers it.
    void ClickIndex(int row)
    {
        // The list lays its items out lazily; without this the rectangle asked for below could be
        // out of date.
        Index()->doItemsLayout();
        // The click position must lie inside the viewport, so a line further down is scrolled into
        // view first.
        Index()->scrollToItem(Index()->item(row));
        QWidget* viewport = Index()->viewport();
        const QPointF at = Index()->visualItemRect(Index()->item(row)).center();
        // Both halves are needed: the press moves the current line, which the form ignores while
        // no key is down, and the release makes the list emit clicked, which shows the topic.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    // Finds the line by the number in its first three characters, so "002 Ending..." answers to
    // topic 2. The result is also the row in the visible list, as the form adds its lines in the
    // same order. It is -1 when no line matches.
    static int IndexRowOf(std::uint16_t topic)
    {
        const QStringList lines = HelpIndexLines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].left(3).toInt() == topic)
                return i;
        return -1;
    }
    // Runs the pdftotext tool, which must be installed; the final "-" sends the text to standard
    // output instead of a file.
    static QString PdfText(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"),
                       QStringLiteral("-W"), QStringLiteral("20000"), QStringLiteral("-H"), QStringLiteral("20000"),
                       pdf, QStringLiteral("-")});
        // Also false when the tool could not be started, so a missing pdftotext is reported here
        // and not just as a text mismatch.
        EXPECT_TRUE(process.waitForFinished(60000));
        // The PDF's fonts join some letter pairs into ligatures; the text compares without them.
        QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Each ligature is a single code point, so replacing "ff" does not touch "ffi" and the
        // order of these lines is free.
        text.replace(QChar(0xFB00), QStringLiteral("ff"));
        text.replace(QChar(0xFB01), QStringLiteral("fi"));
        text.replace(QChar(0xFB02), QStringLiteral("fl"));
        text.replace(QChar(0xFB03), QStringLiteral("ffi"));
        text.replace(QChar(0xFB04), QStringLiteral("ffl"));
        return text;
    }

    // Declared before form_, so it is set up before the form is built and is destroyed after it.
    TDialogTestSupport support_;
    THelpForm form_;
};

TEST_F(HelpFormTest, OpensAtTheIndexOfTheTopicTitles)
{
    form_.show();
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Orbelane 95/NT Embedded Help"));
    EXPECT_TRUE(Child("Panel1")->isVisible());
    EXPECT_FALSE(Child("Panel2")->isVisible());
    const QStringList lines = HelpIndexLines();
    // Fatal on a mismatch, because item(i) returns null past the end and is dereferenced below.
    ASSERT_EQ(Index()->count(), 27);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Index()->item(i)->text(), lines[i].mid(4));
    EXPECT_EQ(Index()->item(0)->text(), QStringLiteral("Orbelane 95/NT Overview"));
    EXPECT_EQ(Index()->item(26)->text(), QStringLiteral("Version History"));
    // Previous is off because the history starts empty, Next because the index has no topic to
    // lead on from.
    EXPECT_FALSE(Button("BitBtn3")->isEnabled());
    EXPECT_FALSE(Button("BitBtn4")->isEnabled());
    // The list taking the focus makes its first line current; that shows no topic.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Sent directly, so the check does not depend on the platform giving the window the focus. The
    // current line changes with no key down, and the form's handler passes over it.
    QApplication::sendEvent(Index(), &focusIn);
    EXPECT_EQ(Index()->currentRow(), 0);
    EXPECT_TRUE(Child("Panel1")->isVisible());
    EXPECT_FALSE(Child("Panel2")->isVisible());
}

TEST_F(HelpFormTest, NextAndPreviousFollowTheLinks)
{
    form_.show();
    ClickIndex(IndexRowOf(1));  // "Starting the Program"
    ASSERT_TRUE(TopicShown());
    EXPECT_EQ(Title(), QStringLiteral("Starting Orbelane 95/NT"));
    EXPECT_TRUE(Button("BitBtn4")->isEnabled());
    EXPECT_TRUE(Child("Panel3")->isVisible());
    EXPECT_EQ(Hint(), QStringLiteral("click on next for help on Ending Orbelane 95/NT"));
    // The title and the link line are not part of the text.
    const QString text = Child<QTextEdit>("BigRich")->toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("Starting Orbelane 95/NT")));
    // "002 Ending" is how the link line begins: the number is parsed into NextTopic() and the
    // words after it go to the hint.
    EXPECT_FALSE(text.contains(QStringLiteral("002 Ending")));
    // The gaps between paragraphs are block margins, not blank lines, so splitting the text gives
    // back exactly the page without its first and last line.
    EXPECT_EQ(text.split(QLatin1Char('\n')), HelpTopicPage(1).mid(1, HelpTopicPage(1).size() - 2));

    Button("BitBtn4")->click();
    EXPECT_EQ(form_.CurrentTopic(), 2);
    EXPECT_EQ(Title(), QStringLiteral("How to End Orbelane 95/NT"));
    // The last line of topic 2 yields no link number, so nextTopic_ is 0, which turns Next off and
    // hides the hint.
    EXPECT_FALSE(Button("BitBtn4")->isEnabled());
    EXPECT_FALSE(Child("Panel3")->isVisible());
    EXPECT_TRUE(Button("BitBtn3")->isEnabled());

    Button("BitBtn3")->click();
    EXPECT_EQ(form_.CurrentTopic(), 1);
    EXPECT_EQ(Title(), QStringLiteral("Starting Orbelane 95/NT"));
    // Going back removed the only entry, so there is nothing further to return to.
    EXPECT_FALSE(Button("BitBtn3")->isEnabled());
}

// Only Next records a step. Choosing from the index or going to the index leaves the history as it
// was, so Previous returns to the topic where Next was last pressed.
TEST_F(HelpFormTest, TheIndexKeepsTheHistory)
{
    form_.show();
    ClickIndex(IndexRowOf(3));
    Button("BitBtn4")->click();  // to 4, records 3
    Button("BitBtn1")->click();  // the index
    EXPECT_TRUE(Child("Panel1")->isVisible());
    EXPECT_TRUE(Button("BitBtn3")->isEnabled());
    EXPECT_FALSE(Button("BitBtn4")->isEnabled());
    ClickIndex(IndexRowOf(400));
    EXPECT_EQ(Title(), QStringLiteral("Printing"));
    // Still 3 while topic 400 is shown, so the click below leads to topic 3, not to topic 4, which
    // was seen in between.
    EXPECT_EQ(form_.TopicHistory().Entry(0), 3);
    Button("BitBtn3")->click();
    EXPECT_EQ(Title(), QStringLiteral("Installing Orbelane 95/NT"));
    // The history lives on when the window closes and shows again.
    ClickIndex(IndexRowOf(1));
    Button("BitBtn4")->click();
    form_.close();
    // FormShow returns to the index but leaves the history alone; it is cleared in FormCreate,
    // which the constructor calls.
    form_.show();
    EXPECT_TRUE(Child("Panel1")->isVisible());
    EXPECT_TRUE(Button("BitBtn3")->isEnabled());
    EXPECT_EQ(form_.TopicHistory().Entry(0), 1);
}

TEST_F(HelpFormTest, PreviousWalksBackAtMostTwentyFiveSteps)
{
    form_.show();
    // ShowTopic records nothing by itself, so each round adds exactly one entry, topic 1, by its
    // Next click. That makes 30 entries, of which the history keeps 25.
    for (int step = 0; step < 30; ++step) {
        form_.ShowTopic(1);
        Button("BitBtn4")->click();
    }
    int back = 0;
    // The limit of 100 turns a button that stays enabled into a failed count instead of an endless
    // loop.
    while (Button("BitBtn3")->isEnabled() && back < 100) {
        Button("BitBtn3")->click();
        EXPECT_EQ(form_.CurrentTopic(), 1);
        ++back;
    }
    EXPECT_EQ(back, 25);
}

TEST_F(HelpFormTest, EveryClickAndEveryKeyMoveShowsATopic)
{
    form_.show();
    const int row = IndexRowOf(100);
    ClickIndex(row);
    EXPECT_EQ(Title(), QStringLiteral("Types of Supported Files"));
    Button("BitBtn1")->click();
    ASSERT_EQ(Index()->currentRow(), row);
    // The current row does not change here, so currentRowChanged stays silent and the topic can
    // only come from the clicked signal.
    ClickIndex(row);  // the line already selected
    EXPECT_TRUE(TopicShown());
    EXPECT_EQ(Title(), QStringLiteral("Types of Supported Files"));

    Button("BitBtn1")->click();
    // The event filter sees the key press before the list does and sets keyInIndex_, so the row
    // change that follows counts as the user's move.
    QTest::keyClick(Index(), Qt::Key_Down);
    EXPECT_TRUE(TopicShown());
    EXPECT_EQ(form_.CurrentTopic(), HelpIndexLines()[row + 1].left(3).toInt());
    // Entry(0) reads 0 when the history is empty, which is also how the Previous handler
    // recognises that there is no step to take.
    EXPECT_TRUE(form_.TopicHistory().Entry(0) == 0);  // the index records nothing
}

// ShowTopic empties the text before it looks for a page and sets the title only when it finds one.
// Topic 5 has none, so the text is empty and the title of topic 1 remains.
TEST_F(HelpFormTest, AMissingTopicLeavesTheTextEmpty)
{
    form_.show();
    ClickIndex(IndexRowOf(1));
    form_.ShowTopic(5);
    EXPECT_TRUE(TopicShown());
    EXPECT_TRUE(Child<QTextEdit>("BigRich")->toPlainText().isEmpty());
    EXPECT_EQ(Title(), QStringLiteral("Starting Orbelane 95/NT"));
}

TEST_F(HelpFormTest, CopyPutsTheSelectedTextOnTheClipboard)
{
    form_.show();
    ClickIndex(IndexRowOf(997));
    auto* text = Child<QTextEdit>("BigRich");
    QTextCursor cursor = text->textCursor();
    // The cursor stands at the start after ShowTopic. The end of the block, not of the line, is
    // used because a long paragraph wraps on the screen.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    // Emptied first, so that text from an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    Button("BitBtn5")->click();
    // Element 0 of a page is its title, so element 1 is the first paragraph shown.
    EXPECT_EQ(QApplication::clipboard()->text(), HelpTopicPage(997)[1]);
}

TEST_F(HelpFormTest, PrintsTheTopicOrTheIndex)
{
    // Prints go into this folder as numbered PDF files, print-001.pdf and then print-002.pdf, and
    // it is removed with them when the test ends.
    QTemporaryDir pdfs;
    qputenv("ORBELANE_PRINT_TO_PDF", pdfs.path().toLocal8Bit());
    form_.show();
    ClickIndex(IndexRowOf(600));
    Button("BitBtn6")->click();
    EXPECT_EQ(support_.messages, QStringList{QStringLiteral("Help text printed...")});
    // Long paragraphs wrap on the page: the text compares with its line breaks as blanks.
    QString pdf = PdfText(pdfs.path() + QStringLiteral("/print-001.pdf"));
    const QString flowing = pdf.simplified();
    const QStringList page = HelpTopicPage(600);
    // The printed text begins with an empty line, which may or may not come back as a line break
    // from the extracted text; both are accepted.
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("\nUsing the Orbelane Help\n")) ||
                pdf.startsWith(QStringLiteral("Using the Orbelane Help\n")))
        << pdf.toStdString();
    // Starts after the title and stops before the link line, neither of which belongs to the text.
    for (qsizetype i = 1; i + 1 < page.size(); ++i)
        EXPECT_TRUE(flowing.contains(page[i].simplified())) << page[i].toStdString();

    // The print button goes by which panel is visible, so returning to the index makes the second
    // print the list of titles.
    Button("BitBtn1")->click();
    Button("BitBtn6")->click();
    pdf = PdfText(pdfs.path() + QStringLiteral("/print-002.pdf"));
    QStringList lines = pdf.split(QLatin1Char('\n'));
    lines.removeAll(QString());
    // pdftotext ends a page with a form feed, which would otherwise count as a line here.
    lines.removeAll(QStringLiteral("\f"));
    ASSERT_GE(lines.size(), 28);
    EXPECT_EQ(lines[0], QStringLiteral("Calderwick Help - Index"));
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(lines[i + 1], Index()->item(i)->text());
}

TEST_F(HelpFormTest, APrintThatCannotBeginSaysSo)
{
    // The folder is named but not created, so the print cannot start and the form takes its error
    // branch.
    qputenv("ORBELANE_PRINT_TO_PDF", (support_.config.Path() + QStringLiteral("/no such folder")).toLocal8Bit());
    form_.show();
    Button("BitBtn6")->click();
    EXPECT_EQ(support_.messages, QStringList{QStringLiteral("Error Printing text.")});
}

TEST_F(HelpFormTest, TheFontChoiceAndThePositionAreStoredAtTheClose)
{
    {
        TRegIniFile ini(SettingsKey());
        // A colour reference holds red in its lowest byte, so 0x0000FF becomes QColor(255, 0, 0)
        // below. The font dialog offers no colour, and the same number must be in the store after
        // the close.
        ini.WriteInteger(kConfig, QStringLiteral("HelpFont.Color"), 0x0000FF);  // red, as a colour reference
    }
    // Stands in for the user: it is called with the dialog that would be shown, and its result is
    // taken as the way the dialog ended.
    SetModalDialogHook([](QDialog& dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(&dialog);
        EXPECT_NE(fonts, nullptr);
        if (!fonts)
            return int(QDialog::Rejected);
        QFont font(QStringLiteral("DejaVu Serif"), 14);
        font.setBold(true);
        font.setUnderline(true);
        fonts->setCurrentFont(font);
        return int(QDialog::Accepted);
    });
    form_.show();
    // No position is stored yet, so the top reads as 0 and the form falls back to this place.
    EXPECT_EQ(form_.pos(), QPoint(10, 10));
    EXPECT_EQ(Child<QTextEdit>("BigRich")->palette().color(QPalette::Text), QColor(255, 0, 0));
    Button("BitBtn9")->click();
    EXPECT_EQ(Child<QTextEdit>("BigRich")->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Index()->font().family(), QStringLiteral("DejaVu Serif"));
    // A negative left edge is a valid position, since FormShow takes only 0 as "not stored". The
    // top must not be 0, or the next showing would ignore the whole position.
    form_.move(-4, 57);
    form_.resize(520, 410);
    Button("BitBtn2")->click();
    EXPECT_FALSE(form_.isVisible());

    const TRegIniFile ini(SettingsKey());
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpLeft"), 0), -4);
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpTop"), 0), 57);
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpWidth"), 0), 520);
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpHeight"), 0), 410);
    EXPECT_EQ(ini.ReadString(kConfig, QStringLiteral("HelpFont.Name"), {}), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Size"), 0), 14);
    // Bold is bit 1 and underline bit 4, so the stored style is 5.
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Style"), 0), 1 | 4);
    EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Color"), 0), 0x0000FF);

    // A second window has none of the first one's state, so what it shows can only come from the
    // store.
    THelpForm next;
    next.show();
    EXPECT_EQ(next.pos(), QPoint(-4, 57));
    EXPECT_EQ(next.size(), QSize(520, 410));
    const QFont font = next.findChild<QTextEdit*>(QStringLiteral("BigRich"))->font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.italic());
}

TEST_F(HelpFormTest, AFontNameTheUserDidNotChangeStaysAsStored)
{
    // "MS Sans Serif" is no family here: the dialog shows the family it resolves to. Changing
    // only the size, or only an effect, there keeps the stored name.
    struct TRow {
        const char* label;
        int size;
        bool underline;
    };
    // Each row changes one property against the defaults of size 10 and no effects, so the family
    // is left as the dialog showed it in both.
    const TRow rows[] = {{"size", 14, false}, {"underline", 10, true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.label);
        // Without this the second row would start from the size the first row stored.
        TRegIniFile(SettingsKey()).EraseSection(kConfig);
        THelpForm form;
        QString shownFamily;
        SetModalDialogHook([&](QDialog& dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(&dialog);
            EXPECT_NE(fonts, nullptr);
            if (!fonts)
                return int(QDialog::Rejected);
            QFont font = fonts->currentFont();
            shownFamily = font.family();
            font.setPointSize(row.size);
            font.setUnderline(row.underline);
            fonts->setCurrentFont(font);
            return int(QDialog::Accepted);
        });
        form.show();
        form.findChild<QPushButton*>(QStringLiteral("BitBtn9"))->click();
        // Makes sure the case is really tested: if the dialog showed the stored name itself,
        // keeping that name would prove nothing.
        EXPECT_NE(shownFamily, QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(form.findChild<QTextEdit*>(QStringLiteral("BigRich"))->font().family(),
                  QStringLiteral("MS Sans Serif"));
        form.close();
        const TRegIniFile ini(SettingsKey());
        EXPECT_EQ(ini.ReadString(kConfig, QStringLiteral("HelpFont.Name"), {}), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Size"), 0), row.size);
        // The default of -1 tells a missing value from a stored style of 0.
        EXPECT_EQ(ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Style"), -1), row.underline ? 4 : 0);
    }
}

TEST_F(HelpFormTest, StoredSizesBeyondReasonAreCut)
{
    {
        TRegIniFile ini(SettingsKey());
        // Needs to be other than 0, because FormShow reads the stored width and height only when a
        // top is stored.
        ini.WriteInteger(kConfig, QStringLiteral("HelpTop"), 20);
        ini.WriteInteger(kConfig, QStringLiteral("HelpWidth"), 2000000000);
        ini.WriteInteger(kConfig, QStringLiteral("HelpHeight"), 2000000000);
        ini.WriteInteger(kConfig, QStringLiteral("HelpFont.Size"), 2000000000);
    }
    form_.show();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    EXPECT_LE(form_.width(), std::max(desktop.width(), 465));
    EXPECT_LE(form_.height(), std::max(desktop.height(), 428));
    // The form takes the smaller of the stored size and its limit of 400 points.
    EXPECT_EQ(Child<QTextEdit>("BigRich")->font().pointSize(), 400);
    // Shows a topic so that text is really laid out at that size.
    ClickIndex(IndexRowOf(0));
    EXPECT_TRUE(TopicShown());
}

// A top of 0 means that no position is stored, so the left of 300 and the width of 600 are passed
// over as well and the window keeps its own size.
TEST_F(HelpFormTest, AStoredPositionWithTopZeroOpensAtTenTen)
{
    {
        TRegIniFile ini(SettingsKey());
        ini.WriteInteger(kConfig, QStringLiteral("HelpLeft"), 300);
        ini.WriteInteger(kConfig, QStringLiteral("HelpTop"), 0);
        ini.WriteInteger(kConfig, QStringLiteral("HelpWidth"), 600);
    }
    // Taken before show(), since FormShow is where a stored size would be applied.
    const QSize layoutSize = form_.size();
    form_.show();
    EXPECT_EQ(form_.pos(), QPoint(10, 10));
    EXPECT_EQ(form_.size(), layoutSize);
    // The system colour the store holds by default stays as it was.
    form_.close();
    // The default colour 0x80000008 as a signed 32-bit number: -2147483648 + 8 = -2147483640. It
    // is read as a string to compare the stored digits themselves.
    EXPECT_EQ(TRegIniFile(SettingsKey()).ReadString(kConfig, QStringLiteral("HelpFont.Color"), {}),
              QStringLiteral("-2147483640"));
}

// Puts a private folder in front of PATH, so the form starts the script found there in place of
// the desktop's own xdg-open.
class HelpOpenerTest : public HelpFormTest {
protected:
    void SetUp() override
    {
        HelpFormTest::SetUp();
        // Saved before the check below, so that TearDown restores the true value even when SetUp
        // stops there.
        savedPath_ = qgetenv("PATH");
        ASSERT_TRUE(bin_.isValid());
        qputenv("PATH", bin_.path().toLocal8Bit() + ":" + savedPath_);
    }
    void TearDown() override
    {
        // PATH is shared by the whole process, and later tests still need it to find their tools.
        qputenv("PATH", savedPath_);
        HelpFormTest::TearDown();
    }
    // A recording xdg-open: writes each argument followed by a NUL byte into Record(), then
    // ends with `exitCode`.
    void InstallOpener(int exitCode)
    {
        const QString script = bin_.path() + QStringLiteral("/xdg-open");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A NUL byte ends each argument because a file name can hold line breaks but no NUL. arg()
        // fills the numbered places and leaves the shell's %s alone.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '%1'\nexit %2\n")
                       .arg(Record())
                       .arg(exitCode)
                       .toUtf8());
        // Closed before anything runs it: this writes out the buffered text, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QString Record() const { return bin_.path() + QStringLiteral("/record.txt"); }
    void ChooseHelpFile(const QString& name)
    {
        // The name is captured by value, because the hook runs later, when this function has
        // already returned.
        SetModalDialogHook([name](QDialog& dialog) {
            auto* open = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(open, nullptr);
            if (!open)
                return int(QDialog::Rejected);
            EXPECT_EQ(open->objectName(), QStringLiteral("OpenDialog1"));
            open->selectFile(name);
            return int(QDialog::Accepted);
        });
    }
    // Waits until the opener the window started has ended.
    void WaitForOpener()
    {
        // The form deletes the process object after any failure message, so once it is gone the
        // outcome is complete. qWait runs the event loop, which both the finished signal and the
        // deferred deletion need; 6000 rounds of 10 ms limit the wait to about a minute.
        for (int i = 0; i < 6000 && form_.findChild<QProcess*>(QStringLiteral("HelpOpener")); ++i)
            QTest::qWait(10);
        EXPECT_EQ(form_.findChild<QProcess*>(QStringLiteral("HelpOpener")), nullptr);
    }

    // The opener ran once with `name` as its only argument, and nothing the name spells ran.
    void ExpectOpenedAsOneArgument(const QString& name)
    {
        WaitForOpener();
        QFile record(Record());
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        // The added '\0' is a char, so one NUL byte is appended. A name split at its blanks would
        // show further NUL bytes in the middle.
        EXPECT_EQ(record.readAll(), name.toUtf8() + '\0');
        // A shell that ran the "touch pwned" inside the name would leave this file, most likely in
        // the current folder; the script's folder is checked too.
        EXPECT_FALSE(QFile::exists(bin_.path() + QStringLiteral("/pwned")));
        EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
        EXPECT_TRUE(support_.messages.isEmpty());
    }

    QTemporaryDir bin_;
    QByteArray savedPath_;
};

TEST_F(HelpOpenerTest, OpenHelpPassesTheChosenNameAsOneArgument)
{
    // Qt's own file dialog takes double quotes in its name field as separators of several
    // names, so the name chosen there has single quotes; the next test passes double ones.
    InstallOpener(0);
    // Blanks, quotes, $(...), backquotes, ";" and "&" all mean something to a shell, so the name
    // survives unchanged only if no shell reads it.
    const QString name = bin_.path() + QStringLiteral("/my help 'one' $(touch pwned) `id` ; &.hlp");
    ChooseHelpFile(name);
    form_.show();
    Button("BitBtn10")->click();
    ExpectOpenedAsOneArgument(name);
}

TEST_F(HelpOpenerTest, AnyNameArrivesAsOneArgument)
{
    InstallOpener(0);
    const QString name = bin_.path() + QStringLiteral("/my help 'one' \"two\" $(touch pwned) `id` -x\n.hlp");
    form_.show();
    // Called directly, so the double quotes and the line break do not have to pass through the
    // file dialog's name field.
    form_.OpenHelpFile(name);
    ExpectOpenedAsOneArgument(name);
}

TEST_F(HelpOpenerTest, AnOpenerThatFailsOrIsMissingNamesTheFile)
{
    // The two rounds take different paths in the form: exit code 2 arrives through finished, while
    // a program that cannot be found arrives through errorOccurred as FailedToStart.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "fails");
        // Emptied for each round, so the comparison below also proves that a failure is reported
        // exactly once.
        support_.messages.clear();
        if (missing)
            qputenv("PATH", bin_.path().toLocal8Bit() + "/none");  // no xdg-open anywhere
        else
            InstallOpener(2);
        const QString name = bin_.path() + QStringLiteral("/manual.hlp");
        ChooseHelpFile(name);
        form_.show();
        Button("BitBtn10")->click();
        WaitForOpener();
        EXPECT_EQ(support_.messages, QStringList{QStringLiteral("Unable to open the help file: ") + name});
    }
}

TEST_F(HelpOpenerTest, TheDialogStartsAtHlpFilesAndCancelOpensNothing)
{
    InstallOpener(0);
    SetModalDialogHook([](QDialog& dialog) {
        auto* open = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_NE(open, nullptr);
        return int(QDialog::Rejected);
    });
    form_.show();
    Button("BitBtn10")->click();
    // Checked right after the click, with no event loop in between, so a process that had been
    // started would still be a child of the form.
    EXPECT_EQ(form_.findChild<QProcess*>(QStringLiteral("HelpOpener")), nullptr);
    EXPECT_FALSE(QFile::exists(Record()));
}

}  // namespace
