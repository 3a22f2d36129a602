// The view builders, one per view kind, the capture page's among them; the switch between the
// views a page has, the state read back from the visible view, the tool panels and status
// panels that follow the visible view, the view commands, the refresh, the record length and
// the break byte.
#include "MainForm.h"
#include "MainForm_Pages_p.h"

#include "ui_MainForm.h"

#include "Application.h"
#include "BreakByteText.h"
#include "DibToBitmap.h"
#include "ExtListView.h"
#include "ImageLoader.h"
#include "LzhLister.h"
#include "OvcFileViewer.h"
#include "OvcTextFileEditor.h"
#include "PageCache.h"
#include "PageControl.h"
#include "PictureControl.h"
#include "RichEdit.h"
#include "SearchPanels.h"
#include "Settings.h"
#include "SpinEdit.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "ZipFileReader.h"
#include "ZipMemberRows.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QSpinBox>

#include <stdexcept>

std::uint8_t* DecodedImage = nullptr;

using namespace pages;

namespace {

// Thousands grouped by ",", as the status panels have always shown them ("1,234,5").
QString GroupedNumber(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

// The number a break text stands for, or the conversion's error before anything changes.
int BreakByteOfText(const QString& text)
{
    const std::string utf8 = text.toStdString();
    int value = 0;
    const TBreakByteCheck check = CheckBreakByteText(utf8, value);
    if (check != TBreakByteCheck::Ok)
        throw EConvertError(QString::fromStdString(BreakByteCheckMessage(check, utf8)));
    return value;
}

TOvcFileViewer* AsViewer(QWidget* widget, bool hex)
{
    auto* viewer = qobject_cast<TOvcFileViewer*>(widget);
    return viewer && viewer->InHexMode() == hex ? viewer : nullptr;
}

bool ShowsFixedFont()
{
    return !ViewFontName.isEmpty();
}

QFont ViewFont()
{
    QFont font(ViewFontName);
    font.setPointSize(ViewFontSize > 0 ? ViewFontSize : 10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The application's RunGuarded, spelled out: the control layer's header brings a second
// function of that name into this file.
template <class TBody>
void RunHandler(TBody&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowUnknownException();
    }
}

// The one place a view control is told the kind it shows; the refresh reads it back.
void RecordViewKind(QWidget* view, std::uint16_t kind)
{
    view->setProperty(kViewKindProperty, int{kind});
}

// Every view fills the page's one grid cell and knows from birth the kind it was built for.
template <class TView>
TView* NewPageView(QWidget* page, const QString& objectName, std::uint16_t kind)
{
    auto* view = new TView(page);
    view->setObjectName(objectName);
    RecordViewKind(view, kind);
    if (auto* layout = qobject_cast<QGridLayout*>(page->layout()))
        layout->addWidget(view, 0, 0);
    return view;
}

// Showing a view on a page behind others brings that page to the front.
void ShowOnPage(TPageControl& pages, QWidget* page, QWidget* view)
{
    view->show();
    view->raise();
    if (pages.indexOf(page) >= 0 && pages.ActivePage() != page)
        pages.SetActivePage(page);
}

void SetUpTextView(TRichEdit& edit, std::uint16_t kind)
{
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (!ViewFontName.isEmpty())
        edit.SetViewFont(ViewFontName, ViewFontSize);
    edit.SetPlainTextMode(kind == vkPlainText);
    // A file dropped on the text opens in a page of its own, not as text inside this one.
    edit.setAcceptDrops(false);
    edit.viewport()->setAcceptDrops(false);
}

void BuildPictureView(TPageControl& pages, QWidget* page, const QString& file)
{
    auto* image = NewPageView<TImage>(page, QStringLiteral("Image"), vkPicture);
    image->SetCenter(true);
    QString error;
    if (!image->LoadFromFile(file, &error))
        throw std::runtime_error(error.toStdString());
    ShowOnPage(pages, page, image);
}

// Everything but the break byte and the opening: the byte must be set before the file opens.
void SetUpFileViewer(TOvcFileViewer& viewer, const QString& file, bool hex)
{
    viewer.SetBufferPageCount(16);
    viewer.SetFilterChars(true);
    viewer.SetScrollBars(TScrollStyle::ssBoth);
    viewer.SetShowBookmarks(false);
    if (ShowsFixedFont())
        viewer.SetFixedFont(ViewFont());
    viewer.SetFileName(file);
    viewer.SetInHexMode(hex);
}

// The listing's font keeps the view font's face and size but not its fixed-pitch hint.
void SetUpArchiveList(TExtlistView& list)
{
    list.SetAutoSort(true);
    if (!ViewFontName.isEmpty()) {
        QFont font(ViewFontName);
        font.setPointSize(ViewFontSize > 0 ? ViewFontSize : 10);
        list.setFont(font);
    }
    list.setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Comp size"), QStringLiteral("Orig size"),
                          QStringLiteral("Date-Time"), QStringLiteral("Path")});
    const int widths[] = {120, 70, 70, 90, 100};
    for (int i = 0; i < 5; ++i)
        list.setColumnWidth(i, widths[i]);
}

}  // namespace

