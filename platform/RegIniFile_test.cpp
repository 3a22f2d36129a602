/*
 * Tests the INI-like access against a registry file under a scoped configuration folder. Values
 * are written through the object and checked both through it and through the registry functions
 * directly, which shows the text really stored. The last test makes the store unwritable to
 * separate what reading tolerates from what writing reports.
 */
#include "RegIniFile.h"
#include "ScopedConfigHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Vesk Software\\Orbelane");

class RegIniFileTest : public testing::Test {
protected:
    // Stops a test before its body when the scoped folder could not be set up.
    void SetUp() override { ASSERT_TRUE(config_.IsValid()); }

    TScopedConfigHome config_;
};

}  // namespace

TEST_F(RegIniFileTest, OpeningCreatesTheKey)
{
    EXPECT_FALSE(RegKeyExists(TRegRoot::CurrentUser, kKey));
    TRegIniFile ini(kKey);
    EXPECT_TRUE(RegKeyExists(TRegRoot::CurrentUser, kKey));
    // The constructor makes the key alone; a section appears with its first write.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Config")));
}

TEST_F(RegIniFileTest, MissingValuesGiveTheReadersDefault)
{
    TRegIniFile ini(kKey);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Config"), QStringLiteral("ViewFontName"), QStringLiteral("Courier New")),
              QStringLiteral("Courier New"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("IconType"), 1), 1);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Config"), QStringLiteral("AllowMapi"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Config"), QStringLiteral("AllowMapi"), false));
}

TEST_F(RegIniFileTest, NumbersAndBooleansAreText)
{
    TRegIniFile ini(kKey);
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("WinLeft"), -3000);
    ini.WriteBool(QStringLiteral("Config"), QStringLiteral("AllowMapi"), true);
    ini.WriteBool(QStringLiteral("Config"), QStringLiteral("AllowInternet"), false);
    const QString config = kKey + QStringLiteral("\\Config");
    // Read past the object, because ReadInteger and ReadBool would hide how the value is spelled
    // in the store.
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, config, QStringLiteral("WinLeft")), QStringLiteral("-3000"));
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, config, QStringLiteral("AllowMapi")), QStringLiteral("1"));
    EXPECT_EQ(RegReadValue(TRegRoot::CurrentUser, config, QStringLiteral("AllowInternet")), QStringLiteral("0"));

    struct TCase {
        const char* stored;
        std::int32_t asInteger;
        bool asBool;
    };
    // The integer column uses 99 as its default, so 99 marks text that is no number: "1,5" and
    // "true" do not parse, while "0x1F" is hexadecimal, 16 + 15 = 31.
    const TCase cases[] = {
        {"0x1F", 31, true}, {"abc", 99, true}, {"0", 0, false},   {"2", 2, true},
        {"-1", -1, true},   {"", 99, true},    {"1,5", 99, true}, {"true", 99, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.stored);
        ini.WriteString(QStringLiteral("Config"), QStringLiteral("Value"), QString::fromUtf8(c.stored));
        // Section and entry are spelled in another case than at the write: the registry looks
        // names up case-folded.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("config"), QStringLiteral("VALUE"), 99), c.asInteger);
        // A Boolean reads as an integer with the default 1 here, so a non-number is True.
        EXPECT_EQ(ini.ReadBool(QStringLiteral("Config"), QStringLiteral("Value"), true), c.asBool);
    }
}

TEST_F(RegIniFileTest, SectionsListAndErase)
{
    TRegIniFile ini(kKey);
    ini.WriteString(QStringLiteral("History"), QStringLiteral("File1"), QStringLiteral("x"));
    ini.WriteString(QStringLiteral("History"), QStringLiteral("File2"), QStringLiteral("y"));
    ini.WriteString(QStringLiteral("Email"), QStringLiteral("SMTPServer"), QStringLiteral("mail"));
    // Names come back in the order they were created, not sorted, so History stands before Email.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("History"), QStringLiteral("Email")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("History")),
              (QStringList{QStringLiteral("File1"), QStringLiteral("File2")}));
    ini.DeleteKey(QStringLiteral("History"), QStringLiteral("File1"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("History"), QStringLiteral("File1")));
    ini.EraseSection(QStringLiteral("History"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("History")));
    // Erasing one section leaves its neighbour's values in place.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Email"), QStringLiteral("SMTPServer"), QString()), QStringLiteral("mail"));
}

TEST_F(RegIniFileTest, AStoreThatCannotBeWrittenStillReads)
{
    config_.MakeUnwritable();
    // The constructor tries to create the key, fails and swallows the error, so the object is
    // still usable.
    TRegIniFile ini(kKey);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("StartWith"), 3), 3);
    try {
        ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("StartWith"), 1);
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        // The write would create the Config key and then set the value. A batch reports the first
        // change it noted, so the message names the key and not StartWith. The root's name is not
        // part of the path shown.
        EXPECT_STREQ(error.what(), "Failed to create key Software\\Vesk Software\\Orbelane\\Config");
    }
}
