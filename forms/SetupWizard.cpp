/*
 * Runs the setup wizard's pages and, at the end, carries out the answers. The buttons move
 * WizardPage and ShowPage brings the panel and the button states in line with it; FormShow resets
 * the page and loads the stored choices. OkButton steps forward like Next until the last page,
 * where it checks the answers and calls SaveWizardSettings. That writes the settings first, then
 * the menu items, the autostart entry and the uninstall batch, so a failure in a later step leaves
 * the earlier ones done.
 */
#include "SetupWizard.h"

#include "Application.h"
#include "Email.h"
#include "ProgmanConversation.h"
#include "RegIniFile.h"
#include "Registry.h"
#include "Settings.h"
#include "SetupWizardItems.h"
#include "ui_SetupWizard.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>

// One variable for all wizards of the process. It is an integer and not the enum type, so that ++
// and -- work on it.
std::uint16_t WizardPage = wpWelcome;

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kStartupGroup = QStringLiteral("StartUp");
// What the install puts beside the program besides the program itself: the MAPI module, which
// the program loads from its own folder. The uninstall batch deletes each, so that its RD line
// finds the folder empty.
const QStringList kCompanionFiles{QLatin1String(kMapiLibraryFileName)};

}  // namespace

TWizardForm::TWizardForm(QWidget* owner, std::unique_ptr<TProgmanConversation> conversation, QString programPath)
    : QDialog(owner), ui(std::make_unique<Ui::TWizardForm>()),
      DdeClientConv1_(conversation ? std::move(conversation) : std::make_unique<TProgmanConversation>()),
      programPath_(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath))
{
    ui->setupUi(this);
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/icons/orbelane.png")).pixmap(64, 64));
    // Builds a slot that runs a member function inside RunGuarded. An error thrown by a step, such
    // as a refused conversation, ends as a message while the wizard stays open.
    const auto guarded = [this](void (TWizardForm::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ui->OkButton, &QPushButton::clicked, this, guarded(&TWizardForm::OkButtonClick));
    connect(ui->CancelButton, &QPushButton::clicked, this, guarded(&TWizardForm::CancelButtonClick));
    connect(ui->NextButton, &QPushButton::clicked, this, guarded(&TWizardForm::NextButtonClick));
    connect(ui->PrevButton, &QPushButton::clicked, this, guarded(&TWizardForm::PrevButtonClick));
    // As the stored layout joins them: every "&Yes" but the uninstall "&No"'s partner enables,
    // the two "&No"s of the group page disable; the events come only when a button gets chosen.
    for (QRadioButton* yes : {ui->RadioButton1, ui->RadioButton8, ui->RadioButton4, ui->RadioButton5}) {
        // toggled also comes from the button that loses the choice. Without the test, choosing
        // "&No" would run the handlers of both buttons.
        connect(yes, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                RadioButton1Click();
        });
    }
    for (QRadioButton* no : {ui->RadioButton2, ui->RadioButton11}) {
        connect(no, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                RadioButton2Click();
        });
    }
}

TWizardForm::~TWizardForm()
{
    // AddProgmanItems opens the link and leaves it open; it is closed here, while the member still
    // exists.
    DdeClientConv1_->CloseLink();
}

void TWizardForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for them would throw the user back to page 1.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TWizardForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is the cancel button; only the close box leaves without storing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (ui->CancelButton->isEnabled())
            ui->CancelButton->click();
        // Returning here keeps the key from QDialog, which would reject the dialog without storing
        // the version.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWizardForm::FormShow()
{
    // The variable outlives the form, so a second wizard would otherwise open on the page where
    // the last one ended.
    WizardPage = wpWelcome;
    ui->Label4->setText(QStringLiteral("Orbelane v") + QLatin1String(kVersionText));
    const TRegIniFile ini(SettingsKey());
    // StartAs is applied before IconType because RadioButton7 is stored as StartAs 1 with IconType
    // 0: StartAs first picks RadioButton10, then IconType moves the choice to RadioButton7. With
    // StartAs 1 and IconType 1 it stays on RadioButton10.
    const int startAs = ini.ReadInteger(kConfig, QStringLiteral("StartAs"), 0);
    if (startAs == 0)
        ui->RadioButton9->setChecked(true);
    else if (startAs == 1)
        ui->RadioButton10->setChecked(true);
    // Read with the default 0, so that with nothing stored "Minimized application" is chosen.
    if (ini.ReadInteger(kConfig, QStringLiteral("IconType"), 0) == 0)
        ui->RadioButton7->setChecked(true);
    if (ini.ReadBool(kConfig, QStringLiteral("AllowMapi"), false))
        ui->CheckBox3->setChecked(true);
    if (ini.ReadBool(kConfig, QStringLiteral("AllowInternet"), false))
        ui->CheckBox4->setChecked(true);
    ShowPage();
}

// Pages 3 to 5 have no case of their own and keep the button states of the page they were reached
// from. Coming from page 2, OkButton stays disabled; coming back from page 6, it stays enabled,
// still reads "&Finish" and moves one page forward.
void TWizardForm::ShowPage()
{
    // Comes before the switch, so that the last page can disable the button again.
    if (WizardPage > wpWelcome)
        ui->NextButton->setEnabled(true);
    switch (WizardPage) {
    case wpWelcome:
        ui->NextButton->setEnabled(false);
        ui->PrevButton->setEnabled(false);
        ui->OkButton->setEnabled(true);
        break;
    case wpMail:
        ui->PrevButton->setEnabled(true);
        ui->OkButton->setEnabled(false);
        break;
    case wpFinish:
        ui->NextButton->setEnabled(false);
        ui->PrevButton->setEnabled(true);
        ui->OkButton->setEnabled(true);
        ui->OkButton->setText(QStringLiteral("&Finish"));
        break;
    default: break;
    }
    // In page order, which is not the order of the panel numbers: wpStartup is 5, so index 4 gives
    // Panel4.
    QWidget* const panels[] = {ui->Panel3, ui->Panel6, ui->Panel8, ui->Panel5, ui->Panel4, ui->Panel10};
    if (WizardPage >= wpWelcome && WizardPage <= wpFinish)
        ui->Pages->setCurrentWidget(panels[WizardPage - wpWelcome]);
}

void TWizardForm::NextButtonClick()
{
    if (WizardPage < wpFinish) {
        ++WizardPage;
        ShowPage();
    }
}

void TWizardForm::PrevButtonClick()
{
    if (WizardPage > wpWelcome) {
        --WizardPage;
        ShowPage();
    }
}

void TWizardForm::OkButtonClick()
{
    // The checks below wait for the last page, so a page can be left with an answer that is still
    // incomplete.
    if (WizardPage < wpFinish) {
        ++WizardPage;
        ShowPage();
        return;
    }
    if (ui->RadioButton1->isChecked() && ui->Edit2->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a Group Name for Orbelane 95/NT"));
        return;
    }
    if (ui->RadioButton4->isChecked() && ui->RadioButton5->isChecked()) {
        ShowMessage(QStringLiteral("You can not add Orbelane to the Startup group and have it autostart from the "
                                   "registry. Choose one option..."));
        // Goes back to the page of the two conflicting choices. OkButton is still enabled there,
        // so one click returns to the last page and the next one tries again.
        WizardPage = wpStartup;
        ShowPage();
        return;
    }
    // accept() is reached only when all steps have returned; an exception skips it and the wizard
    // stays on the last page.
    SaveWizardSettings(true);
    accept();
}

void TWizardForm::CancelButtonClick()
{
    SaveWizardSettings(false);
    done(QDialog::Rejected);
}

