/*
 * Finds the user's home, configuration and data folders from environment variables, with fallbacks
 * built on UserHomeFolder. The environment is read again at each call, so a changed variable takes
 * effect at once.
 */
#include "XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// The base-directory rules ignore a relative value as if it were unset.
QString AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value fails the slash test too and so counts as unset.
    return value && value[0] == '/' ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

QString UserHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return QString::fromLocal8Bit(home);
    if (const passwd* pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_dir);
    return {};
}

QString XdgConfigHome()
{
    const QString xdg = AbsoluteVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? UserHomeFolder() + QStringLiteral("/.config") : xdg;
}

QString XdgDataHome()
{
    const QString xdg = AbsoluteVariable("XDG_DATA_HOME");
    return xdg.isEmpty() ? UserHomeFolder() + QStringLiteral("/.local/share") : xdg;
}
