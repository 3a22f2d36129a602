#include "HelpForm.h"

#include "ui_HelpForm.h"

#include "Application.h"
#include "MessageBox.h"
#include "Printer.h"
#include "RegIniFile.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

namespace {

const QString kConfig = QStringLiteral("Config");
// The system window-text colour as the store encodes it.
constexpr std::int32_t kWindowTextColor = static_cast<std::int32_t>(0x80000008u);

constexpr int kMaxHelpFontSize = 400;

enum : std::int32_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8 };

std::int32_t FontStyleBits(const QFont& font)
{
    return (font.bold() ? kStyleBold : 0) | (font.italic() ? kStyleItalic : 0) |
           (font.underline() ? kStyleUnderline : 0) | (font.strikeOut() ? kStyleStrikeOut : 0);
}

// A colour reference is 0x00BBGGRR; a value with a high byte names a system colour, which is
// the palette's window text here.
QColor StoredColorToQColor(std::int32_t stored, const QPalette& palette)
{
    const auto value = static_cast<std::uint32_t>(stored);
    if ((value & 0xFF000000u) != 0)
        return palette.color(QPalette::WindowText);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

template <class TForm, class THandler>
void ConnectGuarded(QPushButton* button, TForm* form, THandler handler)
{
    QObject::connect(button, &QPushButton::clicked, form, [form, handler] { RunGuarded([&] { (form->*handler)(); }); });
}

}  // namespace

THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::THelpForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("HelpForm"));
    // A help window left open does not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    listBox2_ = new QListWidget(this);
    listBox2_->setObjectName(QStringLiteral("ListBox2"));
    listBox2_->hide();
    listBox2_->addItems(HelpIndexLines());

    fontDialog1_ = new QFontDialog(this);
    fontDialog1_->setObjectName(QStringLiteral("FontDialog1"));
    fontDialog1_->setOption(QFontDialog::DontUseNativeDialog);
    openDialog1_ = new QFileDialog(this);
    openDialog1_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog1_->setFileMode(QFileDialog::AnyFile);
    openDialog1_->setOption(QFileDialog::DontUseNativeDialog);

    ConnectGuarded(ui->BitBtn1, this, &THelpForm::BitBtn1Click);
    ConnectGuarded(ui->BitBtn3, this, &THelpForm::BitBtn3Click);
    ConnectGuarded(ui->BitBtn4, this, &THelpForm::BitBtn4Click);
    ConnectGuarded(ui->BitBtn5, this, &THelpForm::BitBtn5Click);
    ConnectGuarded(ui->BitBtn6, this, &THelpForm::BitBtn6Click);
    ConnectGuarded(ui->BitBtn9, this, &THelpForm::BitBtn9Click);
    ConnectGuarded(ui->BitBtn10, this, &THelpForm::BitBtn10Click);
    ConnectGuarded(ui->BitBtn2, this, &THelpForm::BitBtn2Click);

    // The index answers every click, also on the line already selected, and every move by
    // keys. A change of the current line counts only while a key is down: a mouse press moves
    // it too (its click follows), and so does the list itself when it first takes the focus.
    ui->ListBox1->installEventFilter(this);
    connect(ui->ListBox1, &QListWidget::clicked, this, [this] { RunGuarded([this] { ListBox1Click(); }); });
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && keyInIndex_)
            RunGuarded([this] { ListBox1Click(); });
    });
    FormCreate();
}

THelpForm::~THelpForm() = default;

bool THelpForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1) {
        if (event->type() == QEvent::KeyPress)
            keyInIndex_ = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            keyInIndex_ = false;
    }
    return QWidget::eventFilter(watched, event);
}

void THelpForm::FormCreate()
{
    topicHistory_.Clear();
    ui->BitBtn3->setEnabled(false);
    ui->ListBox1->setUpdatesEnabled(false);
    for (int i = 0; i < listBox2_->count(); ++i)
        ui->ListBox1->addItem(listBox2_->item(i)->text().mid(4));
    ui->ListBox1->setUpdatesEnabled(true);
}

void THelpForm::setVisible(bool visible)
{
    // Placed before it is shown: a window that has not been mapped yet takes its position as
    // the frame's, as the close wrote it; once mapped its frame is known.
    if (visible && !isVisible())
        RunGuarded([this] { FormShow(); });
    QWidget::setVisible(visible);
}