void TMainForm::BuildPageView(bool reuse, std::uint16_t kind, QWidget* page, std::uint16_t recordLength,
                              std::uint16_t breakByte, bool force)
{
    if (!page)
        return;
    TPageControl* pages = ui->PageControl1;
    TSpinEdit* pageSpin = PageSpinEdit(page);
    QLabel* breakChar = PageStateLabel(page, kBreakCharHint);
    // A zero argument stands for the page's own value.
    const int length = recordLength != 0 ? recordLength : (pageSpin ? pageSpin->Value() : 80);
    const QString breakText =
        breakByte != 0 ? QString::number(breakByte) : (breakChar ? breakChar->text() : kInitialBreakText);
    // A break text that is no byte stops the switch before anything has changed.
    const int theByte = kind == vkBreakByte ? BreakByteOfText(breakText) : 0;

    bool match = false;
    if (reuse) {
        if (pages->ActivePageIndex() <= 0 || pages->PageCount() <= 1)
            return;
        match = ShowBuiltViews(kind, page, length, breakText);
    }
    // Panel 1 too: a caret position left from a text view would stand beside a hex view or an
    // archive's count as if it were theirs.
    ui->StatusBar1->SetPanelText(0, QString());
    ui->StatusBar1->SetPanelText(1, QString());
    if (match && !force)
        return;

    // The page's own file, never a status text written meanwhile.
    const QLabel* panel = PageStateLabel(page, kPanelHint);
    const QString file = panel ? panel->text() : QString();
    const QList<QWidget*> before = PageChildren(page);
    const QPointer<QWidget> guardedPage(page);
    try {
        switch (kind) {
        case vkRichText:
        case vkPlainText: BuildTextView(kind, page, file); break;
        case vkPicture: BuildPictureView(*pages, page, file); break;
        case vkDecodedImage: BuildDecodedImageView(page, file); break;
        case vkHex:
        case vkBreakByte: BuildFileViewerView(kind, page, file, breakText, theByte); break;
        case vkRecordLength: BuildRecordLengthView(page, file, length); break;
        case vkArchive: BuildArchiveView(page, file); break;
        default: break;
        }
    } catch (...) {
        // A view that failed to load counts as not shown, also on a page behind the active one,
        // where it would otherwise appear, empty, once its page is shown.
        for (QWidget* child : PageChildren(guardedPage)) {
            if (!before.contains(child))
                child->hide();
        }
        throw;
    }
}

bool TMainForm::ShowBuiltViews(std::uint16_t kind, QWidget* page, int length, const QString& breakText)
{
    bool match = false;
    // Every child is visited: the views of the other kinds must be hidden even after a match.
    for (QWidget* child : PageChildren(page)) {
        if (ShowBuiltViewIfKind(child, kind, length, breakText))
            match = true;
    }
    return match;
}

