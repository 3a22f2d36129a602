/*
 * Runs a table of mask and name pairs through MatchesMemberMask, covering letter case, several
 * dots and texts without a dot.
 */
#include "MemberMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MatchesMemberMask, FollowsTheBaseAndExtensionRule)
{
    struct TCase {
        const char* mask;
        const char* name;
        bool match;
    };
    // Without a dot both halves are empty, so "test" matches "other", while "test.*" fails on
    // "test" because the bases differ.
    const TCase cases[] = {
        {"*.dat", "test.dat", true},  {"*.dat", "OLD.DAT", true},   {"*.dat", "test.txt", false},
        {"test.*", "test.txt", true}, {"test.*", "test", false},    {"te*.d*", "test.dat", false},
        {"te*.d*", "te*.d*", true},   {"test", "other", true},      {"test", "a.txt", false},
        {"*.txt", "a.b.txt", true},   {"a.*", "a.b.txt", true},     {"b.*", "a.b.txt", false},
        {"*.*", "anything.x", true},  {"*.*", "noextension", true}, {"TEST.DAT", "test.dat", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.name);
        EXPECT_EQ(MatchesMemberMask(c.mask, c.name), c.match);
    }
}

}  // namespace
