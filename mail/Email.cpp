/*
 * Sends mail through a Simple MAPI library loaded at run time. The library handle, the loaded flag
 * and the table of entry points are shared by the whole module, and LoadMAPI and UnloadMAPI change
 * them together. InitEmailUnit has to run before a TEmail can send, since CheckMAPI throws while
 * nothing is loaded. SendMail then logs on if needed, resolves the recipients, checks the
 * attachments and makes one call with a message whose texts are kept alive by TMessageTexts. A
 * session that was open beforehand stays open; one opened for the send is closed again.
 */
#include "Email.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxEntries = 100000;
// Every position bit set: the attachment has no place in the text.
constexpr ULONG kNoPosition = 0xFFFFFFFFu;

// Every pointer defaults to null, so assigning a fresh value clears the whole table.
struct TMapiEntryPoints {
    TMAPIFindNext FindNext = nullptr;
    TMAPILogoff Logoff = nullptr;
    TMAPILogon Logon = nullptr;
    TMAPISendMail SendMail = nullptr;
    TMAPIReadMail ReadMail = nullptr;
    TMAPIDeleteMail DeleteMail = nullptr;
    TMAPIResolveName ResolveName = nullptr;
    TMAPIFreeBuffer FreeBuffer = nullptr;
    TMAPIAddress Address = nullptr;
};

// The pointers in mapi lead into this library, so it must stay loaded as long as they are in use.
// mapiLoaded is true only when all of them were found.
std::unique_ptr<QLibrary> mapiLibrary;
bool mapiLoaded = false;
TMapiEntryPoints mapi;

void ClearMAPIEntryPoints()
{
    mapi = TMapiEntryPoints{};
}

void MAPIExitProc()
{
    UnloadMAPI();
}

// A name that is not found leaves null in entry. The caller joins these calls with &&, so the
// search stops at the first one missing.
template <class TEntry>
bool Resolve(QLibrary& library, const char* name, TEntry& entry)
{
    entry = reinterpret_cast<TEntry>(library.resolve(name));
    return entry != nullptr;
}

// The program's folder, then the loader's search path; a path given by a test alone.
QStringList LibraryCandidates(const QString& libraryPath)
{
    if (!libraryPath.isEmpty())
        return {libraryPath};
    QStringList candidates;
    // The application's folder can only be asked for once an application object exists; before
    // that, only the bare name is tried.
    if (QCoreApplication::instance() != nullptr)
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kMapiLibraryFileName));
    candidates << QLatin1String(kMapiLibraryFileName);
    return candidates;
}

}  // namespace

