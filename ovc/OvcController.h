#pragma once
// The form's controller: named tables that turn keys into command numbers. Numbers below 256
// are the controls' own commands, 256 and above user commands. The table "Default" exists and
// is active from creation; a form may add tables and switch them on and off by name.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QKeyEvent;

using TOvcCommand = std::uint16_t;

// Command numbers the controls understand.
enum : TOvcCommand {
    ccNone = 0,
    ccBotOfPage = 2,
    ccCopy = 6,
    ccDown = 15,
    ccEnd = 16,
    ccExtendDown = 17,
    ccExtendEnd = 18,
    ccExtendHome = 19,
    ccExtendLeft = 20,
    ccExtendPgDn = 21,
    ccExtendPgUp = 22,
    ccExtendRight = 23,
    ccExtendUp = 24,
    ccExtBotOfPage = 25,
    ccExtFirstPage = 26,
    ccExtLastPage = 27,
    ccExtTopOfPage = 28,
    ccExtWordLeft = 29,
    ccExtWordRight = 30,
    ccFirstPage = 31,
    ccGotoMarker0 = 32,
    ccGotoMarker9 = 41,
    ccHome = 42,
    ccLastPage = 45,
    ccLeft = 46,
    ccNextPage = 48,
    ccPrevPage = 52,
    ccRight = 55,
    ccScrollDown = 56,
    ccScrollUp = 57,
    ccSetMarker0 = 58,
    ccSetMarker9 = 67,
    ccTopOfPage = 71,
    ccUp = 73,
    ccWordLeft = 74,
    ccWordRight = 75,
    ccUserFirst = 256,
};

// A key as the tables hold it: a Qt key code of the unshifted physical key and the modifiers
// Shift, Control, Alt and Meta (keypad state is not part of a key).
struct TOvcKey {
    int Key = 0;
    Qt::KeyboardModifiers Shift;
    friend bool operator==(const TOvcKey& a, const TOvcKey& b) { return a.Key == b.Key && a.Shift == b.Shift; }
};

// Reads a key event as the physical key that was pressed. Shift with a digit key arrives as the
// shifted symbol (Shift+Ctrl+5 is Key_Percent on X11), so digits are recovered from the X key
// code of the digit row, or, for events without one, from the symbols of a US keyboard.
TOvcKey OvcKeyFromEvent(const QKeyEvent& event);

class TOvcCommandTable {
public:
    explicit TOvcCommandTable(QString name) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    bool IsActive() const { return active_; }
    void SetActive(bool value) { active_ = value; }

    // Binds a key; a key bound twice keeps its first command.
    void Add(int key, Qt::KeyboardModifiers shift, TOvcCommand command);
    void Clear() { entries_.clear(); }
    // ccNone when the table does not hold the key.
    TOvcCommand Find(const TOvcKey& key) const;
    std::size_t Count() const { return entries_.size(); }

private:
    struct TEntry {
        TOvcKey Key;
        TOvcCommand Command;
    };
    QString name_;
    bool active_ = true;
    std::vector<TEntry> entries_;
};

// The keys of the table "Default".
void AddDefaultCommands(TOvcCommandTable& table);

class TOvcCommandProcessor {
public:
    TOvcCommandTable& Add(const QString& name);
    TOvcCommandTable* Table(const QString& name);
    void SetActive(const QString& name, bool active);
    std::size_t Count() const { return tables_.size(); }

    // The command of the first active table that holds the key, in the order the tables were
    // added; ccNone when none does.
    TOvcCommand Translate(const TOvcKey& key) const;
    TOvcCommand Translate(const QKeyEvent& event) const { return Translate(OvcKeyFromEvent(event)); }

private:
    std::vector<std::unique_ptr<TOvcCommandTable>> tables_;
};

// Lives on the form (any QObject child of the window); controls find it when their window is
// created (TOvcBase).
class TOvcController : public QObject {
    Q_OBJECT
public:
    explicit TOvcController(QObject* parent = nullptr);

    TOvcCommandProcessor EntryCommands;
    // A click that activates an inactive control is swallowed while this is raised.
    bool DiscardActivatingClicks = false;
};