void THelpForm::MoveFrame(QPoint frame)
{
    // A window shown before has its native window still: placing that one with the frame's
    // position tells the window manager so, where move() would place the client there and
    // leave the frame one title bar higher.
    if (QWindow* window = windowHandle())
        window->setFramePosition(frame);
    else
        move(frame);
}

void THelpForm::FormShow()
{
    ui->Panel2->hide();
    BitBtn1Click();

    const TRegIniFile ini(SettingsKey());
    helpFontColor_ = ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Color"), kWindowTextColor);
    QFont font(ini.ReadString(kConfig, QStringLiteral("HelpFont.Name"), QStringLiteral("MS Sans Serif")));
    // A size no font dialog offers would only make the text unreadable and slow to lay out.
    const int size = ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Size"), 10);
    font.setPointSize(size > 0 ? std::min(size, kMaxHelpFontSize) : 10);
    const std::int32_t style = ini.ReadInteger(kConfig, QStringLiteral("HelpFont.Style"), 0);
    font.setBold((style & kStyleBold) != 0);
    font.setItalic((style & kStyleItalic) != 0);
    font.setUnderline((style & kStyleUnderline) != 0);
    font.setStrikeOut((style & kStyleStrikeOut) != 0);
    QPalette palette = ui->BigRich->palette();
    palette.setColor(QPalette::Text, StoredColorToQColor(helpFontColor_, palette));
    ui->BigRich->setPalette(palette);
    ApplyHelpFont(font);

    // The position as the close wrote it: the frame's top-left and the client size. The
    // value names are read in other letter cases than written; the store ignores case.
    const int top = ini.ReadInteger(kConfig, QStringLiteral("helptop"), 0);
    if (top != 0) {
        const int left = ini.ReadInteger(kConfig, QStringLiteral("helpLeft"), 0);
        const int width = ini.ReadInteger(kConfig, QStringLiteral("helpWidth"), 0);
        const int height = ini.ReadInteger(kConfig, QStringLiteral("helpHeight"), 0);
        MoveFrame(QPoint(left != 0 ? left : x(), top));
        const QSize desktop =
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualSize() : QSize(width, height);
        resize(FitToDesktop(width, this->width(), desktop.width()),
               FitToDesktop(height, this->height(), desktop.height()));
    } else {
        MoveFrame(QPoint(10, 10));
    }

    setWindowTitle(QStringLiteral("Orbelane 95/NT Embedded Help"));
    ui->Panel1->show();
}

void THelpForm::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { FormClose(); });
    QWidget::closeEvent(event);
}

void THelpForm::FormClose()
{
    TRegIniFile ini(SettingsKey());
    ini.WriteInteger(kConfig, QStringLiteral("HelpLeft"), x());
    ini.WriteInteger(kConfig, QStringLiteral("HelpTop"), y());
    ini.WriteInteger(kConfig, QStringLiteral("HelpWidth"), width());
    ini.WriteInteger(kConfig, QStringLiteral("HelpHeight"), height());
    const QFont font = ui->BigRich->font();
    ini.WriteInteger(kConfig, QStringLiteral("HelpFont.Color"), helpFontColor_);
    ini.WriteString(kConfig, QStringLiteral("HelpFont.Name"), font.family());
    ini.WriteInteger(kConfig, QStringLiteral("HelpFont.Size"), font.pointSize());
    ini.WriteInteger(kConfig, QStringLiteral("HelpFont.Style"), FontStyleBits(font));
}

void THelpForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->BitBtn2->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void THelpForm::ApplyHelpFont(const QFont& font)
{
    ui->BigRich->setFont(font);
    ui->ListBox1->setFont(font);
}

void THelpForm::BitBtn1Click()
{
    ui->Panel2->hide();
    if (!topicHistory_.NotEmpty())
        ui->BitBtn3->setEnabled(false);
    ui->BitBtn4->setEnabled(false);
    ui->Panel1->show();
    // Keys go on moving through the index.
    ui->ListBox1->setFocus();
}

void THelpForm::ListBox1Click()
{
    const int row = ui->ListBox1->currentRow();
    if (row < 0 || row >= listBox2_->count())
        return;
    bool ok = false;
    const int topic = listBox2_->item(row)->text().left(3).toInt(&ok);
    if (ok)
        ShowTopic(static_cast<std::uint16_t>(topic));
}