bool TMainForm::ShowBuiltViewIfKind(QWidget* child, std::uint16_t kind, int length, const QString& breakText)
{
    if (auto* edit = qobject_cast<TRichEdit*>(child)) {
        if (kind != vkRichText && kind != vkPlainText) {
            edit->hide();
            return false;
        }
        // The mode first: a rich edit still waiting for its file reads it when shown.
        edit->SetPlainTextMode(kind == vkPlainText);
        RecordViewKind(edit, kind);
        edit->show();
        return true;
    }
    if (qobject_cast<TImage*>(child)) {
        child->setVisible(kind == vkPicture || kind == vkDecodedImage);
        return kind == vkPicture || kind == vkDecodedImage;
    }
    if (AsViewer(child, true)) {
        child->setVisible(kind == vkHex);
        return kind == vkHex;
    }
    if (auto* editor = qobject_cast<TOvcTextFileEditor*>(child)) {
        if (kind != vkRecordLength) {
            editor->hide();
            ui->Panel12->hide();
            return false;
        }
        editor->show();
        ui->Panel12->show();
        ui->SpinEdit1->setValue(length);
        return true;
    }
    if (AsViewer(child, false)) {
        if (kind != vkBreakByte) {
            child->hide();
            ui->Panel13->hide();
            return false;
        }
        child->show();
        ui->Panel13->show();
        ui->ComboBox1->setEditText(breakText);
        return true;
    }
    if (qobject_cast<TExtlistView*>(child)) {
        child->setVisible(kind == vkArchive);
        return kind == vkArchive;
    }
    return false;
}

void TMainForm::BuildTextView(std::uint16_t kind, QWidget* page, const QString& file)
{
    TPageControl* pages = ui->PageControl1;
    auto* edit = NewPageView<TRichEdit>(page, QStringLiteral("RichEdit"), kind);
    SetUpTextView(*edit, kind);
    // A file read only when first shown may fail then: that view counts as not shown either.
    connect(edit, &TRichEdit::LoadFailed, this, [edit](const QString& message) {
        edit->hide();
        ShowMessage(message);
    });
    if (deferRichTextLoad_) {
        // The view that follows at once hides this one; the file is read when first shown.
        edit->SetPendingFile(file);
        edit->hide();
        if (pages->indexOf(page) >= 0)
            pages->SetActivePage(page);
    } else {
        // A large file loads while the event loop runs: the page or the edit may go away meanwhile
        // (nothing more to do then), or the load may be given up for one started later or because
        // the view was hidden (the edit then reads the file when next shown).
        const QPointer<TRichEdit> alive(edit);
        // A large text is shown as soon as its first screen is in, the rest coming in below it.
        const QPointer<QWidget> shownPage(page);
        const QMetaObject::Connection early = connect(edit, &TRichEdit::FirstScreenReady, this, [=] {
            if (shownPage)
                ShowOnPage(*pages, shownPage, edit);
        });
        QString error;
        const bool loaded = edit->LoadFromFile(file, &error);
        if (!alive)
            return;
        disconnect(early);
        if (!loaded && !error.isEmpty())
            throw std::runtime_error(error.toStdString());
        if (loaded)
            ShowOnPage(*pages, page, edit);
    }
    connect(edit, &TRichEdit::SelectionChange, this,
            [this](TRichEdit* sender) { RunHandler([&] { RichEditSelectionChange(sender); }); });
    RichEditSelectionChange(edit);
}

void TMainForm::BuildDecodedImageView(QWidget* page, const QString& file)
{
    const QPixmap bitmap = LoadImageBitmap(file);
    if (bitmap.isNull())
        return;
    auto* image = NewPageView<TImage>(page, QStringLiteral("Image"), vkDecodedImage);
    image->SetCenter(true);
    image->SetBitmap(bitmap.toImage());
    ShowOnPage(*ui->PageControl1, page, image);
}

