// The execute-text parser and the id and desktop-entry builders on any text: a parsed name is
// always a piece of the text, an id holds only [a-z0-9-] with no two "-" in a row, and an
// escaped value holds no line end; a group name and a program path the setup wizard sends come
// back whole.
#include "DesktopEntry.h"
#include "ProgmanCommands.h"
#include "SetupWizardItems.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckId(const QString& name)
{
    const QString id = ProgmanMenuId(name);
    Check(id.size() <= name.size());
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        Check((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-');
        Check(c != u'-' || i == 0 || id[i - 1] != u'-');
    }
}

void CheckValue(const QString& text)
{
    const QString value = DesktopEntryValue(text);
    Check(!value.contains(u'\n') && !value.contains(u'\r'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckId(text);
    CheckValue(text);
    if (!text.isEmpty()) {
        const QStringList texts =
            ProgmanItemTexts(text, QStringLiteral("/opt/orbelane/orbelane"), QStringLiteral("1.20"), true);
        const auto group = ParseProgmanCommand(texts.first());
        Check(group && group->verb == TProgmanVerb::CreateGroup && group->name == text);
        // The text as the program's path: both items name it whole, whatever quotes and
        // backslashes it holds.
        const QStringList items = ProgmanItemTexts(QStringLiteral("g"), text, QStringLiteral("1.20"), true);
        const auto program = ParseProgmanCommand(items[3]);
        const auto uninstall = ParseProgmanCommand(items[4]);
        Check(program && SplitProgmanCommandLine(program->commandLine) == QStringList{text});
        Check(uninstall &&
              SplitProgmanCommandLine(uninstall->commandLine) == (QStringList{text, QStringLiteral("/uninstall")}));
    }
    if (const auto command = ParseProgmanCommand(text)) {
        Check(text.contains(command->name));
        Check(text.contains(command->commandLine));
        CheckId(command->name);
        CheckValue(command->name);
        if (command->verb == TProgmanVerb::AddItem) {
            const QStringList arguments = SplitProgmanCommandLine(command->commandLine);
            Check(!arguments.isEmpty());
            CheckValue(DesktopExecLine(arguments));
        }
    }
    return 0;
}
