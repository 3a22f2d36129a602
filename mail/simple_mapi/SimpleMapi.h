/*
 * Fixes the memory layouts, call signatures and result codes that a caller shares with the library
 * it loads, so both must be built from the same definitions. For sending, the caller fills a
 * MapiMessage that points to its arrays of recipients and files. A name lookup works the other
 * way: the library allocates a recipient entry, and the caller hands it back through the
 * TMAPIFreeBuffer call. SimpleMapi.cpp asserts at compile time that its exports match the function
 * pointer types here, so a signature changed on one side alone does not build.
 */
#pragma once
// The Simple MAPI interface as the program's stand-in library exports it: nine entry points
// with C linkage, every handle, count and flag set a 32-bit unsigned number, every text a
// NUL-terminated UTF-8 string (file names in the file system's own bytes). TEmail finds the
// entry points by name at run time; a library offering them needs nothing else of ours.

#include <cstdint>

extern "C" {

using ULONG = std::uint32_t;
using FLAGS = std::uint32_t;
using LHANDLE = std::uint32_t;

// MAPIResolveName puts the entry and its texts in one block, so lpszName and lpszAddress dangle
// once the entry is freed.
struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    char* lpszName;
    // When this is null or empty, MAPISendMail in SimpleMapi.cpp takes the address from lpszName.
    char* lpszAddress;
    ULONG ulEIDSize;
    void* lpEntryID;
};

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    char* lpszPathName;
    char* lpszFileName;
    void* lpFileType;
};

struct MapiMessage {
    ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    // A count above zero with a null array gets MAPI_E_INVALID_MESSAGE from SimpleMapi.cpp; at
    // zero the pointer is not followed. The same holds for nFileCount and lpFiles.
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

using TMAPIFindNext = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, char* lpszMessageType, char* lpszSeedMessageID,
                                FLAGS flFlags, ULONG ulReserved, char* lpszMessageID);
using TMAPILogoff = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, FLAGS flFlags, ULONG ulReserved);
using TMAPILogon = ULONG (*)(ULONG ulUIParam, char* lpszProfileName, char* lpszPassword, FLAGS flFlags,
                             ULONG ulReserved, LHANDLE* lplhSession);
using TMAPISendMail = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                                ULONG ulReserved);
using TMAPIReadMail = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, char* lpszMessageID, FLAGS flFlags,
                                ULONG ulReserved, MapiMessage** lppMessage);
using TMAPIDeleteMail = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, char* lpszMessageID, FLAGS flFlags,
                                  ULONG ulReserved);
using TMAPIResolveName = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, char* lpszName, FLAGS flFlags, ULONG ulReserved,
                                   MapiRecipDesc** lppRecip);
using TMAPIFreeBuffer = ULONG (*)(void* pv);
using TMAPIAddress = ULONG (*)(LHANDLE lhSession, ULONG ulUIParam, char* lpszCaption, ULONG nEditFields,
                               char* lpszLabels, ULONG nRecips, MapiRecipDesc* lpRecips, FLAGS flFlags,
                               ULONG ulReserved, ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips);

}  // extern "C"

inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
inline constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
inline constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
// Covers an empty path, a path that is no regular file, and exit status 2 from xdg-email.
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
inline constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
inline constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

inline constexpr FLAGS MAPI_LOGON_UI = 1;
inline constexpr FLAGS MAPI_RECEIPT_REQUESTED = 2;
inline constexpr FLAGS MAPI_DIALOG = 8;

inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
// Has to stay the highest class, since MAPISendMail refuses anything above it: 4 gives
// MAPI_E_BAD_RECIPTYPE.
inline constexpr ULONG MAPI_BCC = 3;
