/*
 * Turns the store's text into an ordered list of keys and back. The reader takes one line at a
 * time: a key line opens a new entry, and each value line after it joins the latest entry. The
 * first fault ends the reading with a code and a line number, and the keys gathered so far are
 * dropped. The writer quotes names and data with the escapes the reader undoes, so a change to one
 * side needs the same change on the other.
 */
#include "RegistryFile_p.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";

// Takes an unsigned char because a UTF-8 byte such as 0xC3 would be negative in a signed char and
// pass the `< 0x20` test. Bytes from 0x80 up count as ordinary text.
bool IsControl(unsigned char ch)
{
    return ch < 0x20 || ch == 0x7F;
}

// Gives -1 for anything but a hex digit. Lower case is accepted for hand-edited files, while
// AppendQuoted writes upper case.
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (IsControl(ch)) {
                out += "\\x";
                // High half first: byte 0x7F gives kHex[7] and kHex[15], written as \x7F.
                out += kHex[ch >> 4];
                out += kHex[ch & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    // On false, pos and out stay wherever reading stopped, so the caller has to drop both.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const char e = line[pos++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both digits must still be on the line. In "\x4" the closing quote is taken as the
            // second digit and HexDigit refuses it.
            if (pos + 2 > line.size())
                return false;
            const int hi = HexDigit(line[pos]);
            const int lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;  // no closing quote
}

bool IsBlank(std::string_view line)
{
    for (const char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Walks the names in a loop, not by recursion, so a very long path costs no stack.
bool IsValidKeyPath(std::string_view path)
{
    std::size_t start = 0;
    std::size_t names = 0;
    while (true) {
        // The root counts as a name: with a limit of 512, the 513th name passes and the 514th is
        // refused.
        if (++names > kMaxRegKeyDepth + 1)  // the root and the keys below it
            return false;
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (!IsValidRegKeyName(name))
            return false;
        if (end == std::string_view::npos)
            return true;
        // After a trailing '\' start equals the path's length, so the next name is empty and the
        // path is refused.
        start = end + 1;
    }
}

}  // namespace

bool IsValidRegKeyName(std::string_view name)
{
    if (name.empty())
        return false;
    // A '\' inside a name would read back as two keys, and a line break would split the key line.
    // Brackets are allowed, since a key line is closed by its last character.
    for (const char c : name)
        if (IsControl(static_cast<unsigned char>(c)) || c == '\\')
            return false;
    return true;
}

TRegFileResult ParseRegistryFile(std::string_view text)
{
    TRegFileResult result;
    auto fail = [&](TRegFileCode code, std::size_t line) {
        result.code = code;
        result.line = line;
        result.keys.clear();
        return result;
    };

    // A UTF-8 byte order mark, as some editors add one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::size_t lineNo = 0;
    bool headerSeen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its newline; pos then lands one past the end and the loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (!headerSeen) {
            // Only the very first line can be the header: a blank line or a comment before it
            // gives MissingHeader.
            if (TrimBlanks(line) != kHeader)
                return fail(TRegFileCode::MissingHeader, lineNo);
            headerSeen = true;
            continue;
        }
        if (IsBlank(line))
            continue;
        line = TrimBlanks(line);
        if (line.front() == ';')
            continue;
        if (line.front() == '[') {
            // The shortest key line is "[K]", three characters; "[]" is refused here.
            if (line.size() < 3 || line.back() != ']')
                return fail(TRegFileCode::BadKeyLine, lineNo);
            const std::string_view path = line.substr(1, line.size() - 2);
            if (!IsValidKeyPath(path))
                return fail(TRegFileCode::BadKeyLine, lineNo);
            // A path seen before gets a second entry; nothing is merged here.
            result.keys.push_back({std::string(path), {}});
            continue;
        }
        TRegFileValue value;
        std::size_t at = 0;
        // The name stays empty for '@', and a quoted empty name gives the same value.
        if (line.front() == '@') {
            at = 1;
        } else if (!ReadQuoted(line, at, value.name)) {
            return fail(TRegFileCode::BadValueLine, lineNo);
        }
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size() || line[at] != '=')
            return fail(TRegFileCode::BadValueLine, lineNo);
        ++at;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        // Trailing blanks were trimmed above, so anything left after the closing quote is a fault.
        if (!ReadQuoted(line, at, value.data) || at != line.size())
            return fail(TRegFileCode::BadValueLine, lineNo);
        // Checked after the line's form, so a malformed line before the first key gives
        // BadValueLine.
        if (result.keys.empty())
            return fail(TRegFileCode::ValueOutsideKey, lineNo);
        result.keys.back().values.push_back(std::move(value));
    }
    // Reached only when there was no line at all, as with an empty text or a lone byte order mark.
    if (!headerSeen)
        return fail(TRegFileCode::MissingHeader, 1);
    return result;
}

std::string FormatRegistryFile(const std::vector<TRegFileKey>& keys)
{
    std::string out(kHeader);
    out += '\n';
    // Paths go out unescaped, and a key without values still gets its line, so empty keys survive
    // a save.
    for (const TRegFileKey& key : keys) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const TRegFileValue& value : key.values) {
            if (value.name.empty())
                out += '@';
            else
                AppendQuoted(out, value.name);
            out += '=';
            AppendQuoted(out, value.data);
            out += '\n';
        }
    }
    return out;
}
