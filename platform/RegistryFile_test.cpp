/*
 * Checks the reader and writer of the store's text against each other and against hand-written
 * files. Fixed texts pin what is accepted and which code and line each fault gives, and a round
 * trip shows that awkward names and data come back unchanged. The last part hands the parser to
 * the shared reader contract through a small adapter, then checks that the adapter's sample really
 * parses.
 */
#include "RegistryFile_p.h"

#include "ReaderContract.h"

#include <gtest/gtest.h>

namespace {

// One faulty text with the code and the 1-based line expected for it; the name labels a failure in
// the test's output.
struct TParseCase {
    const char* name;
    std::string text;
    TRegFileCode code;
    std::size_t line;
};

}  // namespace

TEST(RegistryFile, ParsesKeysAndValuesInOrder)
{
    // Mixes the liberties the reader allows: a byte order mark, CRLF line ends, a blank line, a
    // comment, and blanks around '@' and '='.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n\r\n; a comment\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
                             "\"One\"=\"1\"\r\n  @ = \"unnamed\"  \r\n[HKEY_CLASSES_ROOT\\.txt]\r\n";
    const TRegFileResult result = ParseRegistryFile(text);
    ASSERT_EQ(result.code, TRegFileCode::Ok);
    ASSERT_EQ(result.keys.size(), 2u);
    EXPECT_EQ(result.keys[0].path, "HKEY_CURRENT_USER\\Software\\A");
    ASSERT_EQ(result.keys[0].values.size(), 2u);
    EXPECT_EQ(result.keys[0].values[0], (TRegFileValue{"One", "1"}));
    EXPECT_EQ(result.keys[0].values[1], (TRegFileValue{"", "unnamed"}));
    EXPECT_EQ(result.keys[1].path, "HKEY_CLASSES_ROOT\\.txt");
    // A key line with no values below it still counts as a key.
    EXPECT_TRUE(result.keys[1].values.empty());
}

TEST(RegistryFile, RejectsWhatItCannotRead)
{
    const TParseCase cases[] = {
        {"empty file", "", TRegFileCode::MissingHeader, 1},
        {"other header", "Windows Registry Editor Version 5.00\n", TRegFileCode::MissingHeader, 1},
        {"key without bracket", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", TRegFileCode::BadKeyLine, 2},
        {"empty key name", "REGEDIT4\n[HKEY_CURRENT_USER\\\\A]\n", TRegFileCode::BadKeyLine, 2},
        {"control in key", "REGEDIT4\n[HKEY_CURRENT_USER\\A\x01]\n", TRegFileCode::BadKeyLine, 2},
        {"value first", "REGEDIT4\n\"A\"=\"1\"\n", TRegFileCode::ValueOutsideKey, 2},
        {"unquoted data", "REGEDIT4\n[K]\n\"A\"=1\n", TRegFileCode::BadValueLine, 3},
        {"dword data", "REGEDIT4\n[K]\n\"A\"=dword:00000001\n", TRegFileCode::BadValueLine, 3},
        {"open quote", "REGEDIT4\n[K]\n\"A\"=\"1\n", TRegFileCode::BadValueLine, 3},
        {"unknown escape", "REGEDIT4\n[K]\n\"A\"=\"\\q\"\n", TRegFileCode::BadValueLine, 3},
        {"short hex escape", "REGEDIT4\n[K]\n\"A\"=\"\\x4\"\n", TRegFileCode::BadValueLine, 3},
        {"trailing text", "REGEDIT4\n[K]\n\"A\"=\"1\" x\n", TRegFileCode::BadValueLine, 3},
        {"no equals", "REGEDIT4\n[K]\n\"A\"\n", TRegFileCode::BadValueLine, 3},
        {"escape at end", "REGEDIT4\n[K]\n\"A\"=\"\\", TRegFileCode::BadValueLine, 3},
    };
    for (const TParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRegFileResult result = ParseRegistryFile(c.text);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.line, c.line);
        // Holds even where "[K]" had been read before the fault: a failed parse hands back no
        // partial list.
        EXPECT_TRUE(result.keys.empty());
    }
}

