/*
 * Splits received bytes into lines and judges the reply by its last one. ScanReply keeps no state
 * between calls, so the caller must pass all bytes of the reply so far each time.
 */
#include "SmtpReply.h"

bool ReplyLineAccepted(std::string_view line)
{
    return (!line.empty() && line[0] == '2') || line.substr(0, 3) == "354";
}

std::vector<std::string> SplitMailLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one line end, but "a\r\r\n" holds two and gives "a" and an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> SplitTextLine(std::string_view text)
{
    std::vector<std::string> lines = SplitMailLines(text);
    // SplitMailLines drops the empty line after a final line end; it is put back here.
    if (text.empty() || text.back() == '\r' || text.back() == '\n')
        lines.emplace_back();
    return lines;
}

TReplyScan ScanReply(std::string_view received)
{
    TReplyScan scan;
    if (received.empty() || received.back() != '\n')
        return scan;
    scan.lines = SplitMailLines(received);
    const std::string& last = scan.lines.back();  // the bytes end with LF: there is a line
    if (last.size() < 3)
        return scan;
    // Tested before the "-", so "421-closing" rejects without waiting for its remaining lines.
    if (!ReplyLineAccepted(last)) {
        scan.state = TReplyState::Rejected;
        scan.rejectText = last.substr(3);
        return scan;
    }
    if (last.size() == 3 || last[3] != '-')
        scan.state = TReplyState::Complete;
    return scan;
}
