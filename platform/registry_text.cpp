/*
 * Parses and writes the REGEDIT4 text of the registry file. Parsing reads physical lines through
 * LineReader into Parser, which keeps the key of the last good section line in current_ and adds
 * each value line to it; bad lines are counted, up to kMaxReported of them are described, and
 * everything else still goes into the tree. Writing walks the tree depth first: the hive's own
 * values go in a bare HKEY_CURRENT_USER section and each key gets its own section with its full
 * path. appendData chooses quoted text, dword: or a hex list for each value.
 */
#include "platform/registry_text.h"

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace plat {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHive = "HKEY_CURRENT_USER";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Characters after which a hex list wraps, counted from the start of the value's line.
constexpr std::size_t kHexLineWidth = 76;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// 1 to maxDigits hex digits and nothing else.
std::optional<std::uint32_t> parseHex(std::string_view s, std::size_t maxDigits) {
    // Each character must be a hex digit, so signs, blanks and 0x prefixes fail; eight digits fit
    // uint32_t exactly, so the shift can't overflow. E.g. "2a" with maxDigits 2 gives 42, and
    // "100" gives nullopt.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = hexDigitValue(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | std::uint32_t(d);
    }
    return v;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    // Case-insensitive for ASCII letters only, through the same folding as key names.
    return s.size() >= prefix.size() && regNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Physical lines with their numbers; CR before LF dropped.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    // A last line without a newline is still returned, and a trailing newline yields no extra
    // empty line because rest_ is then empty.
    bool next(std::string_view& line) {
        if (rest_.empty()) return false;
        std::size_t nl = rest_.find('\n');
        line = rest_.substr(0, nl);
        rest_ = nl == std::string_view::npos ? std::string_view() : rest_.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number_;
        return true;
    }
    std::size_t number() const { return number_; }

private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

// Reads a quoted text at the start of s (which begins with the quote); on
// success s is left after the closing quote.
std::optional<std::string> readQuoted(std::string_view& s, std::string& why) {
    std::string out;
    std::size_t i = 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                why = "backslash not followed by \\ or \" inside quotes";
                return std::nullopt;
            }
            ++i;
            c = s[i];
        }
        out.push_back(c);
        ++i;
    }
    why = "missing closing quote";
    return std::nullopt;
}

class Parser {
public:
    explicit Parser(std::string_view text) : lines_(text) {}

    RegTextParse run() {
        std::string_view line;
        // A missing or wrong header stops parsing at once and leaves the hive empty.
        if (!lines_.next(line) || !isHeader(line)) {
            error(1, "not a REGEDIT4 file (first line must be \"REGEDIT4\")");
            return std::move(out_);
        }
        while (lines_.next(line)) {
            // Taken before parsing, since a continued hex list advances the reader and its error
            // must name the line where it began.
            std::size_t at = lines_.number();
            std::string_view s = trimLeft(line);
            // Lines are trimmed on the left only; blank lines and ; comments are skipped, lines
            // starting with [ are sections and all others are values.
            if (s.empty() || s.front() == ';') continue;
            std::string why;
            bool fine = s.front() == '[' ? keyLine(s, why) : valueLine(s, why);
            if (!fine) error(at, why);
        }
        return std::move(out_);
    }

private:
    static bool isHeader(std::string_view line) {
        // Allows the byte-order mark and trailing blanks, but the comparison with the header is
        // case-sensitive.
        if (line.substr(0, kBom.size()) == kBom) line.remove_prefix(kBom.size());
        return trimRight(line) == kHeader;
    }

    void error(std::size_t line, std::string reason) {
        // errorCount counts every bad line while errors stops at kMaxReported, e.g. 80 bad lines
        // keep 50 descriptions and a count of 80.
        if (out_.errors.size() < RegTextParse::kMaxReported)
            out_.errors.push_back(RegTextError{line, std::move(reason)});
        ++out_.errorCount;
    }

    bool keyLine(std::string_view s, std::string& why) {
        // Until a section parses, values have no home.
        current_ = nullptr;
        // The last ] closes the path, so key names may contain ]; only blanks may follow it.
        std::size_t close = s.rfind(']');
        if (close == std::string_view::npos || !trimLeft(s.substr(close + 1)).empty()) {
            why = "key line without closing ]";
            return false;
        }
        std::string_view path = s.substr(1, close - 1);
        if (!path.empty() && path.front() == '-') {
            why = "key deletion lines are not supported";
            return false;
        }
        std::size_t sep = path.find('\\');
        // The hive name matches case-insensitively; a bare [HKEY_CURRENT_USER] selects the root,
        // while [HKEY_CURRENT_USER\] is an empty key name. E.g. [hkey_current_user\Soft\App]
        // selects Soft and then App, creating both.
        if (!regNamesEqual(path.substr(0, sep), kHive)) {
            why = "key outside HKEY_CURRENT_USER";
            return false;
        }
        std::string_view below = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
        if (sep != std::string_view::npos && below.empty()) {
            why = "empty key name";
            return false;
        }
        auto parts = splitKeyPath(below);
        if (!parts) {
            why = "invalid key name or key nested too deeply";
            return false;
        }
        current_ = &out_.root.findOrAdd(*parts);
        return true;
    }

