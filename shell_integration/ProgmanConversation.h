#pragma once
// The Program Manager conversation on Linux: the execute texts are carried out on the user's
// freedesktop menus. For group g and item i:
//   $XDG_DATA_HOME/applications/orbelane-<g>-<i>.desktop             the item
//   $XDG_DATA_HOME/desktop-directories/orbelane-<g>.directory        the group's name
//   $XDG_CONFIG_HOME/menus/applications-merged/orbelane-<g>.menu     the submenu holding g's items
// The StartUp group's items go to $XDG_CONFIG_HOME/autostart/orbelane-startup-<i>.desktop,
// with no directory or menu file. Entries are never touched outside these names. Group and item
// names lose their control characters before they reach a file or an id; a command line holding
// one that no Exec line can carry writes no item.

#include <QString>

#include <stdexcept>

inline constexpr char kDdeConnectError[] = "Unable to connect DDE conversation";

class EDdeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The setup wizard talks to the conversation through these virtual operations, so that its
// tests can record the execute texts in place of the shell.
class TProgmanConversation {
public:
    virtual ~TProgmanConversation() = default;

    // Creates the four folders when missing and checks that each takes a new file; throws
    // EDdeError with kDdeConnectError when one does not. A link left open is closed first.
    virtual void OpenLink();
    virtual void CloseLink();
    bool IsOpen() const { return open_; }

    // Carries out one execute text. Returns false for a text that is no command, a command
    // without an open link or a current group, or a file that could not be written; like the
    // Program Manager's, the caller need not look.
    virtual bool ExecuteMacro(const QString& text);

private:
    bool CreateGroup(const QString& name);
    bool ReplaceItem(const QString& name);
    bool AddItem(const QString& commandLine, const QString& name);
    QString ItemPath(const QString& itemName) const;

    bool open_ = false;
    QString groupName_;
    QString groupId_;
    bool groupIsStartup_ = false;
    QString applications_;
    QString directories_;
    QString mergedMenus_;
    QString autostart_;
};