void TMainForm::BuildFileViewerView(std::uint16_t kind, QWidget* page, const QString& file, const QString& breakText,
                                    int theByte)
{
    TPageControl* pages = ui->PageControl1;
    auto* viewer = NewPageView<TOvcFileViewer>(
        page, kind == vkHex ? QStringLiteral("HexViewer") : QStringLiteral("BreakViewer"), kind);
    SetUpFileViewer(*viewer, file, kind == vkHex);
    if (kind == vkBreakByte) {
        ui->ComboBox1->setEditText(breakText);
        ui->Panel13->show();
        viewer->SetTheByte(static_cast<std::uint8_t>(theByte));
    }
    viewer->SetIsOpen(true);
    ShowOnPage(*pages, page, viewer);
    NoteCutFile(page, file);
    if (kind == vkBreakByte) {
        for (QWidget* child : PageChildren(pages->ActivePage())) {
            auto* label = qobject_cast<QLabel*>(child);
            if (label && label->property(kHintProperty).toString() == kBreakCharHint)
                label->setText(breakText);
        }
    }
}

void TMainForm::NoteCutFile(QWidget* page, const QString& file)
{
    static const char kCutNoted[] = "CutNoted";
    const qint64 size = QFileInfo(file).size();
    if (size <= kViewerMaxFileSize || page->property(kCutNoted).toBool())
        return;
    page->setProperty(kCutNoted, true);
    ui->StatusBar1->showMessage(QStringLiteral("This view shows the first %1 bytes of the file's %2 bytes.")
                                    .arg(GroupedNumber(kViewerMaxFileSize), GroupedNumber(size)),
                                kCutNoticeMilliseconds);
}

void TMainForm::BuildRecordLengthView(QWidget* page, const QString& file, int length)
{
    TPageControl* pages = ui->PageControl1;
    auto* editor = NewPageView<TOvcTextFileEditor>(page, QStringLiteral("TextFileEditor"), vkRecordLength);
    editor->setEnabled(true);
    if (ShowsFixedFont())
        editor->SetFixedFont(ViewFont());
    editor->SetFileName(file);
    QString error;
    if (!editor->SetIsOpen(true, &error))
        throw std::runtime_error(error.toStdString());
    editor->SetWordWrap(true);
    editor->SetWantEnter(false);
    ui->Panel12->show();
    ui->SpinEdit1->setValue(length);
    editor->SetWrapColumn(ui->SpinEdit1->value());
    ShowOnPage(*pages, page, editor);
    for (QWidget* child : PageChildren(pages->ActivePage())) {
        if (auto* spin = qobject_cast<TSpinEdit*>(child))
            spin->SetValue(length);
    }
}

void TMainForm::BuildArchiveView(QWidget* page, const QString& file)
{
    TPageControl* pages = ui->PageControl1;
    auto* list = NewPageView<TExtlistView>(page, QStringLiteral("ArchiveList"), vkArchive);
    list->hide();
    SetUpArchiveList(*list);
    const QString ext = UpperExtension(file);
    if (ext == QLatin1String(".ZIP")) {
        const QPointer<QWidget> guardedPage(page);
        const QPointer<TExtlistView> guardedList(list);
        if (!ListZipArchive(file, *list, guardedPage))
            return;
        // The pump may have closed the page, and the list with it.
        if (!guardedPage || !guardedList || pages->indexOf(page) < 0)
            return;
        // Or the user switched the page to another view meanwhile: that one stays shown, and
        // the list, built, waits for a switch back to it.
        for (QWidget* child : PageChildren(page)) {
            if (child != list && child->property(kViewKindProperty).isValid() && IsShown(child))
                return;
        }
    } else if (ext == QLatin1String(".LZH")) {
        QString error;
        if (!ListLzhArchive(0, file, list, QStringLiteral("*.*"), &error))
            throw std::runtime_error(error.toStdString());
    }
    ShowOnPage(*pages, page, list);
    ui->StatusBar1->SetPanelText(0, QStringLiteral("%1 entries").arg(list->RowCount()));
}

