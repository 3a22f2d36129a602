// A Simple MAPI library for tests: it records every call TEmail makes as one line of text and
// answers as the test sets. Names resolve to "display:" and the name without square brackets;
// a name beginning "unknown" does not resolve. Built with ORBELANE_MAPI_INCOMPLETE it lacks
// MAPIAddress, like a library missing one of the nine entry points.
#include "SimpleMapi.h"

#include <cstdlib>
#include <cstring>
#include <string>

#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string transcript;
ULONG logonResult = SUCCESS_SUCCESS;
ULONG sendResult = SUCCESS_SUCCESS;
int liveBuffers = 0;

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string("(none)");
}

void Record(const std::string& line)
{
    transcript += line;
    transcript += '\n';
}

}  // namespace

// The calls so far, one a line.
RECORDING_EXPORT const char* RecordingMapiTranscript()
{
    return transcript.c_str();
}

// Empties the transcript and sets what MAPILogon and MAPISendMail answer.
RECORDING_EXPORT void RecordingMapiReset(ULONG logon, ULONG send)
{
    transcript.clear();
    logonResult = logon;
    sendResult = send;
}

// Blocks given out by MAPIResolveName and not yet freed.
RECORDING_EXPORT int RecordingMapiLiveBuffers()
{
    return liveBuffers;
}

RECORDING_EXPORT ULONG MAPILogon(ULONG ui, char* profile, char* password, FLAGS flags, ULONG, LHANDLE* session)
{
    Record("Logon ui=" + std::to_string(ui) + " profile=" + Text(profile) + " password=" + Text(password) +
           " flags=" + std::to_string(flags));
    if (logonResult != SUCCESS_SUCCESS)
        return logonResult;
    *session = 7;
    return SUCCESS_SUCCESS;
}

RECORDING_EXPORT ULONG MAPILogoff(LHANDLE session, ULONG, FLAGS, ULONG)
{
    Record("Logoff session=" + std::to_string(session));
    return SUCCESS_SUCCESS;
}

RECORDING_EXPORT ULONG MAPIResolveName(LHANDLE session, ULONG, char* name, FLAGS flags, ULONG, MapiRecipDesc** recip)
{
    Record("ResolveName session=" + std::to_string(session) + " name=" + Text(name) +
           " flags=" + std::to_string(flags));
    *recip = nullptr;
    const std::string entry = Text(name);
    if (entry.rfind("unknown", 0) == 0)
        return MAPI_E_UNKNOWN_RECIPIENT;
    std::string display = "display:";
    for (const char c : entry) {
        if (c != '[' && c != ']')
            display += c;
    }
    auto* block = static_cast<char*>(std::calloc(1, sizeof(MapiRecipDesc) + display.size() + 1));
    auto* desc = reinterpret_cast<MapiRecipDesc*>(block);
    desc->lpszName = block + sizeof(MapiRecipDesc);
    std::memcpy(desc->lpszName, display.c_str(), display.size() + 1);
    ++liveBuffers;
    *recip = desc;
    return SUCCESS_SUCCESS;
}

RECORDING_EXPORT ULONG MAPIFreeBuffer(void* buffer)
{
    Record("FreeBuffer");
    --liveBuffers;
    std::free(buffer);
    return SUCCESS_SUCCESS;
}

RECORDING_EXPORT ULONG MAPISendMail(LHANDLE session, ULONG ui, MapiMessage* message, FLAGS flags, ULONG)
{
    std::string line = "SendMail session=" + std::to_string(session) + " ui=" + std::to_string(ui) +
                       " flags=" + std::to_string(flags) + " msgflags=" + std::to_string(message->flFlags) +
                       " subject=" + Text(message->lpszSubject) + " text=" + Text(message->lpszNoteText);
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& r = message->lpRecips[i];
        line += " recip=" + std::to_string(r.ulRecipClass) + ":" + Text(r.lpszName) + ":" + Text(r.lpszAddress);
    }
    if (message->nRecipCount == 0)
        line += std::string(" recips=") + (message->lpRecips == nullptr ? "(none)" : "(array)");
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        line += " file=" + std::to_string(f.nPosition) + ":" + Text(f.lpszPathName) + ":" + Text(f.lpszFileName);
    }
    if (message->nFileCount == 0)
        line += std::string(" files=") + (message->lpFiles == nullptr ? "(none)" : "(array)");
    Record(line);
    return sendResult;
}

RECORDING_EXPORT ULONG MAPIFindNext(LHANDLE, ULONG, char*, char*, FLAGS, ULONG, char*)
{
    return MAPI_E_NOT_SUPPORTED;
}

RECORDING_EXPORT ULONG MAPIReadMail(LHANDLE, ULONG, char*, FLAGS, ULONG, MapiMessage**)
{
    return MAPI_E_NOT_SUPPORTED;
}

RECORDING_EXPORT ULONG MAPIDeleteMail(LHANDLE, ULONG, char*, FLAGS, ULONG)
{
    return MAPI_E_NOT_SUPPORTED;
}

#ifndef ORBELANE_MAPI_INCOMPLETE
RECORDING_EXPORT ULONG MAPIAddress(LHANDLE, ULONG, char*, ULONG, char*, ULONG, MapiRecipDesc*, FLAGS, ULONG, ULONG*,
                                   MapiRecipDesc**)
{
    return MAPI_E_NOT_SUPPORTED;
}
#endif
