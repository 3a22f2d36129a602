/*
 * Turns key events into command numbers. OvcKeyFromEvent() reduces an event to a key code and four
 * modifiers, undoing what Shift does to digits and Tab. Translate() then asks the active tables in
 * the order they were added, and the first one with a command for the key decides. The
 * controller's constructor adds "Default" first, so while active it wins over tables added later.
 */
#include "OvcController.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Applied both when binding and when reading an event, since keys are compared for equality;
// without it an arrow carrying the keypad flag would match no entry.
constexpr Qt::KeyboardModifiers kKeyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Symbols that Shift gives the digit keys 0 to 9 of a US keyboard.
constexpr int kUsShiftedDigits[10] = {
    Qt::Key_ParenRight, Qt::Key_Exclam,      Qt::Key_At,        Qt::Key_NumberSign, Qt::Key_Dollar,
    Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,   Qt::Key_ParenLeft,
};

// X key codes of the digit row (1 to 9, then 0) on every evdev keyboard, whatever the layout.
constexpr quint32 kXKeyCodeDigit1 = 10;
constexpr quint32 kXKeyCodeDigit0 = 19;

// Gives the digit 0 to 9, or -1 for a key that is none. The key code is tried first, then the
// position on the keyboard, then the shifted symbol.
int DigitFromEvent(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    const quint32 code = event.nativeScanCode();
    // Scan codes are X key codes only under xcb, hence the platform test. Code 14 gives 14 - 10 +
    // 1 = 5; code 19 ends the row and stands for 0. Shift is not consulted, so a layout that types
    // symbols there unshifted still yields digits.
    if (code >= kXKeyCodeDigit1 && code <= kXKeyCodeDigit0 && QGuiApplication::platformName() == QLatin1String("xcb"))
        return code == kXKeyCodeDigit0 ? 0 : static_cast<int>(code - kXKeyCodeDigit1 + 1);
    if (event.modifiers() & Qt::ShiftModifier)
        for (int d = 0; d < 10; ++d)
            if (key == kUsShiftedDigits[d])
                return d;
    return -1;
}

}  // namespace

TOvcKey OvcKeyFromEvent(const QKeyEvent& event)
{
    TOvcKey result;
    result.Shift = event.modifiers() & kKeyModifiers;
    // Qt reports Shift+Tab as Key_Backtab; it becomes Key_Tab here, with Shift still told by the
    // modifiers.
    const int digit = DigitFromEvent(event);
    if (digit >= 0)
        result.Key = Qt::Key_0 + digit;
    else if (event.key() == Qt::Key_Backtab)
        result.Key = Qt::Key_Tab;
    else
        result.Key = event.key();
    return result;
}

void TOvcCommandTable::Add(int key, Qt::KeyboardModifiers shift, TOvcCommand command)
{
    const TOvcKey k{key, shift & kKeyModifiers};
    // A key bound to ccNone counts as unbound, here and in Translate(), which goes on to the next
    // table.
    if (Find(k) == ccNone)
        entries_.push_back({k, command});
}

TOvcCommand TOvcCommandTable::Find(const TOvcKey& key) const
{
    for (const TEntry& e : entries_)
        if (e.Key == key)
            return e.Command;
    return ccNone;
}

void AddDefaultCommands(TOvcCommandTable& table)
{
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    table.Add(Qt::Key_PageDown, Ctrl, ccBotOfPage);
    table.Add(Qt::Key_C, Ctrl, ccCopy);
    table.Add(Qt::Key_Insert, Ctrl, ccCopy);
    table.Add(Qt::Key_Down, None, ccDown);
    table.Add(Qt::Key_End, None, ccEnd);
    table.Add(Qt::Key_Down, Shift, ccExtendDown);
    table.Add(Qt::Key_End, Shift, ccExtendEnd);
    table.Add(Qt::Key_Home, Shift, ccExtendHome);
    table.Add(Qt::Key_Left, Shift, ccExtendLeft);
    table.Add(Qt::Key_PageDown, Shift, ccExtendPgDn);
    table.Add(Qt::Key_PageUp, Shift, ccExtendPgUp);
    table.Add(Qt::Key_Right, Shift, ccExtendRight);
    table.Add(Qt::Key_Up, Shift, ccExtendUp);
    table.Add(Qt::Key_PageDown, ShiftCtrl, ccExtBotOfPage);
    table.Add(Qt::Key_Home, ShiftCtrl, ccExtFirstPage);
    table.Add(Qt::Key_End, ShiftCtrl, ccExtLastPage);
    table.Add(Qt::Key_PageUp, ShiftCtrl, ccExtTopOfPage);
    table.Add(Qt::Key_Left, ShiftCtrl, ccExtWordLeft);
    table.Add(Qt::Key_Right, ShiftCtrl, ccExtWordRight);
    table.Add(Qt::Key_Home, Ctrl, ccFirstPage);
    // Relies on the marker commands being consecutive: Ctrl+5 gives 32 + 5 = 37.
    for (int n = 0; n <= 9; ++n)
        table.Add(Qt::Key_0 + n, Ctrl, static_cast<TOvcCommand>(ccGotoMarker0 + n));
    table.Add(Qt::Key_Home, None, ccHome);
    table.Add(Qt::Key_End, Ctrl, ccLastPage);
    table.Add(Qt::Key_Left, None, ccLeft);
    table.Add(Qt::Key_PageDown, None, ccNextPage);
    table.Add(Qt::Key_PageUp, None, ccPrevPage);
    table.Add(Qt::Key_Right, None, ccRight);
    for (int n = 0; n <= 9; ++n)
        table.Add(Qt::Key_0 + n, ShiftCtrl, static_cast<TOvcCommand>(ccSetMarker0 + n));
    table.Add(Qt::Key_PageUp, Ctrl, ccTopOfPage);
    table.Add(Qt::Key_Up, None, ccUp);
    table.Add(Qt::Key_Left, Ctrl, ccWordLeft);
    table.Add(Qt::Key_Right, Ctrl, ccWordRight);
}

TOvcCommandTable& TOvcCommandProcessor::Add(const QString& name)
{
    // Tables are held by pointer so that the returned reference stays valid when the vector grows.
    tables_.push_back(std::make_unique<TOvcCommandTable>(name));
    return *tables_.back();
}

TOvcCommandTable* TOvcCommandProcessor::Table(const QString& name)
{
    // Add() accepts a name twice; the table added first is then the one found here and switched by
    // SetActive().
    for (auto& t : tables_)
        if (t->Name() == name)
            return t.get();
    return nullptr;
}

void TOvcCommandProcessor::SetActive(const QString& name, bool active)
{
    if (TOvcCommandTable* t = Table(name))
        t->SetActive(active);
}

TOvcCommand TOvcCommandProcessor::Translate(const TOvcKey& key) const
{
    for (const auto& t : tables_)
        if (t->IsActive())
            if (const TOvcCommand c = t->Find(key); c != ccNone)
                return c;
    return ccNone;
}

TOvcController::TOvcController(QObject* parent) : QObject(parent)
{
    AddDefaultCommands(EntryCommands.Add(QStringLiteral("Default")));
}
