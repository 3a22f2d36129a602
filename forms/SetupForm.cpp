#include "SetupForm.h"

#include "ui_SetupForm.h"

#include "Application.h"
#include "BreakByteText.h"
#include "History.h"
#include "MessageBox.h"
#include "RegIniFile.h"
#include "Settings.h"
#include "SysUtils.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QScreen>
#include <QShowEvent>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kEmail = QStringLiteral("Email");

}  // namespace

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSetupForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SetupForm"));
    for (const std::string& item : BreakByteItems())
        ui->ComboBox1->addItem(QString::fromStdString(item));
    ui->ComboBox1->SetText(QStringLiteral("013 CR"));

    openDialog1_ = new QFileDialog(this);
    openDialog1_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog1_->setFileMode(QFileDialog::AnyFile);
    openDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog1_->setOption(QFileDialog::DontUseNativeDialog);

    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn3Click(); }); });
    FormCreate();
}

TSetupForm::~TSetupForm() = default;

void TSetupForm::FormCreate()
{
    FillFontList();
}

void TSetupForm::FillFontList()
{
    QStringList families = QFontDatabase::families();
    families.sort();
    ui->FontName->addItems(families);
}

void TSetupForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred on the screen, like the dialog it stands for.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    RunGuarded([this] { FormShow(); });
}

void TSetupForm::FormShow()
{
    const TRegIniFile ini(SettingsKey());
    if (ini.ReadInteger(kConfig, QStringLiteral("StartAs"), 0) != 0)
        ui->RadioButton2->setChecked(true);
    else
        ui->RadioButton1->setChecked(true);

    // Another StartWith value leaves the group as it was.
    switch (ini.ReadInteger(kConfig, QStringLiteral("StartWith"), 0)) {
    case 0: ui->RadioButton3->setChecked(true); break;
    case 1: ui->RadioButton4->setChecked(true); break;
    case 2: ui->RadioButton5->setChecked(true); break;
    case 3: ui->RadioButton6->setChecked(true); break;
    default: break;
    }

    if (ini.ReadInteger(kConfig, QStringLiteral("IconType"), 1) != 0)
        ui->RadioButton8->setChecked(true);
    else
        ui->RadioButton7->setChecked(true);

    const QString startFile = ini.ReadString(kConfig, QStringLiteral("StartFile"), QString());
    if (!startFile.isEmpty()) {
        std::uint16_t recordLength = 0;
        std::uint16_t breakByte = 0;
        QString name;
        try {
            const std::uint16_t kind = ParseHistoryEntry(startFile, recordLength, breakByte, name);
            ui->Edit1->setText(name);
            if (kind < vkHex) {
                ui->RadioButton9->setChecked(true);
            } else if (kind == vkHex) {
                ui->RadioButton10->setChecked(true);
            } else if (kind == vkRecordLength) {
                ui->RadioButton11->setChecked(true);
                ui->SpinEdit2->SetValue(recordLength);
            } else if (kind == vkBreakByte) {
                ui->RadioButton12->setChecked(true);
                ui->ComboBox1->SetText(QString::number(breakByte));
            } else {
                // A larger kind checks none of the four.
                for (QRadioButton* button :
                     {ui->RadioButton9, ui->RadioButton10, ui->RadioButton11, ui->RadioButton12}) {
                    button->setAutoExclusive(false);
                    button->setChecked(false);
                    button->setAutoExclusive(true);
                }
            }
        } catch (const EConvertError&) {
            // A stored start file that cannot be read shows as none rather than keeping the
            // dialog from opening; OK writes a valid one again.
            ui->Edit1->clear();
            ui->RadioButton9->setChecked(true);
        }
    }

    ui->SpinEdit1->SetValue(ini.ReadInteger(kConfig, QStringLiteral("FilesToRemember"), 10));
    ui->FontName->SetText(ViewFontName);
    ui->FontSize->SetValue(ViewFontSize);
    ui->CheckBox15->setChecked(ini.ReadBool(kConfig, QStringLiteral("AllowMapi"), false));
    ui->CheckBox16->setChecked(ini.ReadBool(kConfig, QStringLiteral("AllowInternet"), false));

    ui->DefaultRecip->setText(ini.ReadString(kEmail, QStringLiteral("DefaultRecip"), QString()));
    ui->DefaultSubject->setText(
        ini.ReadString(kEmail, QStringLiteral("DefaultSubject"), QStringLiteral("Orbelane Email File Transfer")));
    ui->ServerEdit->setText(ini.ReadString(kEmail, QStringLiteral("SMTPServer"), QString()));
    ui->PortEdit->setText(QString::number(ini.ReadInteger(kEmail, QStringLiteral("SMTPPort"), 80)));
    ui->UserAddressEdit->setText(ini.ReadString(kEmail, QStringLiteral("SMTPUserAddress"), QString()));

    if (ini.ReadString(kEmail, QStringLiteral("Encoding"), QStringLiteral("UUEncode")) == QStringLiteral("UUEncode"))
        ui->RadioButton17->setChecked(true);
    else
        ui->RadioButton18->setChecked(true);
    if (ini.ReadString(kEmail, QStringLiteral("CharSet"), QStringLiteral("ASCII")) == QStringLiteral("ASCII"))
        ui->RadioButton19->setChecked(true);
    else
        ui->RadioButton20->setChecked(true);
}

