#include "ProgmanCommands.h"

#include <QCryptographicHash>

namespace {

// The text between opening and closing, when the whole text has that form.
std::optional<QString> Between(const QString& text, const QString& opening, const QString& closing)
{
    // Keeps the length given to mid from going negative. A text of exactly the two lengths passes
    // and gives an empty string: "[CreateGroup(,)]" is 13 + 3 characters.
    if (text.size() < opening.size() + closing.size())
        return std::nullopt;
    if (!text.startsWith(opening, Qt::CaseInsensitive) || !text.endsWith(closing))
        return std::nullopt;
    return text.mid(opening.size(), text.size() - opening.size() - closing.size());
}

std::optional<TProgmanCommand> ParseAddItem(const QString& inner)
{
    // inner: "path"[ arguments],name
    if (!inner.startsWith(u'"'))
        return std::nullopt;
    qsizetype closeQuote = -1;
    qsizetype backslashes = 0;
    for (qsizetype i = 1; i + 1 < inner.size(); ++i) {
        // A quote after an odd run of backslashes is a character of the path.
        if (inner[i] == u'"' && backslashes % 2 == 0 && (inner[i + 1] == u',' || inner[i + 1] == u' ')) {
            closeQuote = i;
            break;
        }
        backslashes = inner[i] == u'\\' ? backslashes + 1 : 0;
    }
    if (closeQuote < 0)
        return std::nullopt;
    const qsizetype comma = inner.indexOf(u',', closeQuote + 1);
    if (comma < 0)
        return std::nullopt;
    TProgmanCommand command;
    command.verb = TProgmanVerb::AddItem;
    command.commandLine = inner.left(comma);
    command.name = inner.mid(comma + 1);
    return command;
}

}  // namespace

std::optional<TProgmanCommand> ParseProgmanCommand(const QString& text)
{
    // The conditions test whether there is a match, not whether the name is empty. An empty name
    // is a valid parse, and the caller decides what to do with it.
    if (auto name = Between(text, QStringLiteral("[CreateGroup("), QStringLiteral(",)]")))
        return TProgmanCommand{TProgmanVerb::CreateGroup, *name, {}};
    if (auto name = Between(text, QStringLiteral("[Replaceitem("), QStringLiteral(")]")))
        return TProgmanCommand{TProgmanVerb::ReplaceItem, *name, {}};
    if (auto name = Between(text, QStringLiteral("[ShowGroup("), QStringLiteral(",1)]")))
        return TProgmanCommand{TProgmanVerb::ShowGroup, *name, {}};
    if (auto inner = Between(text, QStringLiteral("[Additem("), QStringLiteral(",,,)]")))
        return ParseAddItem(*inner);
    return std::nullopt;
}

QString ProgmanMenuId(const QString& name)
{
    QString id;
    bool inRun = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (keep) {
            id += QChar(u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u);
            inRun = false;
        } else if (!inRun) {
            id += u'-';
            inRun = true;
        }
    }
    if (id.size() <= kProgmanMenuIdLimit)
        return id;
    const QByteArray hash = QCryptographicHash::hash(id.toLatin1(), QCryptographicHash::Sha1).toHex().left(8);
    QString start = id.left(kProgmanMenuIdLimit - 9);
    // One "-" joins the two parts, as it joins every run.
    if (start.endsWith(u'-'))
        start.chop(1);
    return start + u'-' + QString::fromLatin1(hash);
}

bool IsProgmanStartupGroup(const QString& name)
{
    return name.compare(QStringLiteral("StartUp"), Qt::CaseInsensitive) == 0;
}
