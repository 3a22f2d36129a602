// The Simple MAPI stand-in: there is no message store and no address book on Linux, so a log-on
// always gives one session, a name resolves only when it is one bare address, and a message
// goes to the desktop's mail client through xdg-email, which opens it for the user to send.
// xdg-email gets an argument list, never a shell command line: the recipients come last and
// are bare addresses, so none of them can be read as an option.
#include "SimpleMapi.h"

#include "SimpleMapiAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <set>
#include <type_traits>

#define ORBELANE_MAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// xdg-email ends once it has handed the message over; a client that keeps it waiting longer
// is taken as a failure rather than hanging the program.
constexpr int kXdgEmailWaitMs = 60000;
// xdg-email's exit status for a file it cannot find.
constexpr int kXdgEmailFileMissing = 2;

// There is nothing to log on to, so every log-on gives the same one session.
constexpr LHANDLE kSession = 1;
// The blocks MAPIResolveName handed out and MAPIFreeBuffer has not taken back yet.
std::set<void*> liveBuffers;

QString FromUtf8(const char* text)
{
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The address a recipient entry names: its address, or its name when it has none.
std::optional<std::string> RecipientAddress(const MapiRecipDesc& recip)
{
    const char* text = recip.lpszAddress != nullptr && *recip.lpszAddress != '\0' ? recip.lpszAddress : recip.lpszName;
    if (text == nullptr)
        return std::nullopt;
    return SimpleMapiBareAddress(text);
}

ULONG RunXdgEmail(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral("xdg-email"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted())
        return MAPI_E_FAILURE;
    if (!process.waitForFinished(kXdgEmailWaitMs)) {
        process.kill();
        process.waitForFinished();
        return MAPI_E_FAILURE;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return MAPI_E_FAILURE;
    if (process.exitCode() == 0)
        return SUCCESS_SUCCESS;
    return process.exitCode() == kXdgEmailFileMissing ? MAPI_E_ATTACHMENT_NOT_FOUND : MAPI_E_FAILURE;
}

}  // namespace

ORBELANE_MAPI_EXPORT ULONG MAPILogon(ULONG, char*, char*, FLAGS, ULONG, LHANDLE* lplhSession)
{
    // Profile and password mean nothing here; they are not looked at.
    if (lplhSession == nullptr)
        return MAPI_E_FAILURE;
    *lplhSession = kSession;
    return SUCCESS_SUCCESS;
}

ORBELANE_MAPI_EXPORT ULONG MAPILogoff(LHANDLE, ULONG, FLAGS, ULONG)
{
    return SUCCESS_SUCCESS;
}

ORBELANE_MAPI_EXPORT ULONG MAPIResolveName(LHANDLE, ULONG, char* lpszName, FLAGS, ULONG, MapiRecipDesc** lppRecip)
{
    if (lppRecip == nullptr)
        return MAPI_E_FAILURE;
    *lppRecip = nullptr;
    if (lpszName == nullptr)
        return MAPI_E_UNKNOWN_RECIPIENT;
    const std::optional<std::string> address = SimpleMapiBareAddress(lpszName);
    if (!address)
        return MAPI_E_UNKNOWN_RECIPIENT;
    // One block: the entry, then the address twice, as name and as address.
    const std::size_t textSize = address->size() + 1;
    auto* block = static_cast<char*>(std::calloc(1, sizeof(MapiRecipDesc) + 2 * textSize));
    if (block == nullptr)
        return MAPI_E_INSUFFICIENT_MEMORY;
    auto* recip = reinterpret_cast<MapiRecipDesc*>(block);
    char* name = block + sizeof(MapiRecipDesc);
    char* addr = name + textSize;
    std::memcpy(name, address->c_str(), textSize);
    std::memcpy(addr, address->c_str(), textSize);
    recip->ulRecipClass = MAPI_TO;
    recip->lpszName = name;
    recip->lpszAddress = addr;
    liveBuffers.insert(block);
    *lppRecip = recip;
    return SUCCESS_SUCCESS;
}

ORBELANE_MAPI_EXPORT ULONG MAPIFreeBuffer(void* pv)
{
    // Only what MAPIResolveName gave out is ours to free.
    if (pv == nullptr || liveBuffers.erase(pv) == 0)
        return MAPI_E_FAILURE;
    std::free(pv);
    return SUCCESS_SUCCESS;
}

ORBELANE_MAPI_EXPORT ULONG MAPISendMail(LHANDLE, ULONG, MapiMessage* lpMessage, FLAGS, ULONG)
{
    if (lpMessage == nullptr)
        return MAPI_E_INVALID_MESSAGE;
    const MapiMessage& message = *lpMessage;
    if ((message.nRecipCount > 0 && message.lpRecips == nullptr) ||
        (message.nFileCount > 0 && message.lpFiles == nullptr))
        return MAPI_E_INVALID_MESSAGE;

    QStringList copies;
    QStringList recipients;
    for (ULONG i = 0; i < message.nRecipCount; ++i) {
        const MapiRecipDesc& recip = message.lpRecips[i];
        if (recip.ulRecipClass == MAPI_ORIG)
            continue;
        if (recip.ulRecipClass > MAPI_BCC)
            return MAPI_E_BAD_RECIPTYPE;
        const std::optional<std::string> address = RecipientAddress(recip);
        if (!address)
            return MAPI_E_UNKNOWN_RECIPIENT;
        const QString text = QString::fromStdString(*address);
        if (recip.ulRecipClass == MAPI_TO)
            recipients << text;
        else
            copies << (recip.ulRecipClass == MAPI_CC ? QStringLiteral("--cc") : QStringLiteral("--bcc")) << text;
    }

    QStringList arguments{QStringLiteral("--utf8")};
    arguments << copies;
    const QString subject = FromUtf8(message.lpszSubject);
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    const QString body = FromUtf8(message.lpszNoteText);
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (ULONG i = 0; i < message.nFileCount; ++i) {
        const char* path = message.lpFiles[i].lpszPathName;
        if (path == nullptr || *path == '\0')
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        // Absolute, so that no path can pass for an option of the tools xdg-email runs.
        const QFileInfo file(QFile::decodeName(path));
        if (!file.isFile())
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        arguments << QStringLiteral("--attach") << file.absoluteFilePath();
    }
    arguments << recipients;
    return RunXdgEmail(arguments);
}

// Nothing to do on Linux: there is no message store to read, search or delete in, and no
// address book to pick from.
ORBELANE_MAPI_EXPORT ULONG MAPIFindNext(LHANDLE, ULONG, char*, char*, FLAGS, ULONG, char*)
{
    return MAPI_E_NOT_SUPPORTED;
}

ORBELANE_MAPI_EXPORT ULONG MAPIReadMail(LHANDLE, ULONG, char*, FLAGS, ULONG, MapiMessage** lppMessage)
{
    if (lppMessage != nullptr)
        *lppMessage = nullptr;
    return MAPI_E_NOT_SUPPORTED;
}

ORBELANE_MAPI_EXPORT ULONG MAPIDeleteMail(LHANDLE, ULONG, char*, FLAGS, ULONG)
{
    return MAPI_E_NOT_SUPPORTED;
}

ORBELANE_MAPI_EXPORT ULONG MAPIAddress(LHANDLE, ULONG, char*, ULONG, char*, ULONG, MapiRecipDesc*, FLAGS, ULONG,
                                       ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips)
{
    if (lpnNewRecips != nullptr)
        *lpnNewRecips = 0;
    if (lppNewRecips != nullptr)
        *lppNewRecips = nullptr;
    return MAPI_E_NOT_SUPPORTED;
}

// The exports have exactly the shapes TEmail calls them through.
static_assert(std::is_same_v<decltype(&MAPIFindNext), TMAPIFindNext>);
static_assert(std::is_same_v<decltype(&MAPILogoff), TMAPILogoff>);
static_assert(std::is_same_v<decltype(&MAPILogon), TMAPILogon>);
static_assert(std::is_same_v<decltype(&MAPISendMail), TMAPISendMail>);
static_assert(std::is_same_v<decltype(&MAPIReadMail), TMAPIReadMail>);
static_assert(std::is_same_v<decltype(&MAPIDeleteMail), TMAPIDeleteMail>);
static_assert(std::is_same_v<decltype(&MAPIResolveName), TMAPIResolveName>);
static_assert(std::is_same_v<decltype(&MAPIFreeBuffer), TMAPIFreeBuffer>);
static_assert(std::is_same_v<decltype(&MAPIAddress), TMAPIAddress>);