void THelpForm::ShowTopic(std::uint16_t topic)
{
    currentTopic_ = topic;
    ui->BigRich->setUpdatesEnabled(false);
    ui->BigRich->clear();
    QStringList page = HelpTopicPage(topic);
    if (!page.isEmpty()) {
        ui->Label2->setText(page.first());
        const QString link = page.size() > 1 ? page.last() : QString();
        nextTopic_ = static_cast<std::uint16_t>(link.left(3).toUInt());
        if (nextTopic_ != 0) {
            ui->BitBtn4->setEnabled(true);
            ui->Panel3->setText(QStringLiteral("click on next for help on ") + link.mid(4));
            ui->Panel3->show();
        } else {
            ui->BitBtn4->setEnabled(false);
            ui->Panel3->hide();
        }
        page.removeFirst();
        if (!page.isEmpty())
            page.removeLast();
        ui->BigRich->setPlainText(page.join(QLatin1Char('\n')));
        // A little space below each paragraph, so that paragraphs and list lines stand apart.
        QTextCursor all(ui->BigRich->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setBottomMargin(QFontMetrics(ui->BigRich->font()).height() / 3.0);
        all.mergeBlockFormat(spacing);
    }
    ui->BigRich->setUpdatesEnabled(true);
    ui->BigRich->moveCursor(QTextCursor::Start);
    ui->Panel1->hide();
    ui->Panel2->show();
}

void THelpForm::BitBtn4Click()
{
    ui->BitBtn3->setEnabled(true);
    topicHistory_.Push(currentTopic_);
    currentTopic_ = nextTopic_;
    ShowTopic(nextTopic_);
}

void THelpForm::BitBtn3Click()
{
    const std::uint16_t topic = topicHistory_.Entry(0);
    if (topic == 0) {
        ui->BitBtn3->setEnabled(false);
        return;
    }
    currentTopic_ = topic;
    topicHistory_.Pop();
    if (!topicHistory_.NotEmpty())
        ui->BitBtn3->setEnabled(false);
    ShowTopic(topic);
}

void THelpForm::BitBtn5Click()
{
    ui->BigRich->copy();
}

void THelpForm::BitBtn6Click()
{
    QStringList lines{QString()};
    if (ui->Panel2->isVisible()) {
        lines << ui->Label2->text() << QString() << ui->BigRich->toPlainText().split(QLatin1Char('\n'));
    } else {
        lines << QStringLiteral("Calderwick Help - Index") << QString();
        for (int i = 0; i < ui->ListBox1->count(); ++i)
            lines << ui->ListBox1->item(i)->text();
    }
    QTextDocument printRich;
    printRich.setDefaultFont(ui->BigRich->font());
    printRich.setPlainText(lines.join(QLatin1Char('\n')));
    if (Printer().PrintDocument(printRich, QString()))
        ShowMessage(QStringLiteral("Help text printed..."));
    else
        ShowMessage(QStringLiteral("Error Printing text."));
}

void THelpForm::BitBtn9Click()
{
    const QFont current = ui->BigRich->font();
    fontDialog1_->setCurrentFont(current);
    // The dialog shows the family a stored name resolves to ("Sans Serif" for "MS Sans Serif");
    // while the user leaves that family as shown, the name stays the stored one.
    const QString shownFamily = fontDialog1_->currentFont().family();
    if (ExecModal(*fontDialog1_) != QDialog::Accepted)
        return;
    QFont chosen = fontDialog1_->currentFont();
    if (chosen.family() == shownFamily)
        chosen.setFamily(current.family());
    ApplyHelpFont(chosen);
}

void THelpForm::BitBtn10Click()
{
    openDialog1_->selectFile(QStringLiteral("*.hlp"));
    if (ExecModal(*openDialog1_) != QDialog::Accepted)
        return;
    const QStringList files = openDialog1_->selectedFiles();
    if (!files.isEmpty())
        OpenHelpFile(files.first());
}

void THelpForm::OpenHelpFile(const QString& name)
{
    // The name is one argument of its own, never part of a shell command. The opener reports
    // a file it cannot show by failing; the window then names the file.
    auto* process = new QProcess(this);
    process->setObjectName(QStringLiteral("HelpOpener"));
    const auto report = [name] { ShowMessage(QStringLiteral("Unable to open the help file: ") + name); };
    connect(process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            report();
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, report](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0)
            report();
        process->deleteLater();
    });
    process->start(QStringLiteral("xdg-open"), {name});
}

void THelpForm::BitBtn2Click()
{
    close();
}