bool TSetupForm::ValidateFields()
{
    const auto refuse = [this](const QString& message, QWidget* field) {
        ShowMessage(message);
        ui->PageControl1->setCurrentWidget(field == ui->PortEdit ? ui->TabSheet2 : ui->TabSheet1);
        field->setFocus();
        return false;
    };
    if (ui->RadioButton5->isChecked() && ui->Edit1->text().isEmpty())
        return refuse(QStringLiteral("Please enter a filename to Start Nolvane with.."), ui->Edit1);
    if (ui->RadioButton12->isChecked()) {
        // Only the head of the text is stored, and the start-up reads it back as the history
        // entry's number: it must be one the store's conversion takes, and a byte.
        const std::string text = ui->ComboBox1->Text().toStdString();
        const QString head = QString::fromStdString(BreakByteHead(text));
        std::int32_t value = 0;
        if (!TryStrToInt(head, value))
            return refuse(QStringLiteral("'%1' is not a valid integer value").arg(head), ui->ComboBox1);
        if (value < 0 || value > 255)
            return refuse(QString::fromStdString(BreakByteCheckMessage(TBreakByteCheck::OutOfRange, text)),
                          ui->ComboBox1);
    }
    std::int32_t port = 0;
    if (!TryStrToInt(ui->PortEdit->text(), port))
        return refuse(QStringLiteral("'%1' is not a valid integer value").arg(ui->PortEdit->text()), ui->PortEdit);
    return true;
}

QString TSetupForm::StartFileEntry() const
{
    const QString name = ui->Edit1->text();
    if (ui->RadioButton10->isChecked())
        return QStringLiteral("|5||0|||0||||") + name;
    if (ui->RadioButton11->isChecked())
        return QStringLiteral("|6||%1|||0||||").arg(ui->SpinEdit2->Value()) + name;
    if (ui->RadioButton12->isChecked())
        return QStringLiteral("|7||0|||") + QString::fromStdString(BreakByteHead(ui->ComboBox1->Text().toStdString())) +
               QStringLiteral("||||") + name;
    return QStringLiteral("|0||0|||0||||") + name;
}

void TSetupForm::WriteSettings()
{
    TRegIniFile ini(SettingsKey());
    ini.WriteInteger(kConfig, QStringLiteral("StartAs"), ui->RadioButton2->isChecked() ? 1 : 0);
    if (ui->RadioButton5->isChecked()) {
        ini.WriteInteger(kConfig, QStringLiteral("StartWith"), 2);
        ini.WriteString(kConfig, QStringLiteral("StartFile"), StartFileEntry());
    } else {
        ini.WriteInteger(kConfig, QStringLiteral("StartWith"),
                         ui->RadioButton4->isChecked() ? 1 : (ui->RadioButton6->isChecked() ? 3 : 0));
    }
    ini.WriteInteger(kConfig, QStringLiteral("IconType"), ui->RadioButton8->isChecked() ? 1 : 0);
    ini.WriteInteger(kConfig, QStringLiteral("FilesToRemember"), ui->SpinEdit1->Value());

    ViewFontName = ui->FontName->Text();
    ViewFontSize = ui->FontSize->Value();
    ini.WriteString(kConfig, QStringLiteral("ViewFontName"), ViewFontName);
    ini.WriteInteger(kConfig, QStringLiteral("ViewFontSize"), ViewFontSize);
    AllowMapi = ui->CheckBox15->isChecked();
    AllowInternet = ui->CheckBox16->isChecked();
    ini.WriteBool(kConfig, QStringLiteral("AllowMapi"), AllowMapi);
    ini.WriteBool(kConfig, QStringLiteral("AllowInternet"), AllowInternet);

    ini.WriteString(kEmail, QStringLiteral("SMTPServer"), ui->ServerEdit->text());
    ini.WriteInteger(kEmail, QStringLiteral("SMTPPort"), StrToInt(ui->PortEdit->text()));
    ini.WriteString(kEmail, QStringLiteral("SMTPUserAddress"), ui->UserAddressEdit->text());
    ini.WriteString(kEmail, QStringLiteral("DefaultRecip"), ui->DefaultRecip->text());
    ini.WriteString(kEmail, QStringLiteral("DefaultSubject"), ui->DefaultSubject->text());
    ini.WriteString(kEmail, QStringLiteral("Encoding"),
                    ui->RadioButton17->isChecked() ? QStringLiteral("UUEncode") : QStringLiteral("Mime"));
    ini.WriteString(kEmail, QStringLiteral("CharSet"),
                    ui->RadioButton19->isChecked() ? QStringLiteral("ASCII") : QStringLiteral("ISO"));
}

void TSetupForm::BitBtn1Click()
{
    if (!ValidateFields())
        return;
    WriteSettings();
    accept();
}

void TSetupForm::BitBtn2Click()
{
    reject();
}

void TSetupForm::BitBtn3Click()
{
    if (ExecModal(*openDialog1_) != QDialog::Accepted)
        return;
    const QStringList files = openDialog1_->selectedFiles();
    if (!files.isEmpty())
        ui->Edit1->setText(files.first());
}
