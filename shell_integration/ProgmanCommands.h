#pragma once
// The Program Manager's execute texts as the setup wizard sends them, and the ids their group
// and item names become in the freedesktop menus. Each command has a fixed opening and closing
// text; a name is everything between them, so no character in a name (a comma, a bracket, a
// quote) can end a command early or start another.

#include <QString>

#include <optional>

enum class TProgmanVerb { CreateGroup, ReplaceItem, AddItem, ShowGroup };

struct TProgmanCommand {
    TProgmanVerb verb = TProgmanVerb::ShowGroup;
    // The group (CreateGroup, ShowGroup) or the item (ReplaceItem, AddItem), whole.
    QString name;
    // AddItem only: the command line, the program's path in double quotes and its arguments.
    QString commandLine;
};

// Parses one execute text:
//   "[CreateGroup(" name ",)]"
//   "[Replaceitem(" name ")]"
//   "[Additem(" "\"" path "\"" [" " arguments] "," name ",,,)]"
//   "[ShowGroup(" name ",1)]"
// The command words match without regard to case, as the Program Manager's do. For Additem
// the command line ends at the first closing quote that a comma or a blank follows (a quote
// after an odd run of backslashes is the path's own, see ProgmanQuotedArgument); the name is
// the rest up to the closing text. Anything else gives nothing.
std::optional<TProgmanCommand> ParseProgmanCommand(const QString& text);

// The id of a group or item name in file names: ASCII letters and digits kept in lower case,
// every run of other characters one "-". An id holds only [a-z0-9-], so no name can make a
// path leave its folder. An id longer than kProgmanMenuIdLimit is cut to at most that length:
// its start, a "-" and eight hex digits of a hash of the whole id, so that a group's and an
// item's id together stay well inside a file name's 255 bytes and long names stay apart.
QString ProgmanMenuId(const QString& name);

inline constexpr qsizetype kProgmanMenuIdLimit = 100;

// Whether a group name is the StartUp group, whose items start with the session.
bool IsProgmanStartupGroup(const QString& name);
