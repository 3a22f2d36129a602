#include "DesktopEntry.h"

namespace {

bool IsExecReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

}  // namespace

QString DesktopEntryValue(const QString& text)
{
    QString value;
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        // Readers trim the blanks around a value; an escaped one stays.
        else if (c == u' ' && (i == 0 || i + 1 == text.size()))
            value += QStringLiteral("\\s");
        else
            value += c;
    }
    return value;
}

QString WithoutControlCharacters(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            cleaned += c;
    }
    return cleaned;
}

bool HoldsUnwritableControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return true;
    }
    return false;
}

QString ProgmanQuotedArgument(const QString& argument)
{
    QString quoted(1, u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'"')
            // The run of backslashes before it doubled, and one more for the quote itself.
            quoted += QString(backslashes + 1, u'\\');
        backslashes = c == u'\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    // A run at the end is doubled too, so that the closing quote stays one.
    quoted += QString(backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

QStringList SplitProgmanCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasArgument = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == u'\\') {
            qsizetype end = i;
            while (end < commandLine.size() && commandLine[end] == u'\\')
                ++end;
            const qsizetype run = end - i;
            hasArgument = true;
            if (end < commandLine.size() && commandLine[end] == u'"') {
                // Backslashes count only before a quote: half of them stay, and an odd one
                // left over makes the quote a character of the argument.
                current += QString(run / 2, u'\\');
                if (run % 2 != 0)
                    current += u'"';
                else
                    inQuotes = !inQuotes;
                i = end;
            } else {
                current += QString(run, u'\\');
                i = end - 1;
            }
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            hasArgument = true;
        } else if (c == u' ' && !inQuotes) {
            if (hasArgument)
                arguments << current;
            current.clear();
            hasArgument = false;
        } else {
            current += c;
            hasArgument = true;
        }
    }
    if (hasArgument)
        arguments << current;
    return arguments;
}

QString DesktopExecLine(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        // An empty argument needs quotes, or it would vanish between the joining blanks.
        bool quote = argument.isEmpty();
        for (const QChar c : argument)
            quote = quote || IsExecReserved(c);
        QString part;
        if (quote)
            part += u'"';
        for (const QChar c : argument) {
            if (c == u'%')
                part += QStringLiteral("%%");
            else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
                part += QStringLiteral("\\") + c;
            else
                part += c;
        }
        if (quote)
            part += u'"';
        parts << part;
    }
    return parts.join(u' ');
}