void TMainForm::BuildCaptureView(QWidget* page)
{
    auto* image = NewPageView<TImage>(page, QStringLiteral("Image"), vkCapture);
    image->SetCenter(true);
    // The whole capture is seen, drawn stretched into the page, while the page keeps the
    // captured pixels, so that copy, print and save give the capture itself, not a copy
    // shrunk to the page's size.
    image->SetStretch(true);
    image->show();
    ui->PageControl1->SetActivePage(page);
    image->SetBitmap(QApplication::clipboard()->image());
}

bool TMainForm::ListZipArchive(const QString& fileName, TExtlistView& list, const QPointer<QWidget>& page)
{
    const QPointer<TExtlistView> target(&list);
    const std::string path = QFile::encodeName(fileName).toStdString();
    // The caption and the first four sub-items; the copy shares the store's texts.
    const auto copyRows = [&](const TExtlistView& store) {
        if (!target || !page)
            return;
        for (int row = 0; row < store.RowCount(); ++row)
            target->AddRowOf(store, row, 4);
    };
    int rows = 0;
    if (!zipListing_) {
        // Each entry pumps messages (ZipFileReader1ReadFile), and so do the reader's diskette
        // prompts; a listing started meanwhile takes the other branch and leaves this one's
        // reader and rows alone. The page may go away meanwhile: copyRows and the caller check.
        zipListing_ = true;
        try {
            ListView3().clear();
            zipFileReader1_->SetFileName(path);
        } catch (...) {
            zipListing_ = false;
            throw;
        }
        zipListing_ = false;
        rows = ListView3().RowCount();
        copyRows(ListView3());
    } else {
        TZipFileReader reader;
        TExtlistView store;
        reader.OnReadFile = [&store](const ZipFile& entry) {
            AddZipMemberRow(store, entry, TZipRowTarget::ArchivePage);
        };
        reader.OnDiskPrompt = [this](const TZipDiskPrompt& prompt) { return ZipDiskPromptByMessageBox(this, prompt); };
        reader.SetFileName(path);
        rows = store.RowCount();
        copyRows(store);
    }
    return rows > 0;
}

// Once an entry, whether it made a row or not (a folder makes none), the window gets to run
// what is pending, so that a large archive does not freeze it while it is read.
void TMainForm::ZipFileReader1ReadFile(const ZipFile& entry)
{
    AddZipMemberRow(ListView3(), entry, TZipRowTarget::ArchivePage);
    QApplication::processEvents();
}

TMainForm::TPageState TMainForm::GetPageState(QWidget* page) const
{
    if (pageStateStep_)
        return page ? pageStateStep_(page) : TPageState{};
    TPageState state;
    // Only a file page has a state; the search page has none.
    if (!page || !PageStateLabel(page, kPanelHint))
        return state;
    state.fileName = QStringLiteral(" ");
    state.kind = vkNone;
    const TSpinEdit* pageSpin = PageSpinEdit(page);
    const QLabel* breakChar = PageStateLabel(page, kBreakCharHint);
    for (QWidget* child : PageChildren(page)) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label && label->property(kHintProperty).toString() == kPanelHint) {
            if (label->text() != kCaptureFileName)
                state.fileName = label->text();
            continue;
        }
        if (!IsShown(child))
            continue;
        if (qobject_cast<TRichEdit*>(child)) {
            state.kind = vkPlainText;
        } else if (qobject_cast<TImage*>(child)) {
            state.kind = vkPicture;
        } else if (qobject_cast<TOvcTextFileEditor*>(child)) {
            state.kind = vkRecordLength;
            state.recordLength = static_cast<std::uint16_t>(pageSpin ? pageSpin->Value() : 0);
        } else if (AsViewer(child, true)) {
            state.kind = vkHex;
        } else if (AsViewer(child, false)) {
            state.kind = vkBreakByte;
            // The break list checks every text before it reaches the page, so this reads.
            int value = 0;
            if (breakChar && CheckBreakByteText(breakChar->text().toStdString(), value) == TBreakByteCheck::Ok)
                state.breakByte = static_cast<std::uint16_t>(value);
        } else if (qobject_cast<TExtlistView*>(child)) {
            state.kind = vkArchive;
        }
    }
    return state;
}

