/*
 * Tables and literals that pin down how a reply is judged and how text is split. The judging cases
 * pass the whole buffer at once, as the reader does after each read. The two splitting functions
 * are tested apart because they differ in how they treat a line end at the very end.
 */
#include "SmtpReply.h"

#include <gtest/gtest.h>

namespace {

struct TReplyCase {
    const char* name;
    std::string received;
    TReplyState state;
    std::string rejectText;
};

TEST(SmtpReply, LastCompleteLineDecides)
{
    // "250 ok\r\r\n" stays open because the second CR starts an empty last line. "3xx" is rejected
    // because neither a leading 2 nor 354 fits, and its reject text is empty as nothing follows
    // the third character.
    const std::vector<TReplyCase> cases = {
        {"nothing yet", "", TReplyState::Incomplete, ""},
        {"no line end yet", "220 ready", TReplyState::Incomplete, ""},
        {"greeting", "220 ready\r\n", TReplyState::Complete, ""},
        {"code alone", "250\r\n", TReplyState::Complete, ""},
        {"code and blank", "250 \n", TReplyState::Complete, ""},
        {"continued", "220-first\r\n", TReplyState::Incomplete, ""},
        {"multi-line ended", "220-first\r\n220-second\r\n220 last\r\n", TReplyState::Complete, ""},
        {"data go-ahead", "354 go on\r\n", TReplyState::Complete, ""},
        {"rejected", "550 no such user\r\n", TReplyState::Rejected, " no such user"},
        {"rejected while continued", "421-closing\r\n", TReplyState::Rejected, "-closing"},
        {"bare cr ends a line", "250 ok\r\r\n", TReplyState::Incomplete, ""},
        {"short line decides nothing", "25\n", TReplyState::Incomplete, ""},
        {"only the last line counts", "550 no\r\n250 ok\r\n", TReplyState::Complete, ""},
        {"three digits that are not a code", "3xx\n", TReplyState::Rejected, ""},
    };
    for (const TReplyCase& row : cases) {
        SCOPED_TRACE(row.name);
        const TReplyScan scan = ScanReply(row.received);
        EXPECT_EQ(scan.state, row.state);
        // Compared in accepted and open cases too, where it must stay empty.
        EXPECT_EQ(scan.rejectText, row.rejectText);
    }
}

TEST(SmtpReply, LinesSplitAtEveryLineEnd)
{
    EXPECT_EQ(SplitMailLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty line in the middle is kept; the line end at the very end adds none.
    EXPECT_EQ(SplitMailLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitMailLines("\n"), (std::vector<std::string>{""}));
    EXPECT_TRUE(SplitMailLines("").empty());
    EXPECT_EQ(ScanReply("220-a\r\n220 b\r\n").lines, (std::vector<std::string>{"220-a", "220 b"}));
}

TEST(SmtpReply, TextLineKeepsTheLinesAfterEveryLineEnd)
{
    EXPECT_EQ(SplitTextLine(""), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitTextLine("a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(SplitTextLine("a\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(SplitTextLine("\r\n"), (std::vector<std::string>{"", ""}));
    // LF followed by CR is not a pair, so it makes two line ends with an empty line between them.
    EXPECT_EQ(SplitTextLine("a\n\rb\r"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
