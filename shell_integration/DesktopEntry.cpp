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

QStringList SplitProgmanCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasArgument = false;
    for (const QChar c : commandLine) {
        if (c == u'"') {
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
