#pragma once
// The MAPI sender. The module layer loads the Simple MAPI library once at start-up and finds
// its nine entry points; TEmail logs on, resolves the recipients, builds one message with the
// attached files and sends it through those entry points, returning the Simple MAPI code.
//
// On Linux the library is our own stand-in (mail/simple_mapi), which hands the message to the
// desktop's mail client. It is looked for in the program's folder first, then by its bare name
// in the loader's search path. A library that is missing, or lacks one of the nine entry
// points, leaves MAPI unavailable with nothing half loaded; the program goes on without it.

#include "simple_mapi/SimpleMapi.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

inline constexpr char kMapiLibraryFileName[] = "liborbelane_mapi.so";
// Subject, text, profile and password are short strings: at most this many characters.
inline constexpr int kShortStringLength = 255;

class EMAPIdllerror : public std::runtime_error {
public:
    EMAPIdllerror() : std::runtime_error("GetProcAddress of MAPI DLL function(s) fails") {}
};

class EMAPIunavailable : public std::runtime_error {
public:
    EMAPIunavailable() : std::runtime_error("MAPI services are not available on this system") {}
};

// The module's start-up step: unloads at program end, then loads. The library is taken from
// libraryPath when it is given (tests), else from the program's folder, then by bare name.
// Returns the message to show the user once (a library without all nine entry points), or
// an empty text.
QString InitEmailUnit(const QString& libraryPath = QString());
// Loads and resolves all nine entry points, or leaves nothing loaded; the same result.
QString LoadMAPI(const QString& libraryPath = QString());
bool IsMAPIAvailable();
void UnloadMAPI();

// At most count characters of text, counted as characters (a pair of UTF-16 surrogates is one)
// so that the cut never splits a character and its UTF-8 form stays whole.
QString CutToCharacters(const QString& text, int count);

class TEmail : public QObject {
    Q_OBJECT
public:
    explicit TEmail(QObject* owner = nullptr);
    ~TEmail() override;

public:  // properties
    bool Acknowledge = false;
    QStringList Attachment;  // full paths, in order
    QStringList CC;
    QStringList Bcc;
    // When set, sent as the message text in place of Text (UTF-8, NUL-terminated).
    const char* LongText = nullptr;
    QStringList Recipient;
    QString Subject;
    QString Text;
    bool UseDefProfile = false;
    QString Password;
    QString Profile;

    bool MAPIavail() const { return IsMAPIAvailable(); }

public:  // sending
    // Raises EMAPIunavailable unless the library is loaded.
    virtual void CheckMAPI() const;
    int Logon();
    int Logoff();
    // The Simple MAPI code: 0 sent, 3 log-on failed, 9 or 10 too many files or recipients, 11 an
    // attachment missing, else what MAPISendMail answered.
    int SendMail();
    // The name when a file of that name exists, else the empty text.
    static QString FileIfExists(const QString& name);

private:
    class TMessageTexts;
    ULONG ResolveRecipients(QStringList& list, ULONG recipClass, MapiRecipDesc* descs, ULONG& count,
                            TMessageTexts& texts);

    LHANDLE Session = 0;
};