    bool valueLine(std::string_view s, std::string& why) {
        if (!current_) {
            why = "value line outside a valid key";
            return false;
        }
        std::string name;
        // @ names the default value, stored under the empty name.
        if (s.front() == '@') {
            s.remove_prefix(1);
        } else if (s.front() == '"') {
            auto quoted = readQuoted(s, why);
            if (!quoted) return false;
            name = std::move(*quoted);
            // A quoted name is unescaped first and then checked like the names setValue accepts.
            if (!isValidValueName(name)) {
                why = "invalid value name";
                return false;
            }
        } else {
            why = "line is neither a key nor a value";
            return false;
        }
        s = trimLeft(s);
        if (s.empty() || s.front() != '=') {
            why = "missing = after the value name";
            return false;
        }
        s = trimLeft(s.substr(1));
        auto value = readData(s, why);
        if (!value) return false;
        current_->setValue(name, *value);
        return true;
    }

    std::optional<RegValue> readData(std::string_view s, std::string& why) {
        // Quoted text becomes REG_SZ with a terminating zero added; dword: stores four
        // little-endian bytes; hex: is REG_BINARY and hex(t): any type t, e.g. hex(7):61,00 gives
        // type 7 with the bytes 61 00.
        if (!s.empty() && s.front() == '"') {
            auto text = readQuoted(s, why);
            if (!text) return std::nullopt;
            if (!trimLeft(s).empty()) {
                why = "text after the closing quote";
                return std::nullopt;
            }
            return RegValue::string(*text);
        }
        if (startsWithNoCase(s, "dword:")) {
            // Blanks are trimmed only on the right, so "dword: 2a" fails.
            auto n = parseHex(trimRight(s.substr(6)), 8);
            if (!n) {
                why = "dword: needs 1 to 8 hex digits";
                return std::nullopt;
            }
            return RegValue::dword(*n);
        }
        if (startsWithNoCase(s, "hex")) {
            s.remove_prefix(3);
            std::uint32_t type = kRegBinary;
            if (!s.empty() && s.front() == '(') {
                std::size_t close = s.find(')');
                auto t = close == std::string_view::npos ? std::nullopt : parseHex(s.substr(1, close - 1), 8);
                if (!t) {
                    why = "hex( needs a type of 1 to 8 hex digits and )";
                    return std::nullopt;
                }
                type = *t;
                s.remove_prefix(close + 1);
            }
            if (s.empty() || s.front() != ':') {
                why = "missing : after hex";
                return std::nullopt;
            }
            RegValue v{type, {}};
            if (!readHexList(s.substr(1), v.data, why)) return std::nullopt;
            return v;
        }
        why = s.empty() ? "missing value data" : "unknown value data";
        return std::nullopt;
    }

    // Bytes separated by commas; a line ending in "\" (after the comma that
    // separates it from the next byte) goes on on the next line.
    bool readHexList(std::string_view s, std::vector<std::uint8_t>& out, std::string& why) {
        // Each pass handles one physical line: a trailing backslash marks a continuation and the
        // comma before it is dropped, then each comma-separated item must be one or two hex
        // digits. E.g. "61,62,\" followed by "  63" gives 61 62 63; an empty list after hex: gives
        // no bytes, and "61,,62" fails on the empty item.
        for (;;) {
            s = trimRight(s);
            bool more = !s.empty() && s.back() == '\\';
            if (more) {
                s = trimRight(s.substr(0, s.size() - 1));
                if (!s.empty() && s.back() == ',') s.remove_suffix(1);
            }
            while (!s.empty()) {
                std::size_t comma = s.find(',');
                auto b = parseHex(trimRight(trimLeft(s.substr(0, comma))), 2);
                if (!b) {
                    why = "hex list item is not a byte";
                    return false;
                }
                out.push_back(static_cast<std::uint8_t>(*b));
                if (comma == std::string_view::npos) break;
                s = s.substr(comma + 1);
                if (s.empty()) {
                    why = "hex list ends with a comma";
                    return false;
                }
            }
            if (!more) return true;
            std::string_view next;
            // Reading the next line here consumes it, so run never sees continuation lines.
            if (!lines_.next(next)) {
                why = "hex list continues past the end of the file";
                return false;
            }
            s = trimLeft(next);
        }
    }