void TMainForm::SetViewMenuChecks(bool defaultView, bool hex, bool recordLength, bool breakByte)
{
    viewMenuChecks_ = {defaultView, hex, recordLength, breakByte};
    ui->DefaultView1->setChecked(defaultView);
    ui->HexView1->setChecked(hex);
    ui->ViewbyRecordLength1->setChecked(recordLength);
    ui->ViewbyBreakCharacter1->setChecked(breakByte);
}

void TMainForm::KeepViewMenuChecks()
{
    // The actions are checkable, so the trigger itself has already flipped one check mark.
    const auto [defaultView, hex, recordLength, breakByte] = viewMenuChecks_;
    SetViewMenuChecks(defaultView, hex, recordLength, breakByte);
}

QPixmap TMainForm::LoadImageBitmap(const QString& fileName)
{
    TPackedDib dib = LoadImageDib(QFile::encodeName(fileName).constData(), 1);
    if (!dib) {
        ShowMessage(QStringLiteral("Unable to load the image: ") + fileName);
        return QPixmap();
    }
    FreeImageDib(DecodedImage);
    DecodedImage = dib;
    QPixmap bitmap = DibToBitmap(dib);
    if (bitmap.isNull()) {
        // Nothing shows this block: keep no image rather than hold it for the rest of the run.
        FreeImageDib(DecodedImage);
        DecodedImage = nullptr;
        ShowMessage(QStringLiteral("Unable to create Bitmap from image: ") + fileName);
    }
    return bitmap;
}

void TMainForm::PageControl1Change()
{
    TStatusBar* status = ui->StatusBar1;
    // A note about the page left behind does not stand over another page's panels.
    status->clearMessage();
    for (int i = 0; i < 3; ++i)
        status->SetPanelText(i, QString());
    ui->Panel12->hide();
    ui->Panel13->hide();
    TPageControl* pages = ui->PageControl1;
    QWidget* page = pages->ActivePage();
    if (!page)
        return;
    if (pages->ActivePageIndex() == 0) {
        // Whatever road led back here (a tab click, closing pages), the search page shows the
        // status of its visible tab.
        if (searchPanels_)
            searchPanels_->PageControl2Change();
        return;
    }
    const TSpinEdit* pageSpin = PageSpinEdit(page);
    const int length = pageSpin ? pageSpin->Value() : 80;
    const QLabel* breakChar = PageStateLabel(page, kBreakCharHint);
    const QString breakText = breakChar ? breakChar->text() : kInitialBreakText;
    if (const QLabel* panel = PageStateLabel(page, kPanelHint))
        status->SetPanelText(2, panel->text());
    for (QWidget* child : PageChildren(page)) {
        if (!IsShown(child))
            continue;
        if (qobject_cast<TOvcTextFileEditor*>(child)) {
            ui->Panel12->show();
            ui->SpinEdit1->setValue(length);
        } else if (AsViewer(child, false)) {
            ui->Panel13->show();
            ui->ComboBox1->setEditText(breakText);
        }
    }
}

void TMainForm::RichEditSelectionChange(TRichEdit* sender)
{
    if (!sender)
        return;
    const int start = sender->SelStart();
    const int line = sender->LineFromChar(start);
    const int column = start - sender->LineIndex(line);
    ui->StatusBar1->SetPanelText(0, GroupedNumber(line + 1) + QLatin1Char(',') + GroupedNumber(column + 1));
    ui->StatusBar1->SetPanelText(1, GroupedNumber(start));
}