TEST(RegistryFile, KeysNestAtMost512Deep)
{
    std::string path = "HKEY_CURRENT_USER";
    // Builds the root and 512 names below it, the deepest path allowed; the second check adds one
    // more name and must fail.
    for (std::size_t i = 0; i < kMaxRegKeyDepth; ++i)
        path += "\\K";
    EXPECT_EQ(ParseRegistryFile("REGEDIT4\n[" + path + "]\n").code, TRegFileCode::Ok);
    EXPECT_EQ(ParseRegistryFile("REGEDIT4\n[" + path + "\\K]\n").code, TRegFileCode::BadKeyLine);
}

TEST(RegistryFile, AnyTextSurvivesARoundTrip)
{
    // Picks text that could be mistaken for syntax: line breaks, a quote and a backslash in a
    // name, control bytes, an empty name, empty data, UTF-8, and a key name that itself ends in
    // ']'.
    std::vector<TRegFileKey> keys = {
        {"HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\History",
         {{"File1", "|1||0|||0||||/tmp/a|b c.txt"},
          {"File2", "line one\nline two\r\n"},
          {"We\"ird\\Name", "tab\there \x01\x7F end"},
          {"", "unnamed"},
          {"Utf8", "\xC3\xBC\xC3\xB1\xC3\xAF"},
          {"Empty", ""}}},
        {"HKEY_LOCAL_MACHINE\\Software\\[brackets]", {}},
    };
    const std::string text = FormatRegistryFile(keys);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    // The breaks must appear as the two characters \n and \r; a raw newline would end the value's
    // line too early.
    EXPECT_NE(text.find("\"File2\"=\"line one\\nline two\\r\\n\""), std::string::npos);
    const TRegFileResult back = ParseRegistryFile(text);
    ASSERT_EQ(back.code, TRegFileCode::Ok);
    EXPECT_EQ(back.keys, keys);
}

namespace {

// The settings file under the readers' contract: any cut of a valid file parses or gives one
// of the parser's codes.
struct TRegistryFileContract {
    static std::vector<std::uint8_t> ValidInput()
    {
        // Uses every escape the reader knows and both line endings, so cuts can fall inside an
        // escape, a quoted text, a key line or the header. The doubled backslashes put the escapes
        // themselves in the file, not the bytes they stand for.
        const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n\r\n; settings\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\r\n"
                                 "\"WinLeft\"=\"100\"\r\n"
                                 "  @ = \"unnamed\"  \r\n"
                                 "\"Escapes\"=\"a\\\\b \\\"q\\\" \\n\\r\\t \\x01\\x7F\"\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\History]\n"
                                 "\"File1\"=\"|1||0|||0||||/tmp/a b.txt\"\n";
        return {text.begin(), text.end()};
    }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        // The bytes are viewed in place, not copied; only the code goes on to the contract, while
        // the keys and the line number are dropped.
        const TRegFileResult result =
            ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return result.code == TRegFileCode::Ok ? TReaderOutcome::Result()
                                               : TReaderOutcome::Error(static_cast<int>(result.code));
    }
    // Lists the failure codes by name and leaves out Ok, so an error carrying Ok is not accepted.
    // A new TRegFileCode has to be added here as well.
    static bool IsOwnError(int code)
    {
        return code == static_cast<int>(TRegFileCode::MissingHeader) ||
               code == static_cast<int>(TRegFileCode::BadKeyLine) ||
               code == static_cast<int>(TRegFileCode::BadValueLine) ||
               code == static_cast<int>(TRegFileCode::ValueOutsideKey);
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(RegistryFile, ReaderContract, TRegistryFileContract);
// The store reads its file whole; it takes no byte source.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByteSourceReaderContract);

}  // namespace

// Cuts of the sample may fail with a code, so this pins that the whole sample is accepted and that
// its escapes decode to the intended bytes.
TEST(RegistryFile, TheContractInputHoldsWhatItShows)
{
    const std::vector<std::uint8_t> bytes = TRegistryFileContract::ValidInput();
    const TRegFileResult result =
        ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(result.code, TRegFileCode::Ok);
    ASSERT_EQ(result.keys.size(), 2u);
    ASSERT_EQ(result.keys[0].values.size(), 3u);
    EXPECT_EQ(result.keys[0].values[2], (TRegFileValue{"Escapes", "a\\b \"q\" \n\r\t \x01\x7F"}));
    EXPECT_EQ(result.keys[1].values[0], (TRegFileValue{"File1", "|1||0|||0||||/tmp/a b.txt"}));
}