    LineReader lines_;
    RegTextParse out_;
    RegKeyNode* current_ = nullptr;
};

// Escapes exactly what readQuoted unescapes, so the text reads back unchanged.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

bool quotable(const RegValue& v) {
    // Only a REG_SZ whose bytes end in one zero with no control byte before it is quoted; an inner
    // zero counts as a control byte. Such text holds no newline, so it stays on one line. E.g.
    // bytes a b 0 are quoted, while a tab b 0, or a b without a terminator, go out as hex(1):.
    if (v.type != kRegSz || v.data.empty() || v.data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < v.data.size(); ++i)
        if (v.data[i] < 0x20 || v.data[i] == 0x7F) return false;
    return true;
}

void appendHexDigits(std::string& out, std::uint32_t v, int digits) {
    // Writes the lowest digits*4 bits, most significant first and zero-padded; e.g. 42 with 8
    // digits gives 0000002a.
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 0xF]);
}

// The value's data as the file writes it. A hex list wraps after lineWidth characters of its
// line (lineStart: where the line began in out), or never with lineWidth 0; at most maxBytes
// of it are written, "..." standing for the rest.
void appendData(std::string& out, const RegValue& v, std::size_t lineStart, std::size_t lineWidth,
                std::size_t maxBytes = SIZE_MAX) {
    // Order matters: a quotable REG_SZ first, then a four-byte REG_DWORD, and anything else as a
    // hex list, so a DWORD of another size still keeps its exact bytes.
    if (quotable(v)) {
        const std::string_view text(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
        appendQuoted(out, text.substr(0, maxBytes));
        if (text.size() > maxBytes) out += "...";
        return;
    }
    if (auto n = v.number()) {
        out += "dword:";
        appendHexDigits(out, *n, 8);
        return;
    }
    if (v.type == kRegBinary) {
        out += "hex:";
    } else {
        out += "hex(";
        // The type gets no leading zeros: type 7 gives hex(7), 0x100 gives hex(100), and type 0
        // still gets one digit.
        int digits = 1;
        while (digits < 8 && (v.type >> (digits * 4)) != 0) ++digits;
        appendHexDigits(out, v.type, digits);
        out += "):";
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        if (i == maxBytes) {
            out += "...";
            break;
        }
        appendHexDigits(out, v.data[i], 2);
        if (i + 1 == v.data.size()) break;
        out.push_back(',');
        // The wrap comes after the comma, so each broken line ends with ",\" and the next begins
        // with two spaces; lineStart is set two back so those spaces count toward the new line's
        // width.
        if (lineWidth != 0 && out.size() - lineStart > lineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void appendValue(std::string& out, const RegNamedValue& nv) {
    // Taken before the name is written, so the name's length counts toward the first wrap.
    const std::size_t lineStart = out.size();
    if (nv.name.empty())
        out.push_back('@');
    else
        appendQuoted(out, nv.name);
    out.push_back('=');
    appendData(out, nv.value, lineStart, kHexLineWidth);
    out.push_back('\n');
}

void appendSection(std::string& out, std::string& path, const RegKeyNode& key) {
    // A section is written for every key, even one without values, so empty keys survive a reload.
    out += '[';
    out += path;
    out += "]\n";
    for (const RegNamedValue& nv : key.values()) appendValue(out, nv);
    out.push_back('\n');
    for (const RegKeyNode& child : key.children()) {
        // path is one shared buffer, extended by each child's name and cut back afterwards, so the
        // full path is built for a tree of any depth; children are visited in their sorted order.
        std::size_t keep = path.size();
        path += '\\';
        path += child.name();
        appendSection(out, path, child);
        path.resize(keep);
    }
}

}  // namespace

RegTextParse parseRegText(std::string_view text) { return Parser(text).run(); }

std::string formatRegData(const RegValue& value, std::size_t maxBytes) {
    std::string out;
    // lineWidth 0 keeps the output on one line; maxBytes counts data bytes for a hex list and text
    // bytes for a quoted string.
    appendData(out, value, 0, 0, maxBytes);
    return out;
}

std::string formatRegText(const RegKeyNode& root) {
    std::string out(kHeader);
    out += "\n\n";
    std::string path(kHive);
    // The bare hive section is written only when the root has values; a child section's path
    // selects its key without it.
    if (!root.values().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegNamedValue& nv : root.values()) appendValue(out, nv);
        out.push_back('\n');
    }
    for (const RegKeyNode& child : root.children()) {
        path.resize(kHive.size());
        path += '\\';
        path += child.name();
        appendSection(out, path, child);
    }
    return out;
}

}  // namespace plat