void TWizardForm::RadioButton1Click()
{
    // The casts give the list a single element type; a list of different pointer types could not
    // be deduced.
    for (QWidget* control :
         {static_cast<QWidget*>(ui->Label7), static_cast<QWidget*>(ui->Label3), static_cast<QWidget*>(ui->Edit2),
          static_cast<QWidget*>(ui->RadioButton11), static_cast<QWidget*>(ui->RadioButton8)})
        control->setEnabled(true);
}

// RadioButton11 and RadioButton8 disable themselves here along with the name field. The way back
// is a "&Yes" outside this list: RadioButton1, RadioButton4 or RadioButton5. The text of Edit2
// stays and is still used.
void TWizardForm::RadioButton2Click()
{
    for (QWidget* control :
         {static_cast<QWidget*>(ui->Label7), static_cast<QWidget*>(ui->Label3), static_cast<QWidget*>(ui->Edit2),
          static_cast<QWidget*>(ui->RadioButton11), static_cast<QWidget*>(ui->RadioButton8)})
        control->setEnabled(false);
}

void TWizardForm::SaveWizardSettings(bool finish)
{
    const QString groupName = ui->Edit2->text();
    const bool group = ui->RadioButton1->isChecked() && !groupName.isEmpty();
    const bool startupGroup = ui->RadioButton4->isChecked();
    // The settings are one change of the store, written before anything else is tried.
    RegBatch([&] {
        TRegIniFile ini(SettingsKey());
        ini.WriteString(kConfig, QStringLiteral("InstalledVersion"), QLatin1String(kVersionText));
        // Leaves the lambda only, which is why finish is tested once more after the batch.
        if (!finish)
            return;
        // RadioButton9 gives StartAs 0 and IconType 1, RadioButton10 gives 1 and 1, RadioButton7
        // gives 1 and 0.
        if (ui->RadioButton9->isChecked()) {
            ini.WriteInteger(kConfig, QStringLiteral("StartAs"), 0);
        } else if (ui->RadioButton10->isChecked()) {
            ini.WriteInteger(kConfig, QStringLiteral("StartAs"), 1);
        } else if (ui->RadioButton7->isChecked()) {
            ini.WriteInteger(kConfig, QStringLiteral("IconType"), 0);
            ini.WriteInteger(kConfig, QStringLiteral("StartAs"), 1);
        }
        if (!ui->RadioButton7->isChecked())
            ini.WriteInteger(kConfig, QStringLiteral("IconType"), 1);
        AllowMapi = ui->CheckBox3->isChecked();
        ini.WriteBool(kConfig, QStringLiteral("AllowMapi"), AllowMapi);
        AllowInternet = ui->CheckBox4->isChecked();
        ini.WriteBool(kConfig, QStringLiteral("AllowInternet"), AllowInternet);
        if (group)
            ini.WriteString(kConfig, QStringLiteral("InstallGroup"), groupName);
        if (startupGroup)
            ini.WriteBool(kConfig, QStringLiteral("InStartUpGroup"), true);
    });
    if (!finish)
        return;
    if (group)
        AddProgmanItems(groupName, false);
    if (startupGroup)
        AddProgmanItems(kStartupGroup, true);
    // Called for "&No" as well, so that an entry from an earlier run is removed.
    SetAutostartEntry(ui->RadioButton5->isChecked(), programPath_);
    // Comes last: when the file cannot be written, the menu items and the autostart entry are
    // already in place.
    WriteUninstallBatch(programPath_, kCompanionFiles);
}

void TWizardForm::AddProgmanItems(const QString& groupName, bool isStartup)
{
    DdeClientConv1_->OpenLink();
    // The startup group gets no uninstall item, whatever RadioButton8 says.
    const bool withUninstall = !isStartup && ui->RadioButton8->isChecked();
    for (const QString& text : ProgmanItemTexts(groupName, programPath_, QLatin1String(kVersionText), withUninstall))
        DdeClientConv1_->ExecuteMacro(text);
}
