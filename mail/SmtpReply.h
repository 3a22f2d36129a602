#pragma once
// Judging an SMTP reply as its bytes arrive. The reader keeps at most kReplyBufferBytes of one
// reply; each time the bytes so far end with LF, they are split into lines (at CR LF, CR or LF)
// and the last line decides: a code other than 2xx or 354 rejects the reply at once, a line
// whose fourth character is not "-" ends it, and a line shorter than three characters decides
// nothing. No Qt here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kReplyBufferBytes = 1023;
// What one reply may take, kept or not. A reply that fills the buffer can no longer end; the
// bytes after it are only counted, and past this many the reply is given up at once instead of
// at the time-out. No real reply comes near it (a reply line is at most 512 bytes).
inline constexpr std::size_t kReplyLimitBytes = 64 * 1024;

enum class TReplyState { Incomplete, Complete, Rejected };

struct TReplyScan {
    TReplyState state = TReplyState::Incomplete;
    std::vector<std::string> lines;  // filled once the bytes end with LF
    std::string rejectText;          // the rejecting line from its fourth character on
};

// Whether a reply line accepts the command: its first character is "2", or it begins "354".
bool ReplyLineAccepted(std::string_view line);

TReplyScan ScanReply(std::string_view received);

// Text split at CR LF, CR or LF; a line end at the very end makes no empty last line.
std::vector<std::string> SplitMailLines(std::string_view text);

// One line of a message's text split at every CR LF, CR or LF, so that no line end goes out
// bare: a line end at the very end leaves an empty last line, and an empty text is one empty
// line.
std::vector<std::string> SplitTextLine(std::string_view text);