// Moves on by two units for a complete surrogate pair and by one for anything else, a lone
// surrogate included. For a letter, a pair and a letter with count 2, end goes 0, 1, 3, and three
// units are kept. A count of zero or less gives an empty text. The limit is on characters, so 255
// of them can take up to 1020 bytes in UTF-8.
QString CutToCharacters(const QString& text, int count)
{
    int end = 0;
    for (int characters = 0; end < text.size() && characters < count; ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

// May be called repeatedly: the exit routine is registered once, on the first call that finds an
// application object. Qt runs it while that object is being destroyed.
QString InitEmailUnit(const QString& libraryPath)
{
    static bool exitProcRegistered = false;
    if (!exitProcRegistered && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(MAPIExitProc);
        exitProcRegistered = true;
    }
    UnloadMAPI();
    return LoadMAPI(libraryPath);
}

// An empty result means either success or no library at all; IsMAPIAvailable tells them apart. The
// first candidate that loads is final: if it lacks an entry point, the next one is not tried.
QString LoadMAPI(const QString& libraryPath)
{
    UnloadMAPI();
    std::unique_ptr<QLibrary> library;
    for (const QString& candidate : LibraryCandidates(libraryPath)) {
        library = std::make_unique<QLibrary>(candidate);
        if (library->load())
            break;
        library.reset();
    }
    if (!library)
        return QString();  // no library: MAPI is unavailable, as on a system without a mail client

    // Filled apart from the shared table, which is written only once all nine are known to be
    // there.
    TMapiEntryPoints found;
    const bool complete =
        Resolve(*library, "MAPIFindNext", found.FindNext) && Resolve(*library, "MAPILogoff", found.Logoff) &&
        Resolve(*library, "MAPILogon", found.Logon) && Resolve(*library, "MAPISendMail", found.SendMail) &&
        Resolve(*library, "MAPIReadMail", found.ReadMail) && Resolve(*library, "MAPIDeleteMail", found.DeleteMail) &&
        Resolve(*library, "MAPIResolveName", found.ResolveName) &&
        Resolve(*library, "MAPIFreeBuffer", found.FreeBuffer) && Resolve(*library, "MAPIAddress", found.Address);
    if (!complete) {
        // Never half loaded: without all nine the library goes again.
        library->unload();
        return QString::fromLatin1(EMAPIdllerror().what());
    }
    mapiLibrary = std::move(library);
    mapi = found;
    mapiLoaded = true;
    return QString();
}

bool IsMAPIAvailable()
{
    return mapiLoaded;
}

// Can be called at any time, also with nothing loaded. Sessions still open are not logged off
// here.
void UnloadMAPI()
{
    if (mapiLoaded && mapiLibrary)
        mapiLibrary->unload();
    mapiLibrary.reset();
    mapiLoaded = false;
    ClearMAPIEntryPoints();
}

// The NUL-terminated copies handed to MAPI, owned here until the send is over. A deque never
// moves what it holds, so the pointers stay valid while more are added.
class TEmail::TMessageTexts {
public:
    // The stored QByteArray at first shares its data with the argument. Calling the non-const
    // data() detaches it, so the pointer leads to bytes owned by the deque alone.
    char* Copy(const QByteArray& text)
    {
        texts_.push_back(text);
        return texts_.back().data();
    }

private:
    std::deque<QByteArray> texts_;
};

TEmail::TEmail(QObject* owner) : QObject(owner) {}

TEmail::~TEmail()
{
    // Logoff throws when the library is gone, and an exception leaving a destructor would end the
    // program, so availability is checked first.
    if (Session != 0 && IsMAPIAvailable())
        Logoff();
}

void TEmail::CheckMAPI() const
{
    if (!IsMAPIAvailable())
        throw EMAPIunavailable();
}

// Returns 0 at once when a session is already open, so callers need not check. Otherwise the
// result is the code of the last attempt, and Session is non-zero only after a success.
int TEmail::Logon()
{
    CheckMAPI();
    if (Session != 0)
        return 0;
    if (UseDefProfile) {
        const QString profiles = QStringLiteral("Software\\Microsoft\\Windows Messaging Subsystem\\Profiles");
        // With the key present, Profile is overwritten even when the value is missing; it is then
        // empty. Without the key, the caller's Profile stands.
        if (RegKeyExists(TRegRoot::CurrentUser, profiles))
            Profile = CutToCharacters(
                RegReadValue(TRegRoot::CurrentUser, profiles, QStringLiteral("DefaultProfile")).value_or(QString()),
                kShortStringLength);
    }
    // Named copies, because the call takes plain char pointers that must stay valid until it
    // returns.
    QByteArray profile = CutToCharacters(Profile, kShortStringLength).toUtf8();
    QByteArray password = CutToCharacters(Password, kShortStringLength).toUtf8();
    ULONG code = mapi.Logon(0, profile.data(), password.data(), 0, 0, &Session);
    if (code != SUCCESS_SUCCESS) {
        // Let the mail client ask for its log-on.
        Session = 0;
        code = mapi.Logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &Session);
    }
    if (code != SUCCESS_SUCCESS)
        Session = 0;
    return static_cast<int>(code);
}

// The session is forgotten even when the call fails, so it is never logged off twice.
int TEmail::Logoff()
{
    CheckMAPI();
    if (Session == 0)
        return 0;
    const ULONG code = mapi.Logoff(Session, 0, 0, 0);
    Session = 0;
    return static_cast<int>(code);
}

QString TEmail::FileIfExists(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).isFile() ? name : QString();
}

// Adds one descriptor at count for each entry that resolves, so descs needs room for all three
// lists together. Entries that fail are skipped and the rest still tried; the result is the last
// failing code. An entry may be replaced in the caller's list by the display name found for it.
ULONG TEmail::ResolveRecipients(QStringList& list, ULONG recipClass, MapiRecipDesc* descs, ULONG& count,
                                TMessageTexts& texts)
{
    ULONG result = SUCCESS_SUCCESS;
    for (QString& entry : list) {
        if (entry.isEmpty())
            continue;
        QByteArray name = entry.toUtf8();
        MapiRecipDesc* recip = nullptr;
        ULONG code = mapi.ResolveName(Session, 0, name.data(), 0, 0, &recip);
        // No single match was found, so the user is asked to choose. Whatever the first call
        // returned is freed before the pointer is used again.
        if (code == MAPI_E_AMBIGUOUS_RECIPIENT || code == MAPI_E_UNKNOWN_RECIPIENT) {
            if (recip != nullptr)
                mapi.FreeBuffer(recip);
            recip = nullptr;
            code = mapi.ResolveName(Session, 0, name.data(), MAPI_DIALOG, 0, &recip);
        }
        // The code below reads through recip, so success without a recipient has to count as a
        // failure.
        if (code == SUCCESS_SUCCESS && recip == nullptr)
            code = MAPI_E_UNKNOWN_RECIPIENT;
        if (code != SUCCESS_SUCCESS) {
            if (recip != nullptr)
                mapi.FreeBuffer(recip);
            result = code;
            continue;
        }
        // The name lies inside the buffer that is freed next, so it is copied out first.
        const QString display = recip->lpszName != nullptr ? QString::fromUtf8(recip->lpszName) : QString();
        mapi.FreeBuffer(recip);
        MapiRecipDesc& desc = descs[count];
        desc.ulRecipClass = recipClass;
        // Applies only when the entry has both brackets and the resolved name has neither: "[abc]"
        // is then sent as "abc".
        const bool bracketed = entry.contains(QLatin1Char('[')) && entry.contains(QLatin1Char(']'));
        if (bracketed && !display.contains(QLatin1Char('[')) && !display.contains(QLatin1Char(']'))) {
            // "[address]": sent as the bare address, as name and as address.
            QString bare = entry;
            bare.remove(bare.indexOf(QLatin1Char(']')), 1);
            bare.remove(bare.indexOf(QLatin1Char('[')), 1);
            desc.lpszName = texts.Copy(bare.toUtf8());
            desc.lpszAddress = texts.Copy(bare.toUtf8());
        } else {
            // The client resolves the display name again when it sends.
            entry = display;
            desc.lpszName = texts.Copy(display.toUtf8());
        }
        ++count;
    }
    return result;
}

