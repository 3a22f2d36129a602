/*
 * Checks MatchesNameMask against a table of masks and names, then against names that are not valid
 * UTF-8.
 */
#include "NameMask.h"

#include <gtest/gtest.h>

TEST(NameMask, Table)
{
    struct TCase {
        const char* mask;
        const char* name;
        bool matches;
    };
    const TCase cases[] = {
        {"*.*", "readme.txt", true},
        {"*.*", "Makefile", true},
        {"*.*", ".bashrc", true},
        {"*", "anything.at.all", true},
        {"*.txt", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "txt", false},
        {"*.txt", ".txt", true},
        {"a*", "abc", true},
        {"a*", "bac", false},
        {"*c", "abc", true},
        {"*b*", "abc", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"??.c", "ab.c", true},
        {"??.c", "a.c", false},
        {"?.txt", "\xC3\xA9.txt", true},
        {"??.txt", "\xC3\xA9.txt", false},
        {"*\xC3\xA9*", "caf\xC3\xA9.txt", true},
        {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", false},
        {"*?*", "x", true},
        {"**a**", "bab", true},
        {"*a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", false},
        {"*a", "bab", false},
        {"*A*b", "xxaxxB", true},
        {"*ab", "aab", true},
        {"*ab", "abab", true},
        {"*ab?", "ababX", true},
        {"name", "name", true},
        {"name", "names", false},
        {"", "name", false},
        {"", "", false},
        {"data[1].csv", "data[1].csv", true},
        {"*.tar.gz", "backup.tar.gz", true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.mask) + " / " + row.name);
        EXPECT_EQ(MatchesNameMask(row.mask, row.name), row.matches);
    }
}

TEST(NameMask, StrayContinuationBytesStillMoveOn)
{
    EXPECT_TRUE(MatchesNameMask("?", "\x80"));
    // The star jumps straight to the "z" at index 3; in the next name it finds none, reaches the
    // end with the "z" of the mask unused, and fails.
    EXPECT_TRUE(MatchesNameMask("*z", "\x80\x80\xFFz"));
    EXPECT_FALSE(MatchesNameMask("*z", "\x80\x80\xFF"));
}