namespace {

// The view commands, the refresh included, act on a file page, never on a capture.
bool FilePageActive(const TMainForm& form, const TPageControl& pages)
{
    return pages.ActivePageIndex() > 0 && form.PageFileName(pages.ActivePageIndex()) != kCaptureFileName;
}

}  // namespace

void TMainForm::DefaultView1Click()
{
    if (!FilePageActive(*this, *ui->PageControl1)) {
        KeepViewMenuChecks();
        return;
    }
    SetViewMenuChecks(true, false, false, false);
    BuildPageView(true, ViewKindForFile(UpperExtension(PageFileName(ui->PageControl1->ActivePageIndex()))),
                  ui->PageControl1->ActivePage(), 0, 0, false);
}

void TMainForm::HexView1Click()
{
    if (!FilePageActive(*this, *ui->PageControl1)) {
        KeepViewMenuChecks();
        return;
    }
    SetViewMenuChecks(false, true, false, false);
    BuildPageView(true, vkHex, ui->PageControl1->ActivePage(), 0, 0, false);
}

void TMainForm::ViewbyRecordLength1Click()
{
    if (!FilePageActive(*this, *ui->PageControl1)) {
        KeepViewMenuChecks();
        return;
    }
    SetViewMenuChecks(false, false, true, false);
    BuildPageView(true, vkRecordLength, ui->PageControl1->ActivePage(), 0, 0, false);
}

void TMainForm::ViewbyBreakCharacter1Click()
{
    if (!FilePageActive(*this, *ui->PageControl1)) {
        KeepViewMenuChecks();
        return;
    }
    SetViewMenuChecks(false, false, false, true);
    BuildPageView(true, vkBreakByte, ui->PageControl1->ActivePage(), 0, 0, false);
}

void TMainForm::SpeedButton11Click()
{
    TPageControl* pages = ui->PageControl1;
    if (!FilePageActive(*this, *pages))
        return;
    QWidget* page = pages->ActivePage();
    TPageState state = GetPageState(page);
    // The page state names any rich edit 1 and any image 2; the refresh keeps what the page
    // shows: formatted rich text stays formatted, a decoded image stays decoded.
    if (state.kind == vkPlainText || state.kind == vkPicture) {
        for (QWidget* child : PageChildren(page)) {
            const bool text = qobject_cast<TRichEdit*>(child) != nullptr;
            const bool image = qobject_cast<TImage*>(child) != nullptr;
            if (IsShown(child) && ((state.kind == vkPlainText && text) || (state.kind == vkPicture && image)))
                state.kind = static_cast<std::uint16_t>(child->property(kViewKindProperty).toInt());
        }
    }
    BuildPageView(true, state.kind, page, state.recordLength, state.breakByte, true);
}

void TMainForm::SpinEdit1Change()
{
    const int value = ui->SpinEdit1->value();
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (auto* editor = qobject_cast<TOvcTextFileEditor*>(child))
            editor->SetWrapColumn(value);
        else if (auto* spin = qobject_cast<TSpinEdit*>(child))
            spin->SetValue(value);
    }
}

void TMainForm::ComboBox1Change()
{
    const QString text = ui->ComboBox1->currentText();
    // Checked first: a text that is no byte changes neither the viewers nor the page.
    const int value = BreakByteOfText(text);
    const QString head = QString::fromStdString(BreakByteHead(text.toStdString()));
    for (QWidget* child : PageChildren(ui->PageControl1->ActivePage())) {
        if (auto* viewer = AsViewer(child, false)) {
            viewer->SetTheByte(static_cast<std::uint8_t>(value));
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            if (label->property(kHintProperty).toString() == kBreakCharHint)
                label->setText(head);
        }
    }
}
