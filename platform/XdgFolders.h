#pragma once
// The user's folders as the freedesktop base-directory rules name them. Only these routines
// read HOME and the XDG variables; the settings store, and the writers of menu and autostart
// entries, ask here.

#include <QString>

// The home folder: $HOME, or the password database's entry when HOME is empty.
QString UserHomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config.
QString XdgConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
QString XdgDataHome();