// Returns a code for each refusal but throws if the library is not loaded. The limits are checked
// before the arrays are allocated, and the arrays get their full size at once, so pointers into
// them hold until the call.
int TEmail::SendMail()
{
    CheckMAPI();
    const qsizetype recipients = Recipient.size() + CC.size() + Bcc.size();
    if (recipients > kMaxEntries)
        return static_cast<int>(MAPI_E_TOO_MANY_RECIPIENTS);
    if (Attachment.size() > kMaxEntries)
        return static_cast<int>(MAPI_E_TOO_MANY_FILES);
    std::vector<MapiRecipDesc> recipDescs(static_cast<std::size_t>(recipients), MapiRecipDesc{});
    std::vector<MapiFileDesc> fileDescs(static_cast<std::size_t>(Attachment.size()), MapiFileDesc{});
    TMessageTexts texts;

    // Has to be noted before Logon, which sets Session and would hide who opened it.
    const bool hadSession = Session != 0;
    if (Logon() != 0)
        return static_cast<int>(MAPI_E_LOGIN_FAILURE);
    // A session opened for this send is closed again however the send ends.
    struct TLogoffGuard {
        TEmail& email;
        bool keep;
        ~TLogoffGuard()
        {
            // Logoff would throw from this destructor if the library had gone. Its code is
            // dropped; the value SendMail returns is already fixed by then.
            if (!keep && IsMAPIAvailable())
                email.Logoff();
        }
    } logoffGuard{*this, hadSession};

    MapiMessage message{};
    message.lpszSubject = texts.Copy(CutToCharacters(Subject, kShortStringLength).toUtf8());
    // LongText wins over Text and is sent at full length, while Text is cut to 255 characters.
    if (LongText != nullptr)
        message.lpszNoteText = texts.Copy(QByteArray(LongText));
    else if (!Text.isEmpty())
        message.lpszNoteText = texts.Copy(CutToCharacters(Text, kShortStringLength).toUtf8());

    // The dialog is the fallback for when no recipient could be resolved. A single resolved one is
    // enough to send without it.
    FLAGS sendFlags = MAPI_DIALOG;
    ULONG resolved = 0;
    ResolveRecipients(Recipient, MAPI_TO, recipDescs.data(), resolved, texts);
    ResolveRecipients(CC, MAPI_CC, recipDescs.data(), resolved, texts);
    ResolveRecipients(Bcc, MAPI_BCC, recipDescs.data(), resolved, texts);
    if (resolved > 0) {
        message.nRecipCount = resolved;
        message.lpRecips = recipDescs.data();
        sendFlags = 0;
    }

    // File names keep their full length: a longer path is still the file the user listed.
    for (qsizetype i = 0; i < Attachment.size(); ++i) {
        // One missing file, or a folder in its place, stops the whole send before anything is
        // handed over.
        const QString path = FileIfExists(Attachment.at(i));
        if (path.isEmpty())
            return static_cast<int>(MAPI_E_ATTACHMENT_NOT_FOUND);
        MapiFileDesc& file = fileDescs[static_cast<std::size_t>(i)];
        file.nPosition = kNoPosition;
        // Encoded the way Qt names files on this system, since the library gets a path and not
        // display text.
        file.lpszPathName = texts.Copy(QFile::encodeName(path));
    }
    message.nFileCount = static_cast<ULONG>(fileDescs.size());
    message.lpFiles = fileDescs.empty() ? nullptr : fileDescs.data();

    if (Acknowledge)
        message.flFlags |= MAPI_RECEIPT_REQUESTED;
    return static_cast<int>(mapi.SendMail(Session, 0, &message, sendFlags, 0));
}
