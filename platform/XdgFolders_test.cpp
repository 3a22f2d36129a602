/*
 * Checks the folder lookup by changing HOME and the XDG variables of the test process itself.
 * TScopedVariable objects make each change and undo it at the end of their scope, so one row or
 * test does not leak into the next.
 */
#include "XdgFolders.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>

namespace {

// Sets or clears one variable for the lifetime of the object.
class TScopedVariable {
public:
    // A null value clears the variable. The name pointer is kept without copying the text, so the
    // text must outlive the object; the literals used here do.
    TScopedVariable(const char* name, const char* value) : name_(name), hadValue_(qEnvironmentVariableIsSet(name))
    {
        saved_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~TScopedVariable()
    {
        if (hadValue_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    // Lets a variable that was set but empty come back as empty and not as unset.
    bool hadValue_;
    QByteArray saved_;
};

TEST(XdgFolders, AbsoluteVariablesWinRelativeOnesAreIgnored)
{
    const TScopedVariable home("HOME", "/home/tester");
    struct TCase {
        const char* config;
        const char* data;
        const char* wantConfig;
        const char* wantData;
    };
    const TCase cases[] = {
        {"/x/config", "/x/data", "/x/config", "/x/data"},
        {nullptr, nullptr, "/home/tester/.config", "/home/tester/.local/share"},
        {"relative/config", "", "/home/tester/.config", "/home/tester/.local/share"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.wantConfig);
        const TScopedVariable config("XDG_CONFIG_HOME", c.config);
        const TScopedVariable data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(XdgConfigHome(), c.wantConfig);
        EXPECT_EQ(XdgDataHome(), c.wantData);
    }
}

TEST(XdgFolders, AnEmptyHomeFallsBackToThePasswordDatabase)
{
    const TScopedVariable home("HOME", "");
    const TScopedVariable config("XDG_CONFIG_HOME", nullptr);
    // Needs a password entry with a home folder for the user who runs the test.
    EXPECT_FALSE(UserHomeFolder().isEmpty());
    EXPECT_EQ(XdgConfigHome(), UserHomeFolder() + "/.config");
}

}  // namespace
