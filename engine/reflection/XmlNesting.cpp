#include "engine/reflection/XmlNesting.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace Kesto::XmlNesting {

namespace {

// Where the parser gives up (its null pointer).
constexpr size_t kStop = static_cast<size_t>(-1);

enum class Node { None,
                  Declaration,
                  Comment,
                  CData,
                  Unknown,
                  Element };

// Whether a declaration's encoding means UTF-8: none named, or a name starting "UTF-8" or "UTF8" in
// any letter case.
bool namesUtf8(const std::string& encoding) {
    auto startsWith = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (encoding.size() < n) return false;
        for (size_t k = 0; k < n; ++k)
            if (std::tolower(static_cast<unsigned char>(encoding[k])) != prefix[k]) return false;
        return true;
    };
    return encoding.empty() || startsWith("utf-8") || startsWith("utf8");
}

// Byte classes: blank space, letters (with every byte from 127 up), digits, and the punctuation a
// name may hold after its first character ("_-.:").
constexpr uint8_t kSpace = 1, kAlpha = 2, kDigit = 4, kNamePunct = 8;

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        uint8_t k = 0;
        if (c == ' ' || (c >= '\t' && c <= '\r')) k |= kSpace;
        if (c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) k |= kAlpha;
        if (c >= '0' && c <= '9') k |= kDigit;
        if (c == '_' || c == '-' || c == '.' || c == ':') k |= kNamePunct;
        classes[size_t(c)] = k;
    }
    return classes;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();

// A start tag read: an element that closes at once ("/>"), one whose content follows, or an error.
enum class Tag { Failed,
                 Empty,
                 Open };

class Walk {
public:
    Walk(const char* text, size_t size) : m_text(reinterpret_cast<const unsigned char*>(text)), m_size(text ? size : 0) {}

    int32_t run(int32_t limit);

private:
    unsigned char byte(size_t i) const { return i < m_size ? m_text[i] : 0; }

    // The parser's classes of a byte (in the "C" locale the program runs in), looked up rather
    // than asked of the C library for every byte of the text.
    static bool isSpace(unsigned char c) { return kClasses[c] & kSpace; }
    // Name characters as the parser takes them: every byte from 127 up counts as a letter.
    static bool isAlpha(unsigned char c) { return kClasses[c] & kAlpha; }
    static bool isAlphaNum(unsigned char c) { return kClasses[c] & (kAlpha | kDigit); }
    static bool isNameChar(unsigned char c) { return kClasses[c] & (kAlpha | kDigit | kNamePunct); }
    static bool isHexDigit(unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // The length of the character starting with lead: whole UTF-8 sequences once the document is
    // read as UTF-8 (a sequence may take the bytes after it whatever they are), else one byte.
    size_t charLength(unsigned char lead) const {
        if (!m_utf8) return 1;
        if (lead >= 0xC2 && lead <= 0xDF) return 2;
        if (lead >= 0xE0 && lead <= 0xEF) return 3;
        if (lead >= 0xF0 && lead <= 0xF4) return 4;
        return 1;
    }

    size_t skipSpace(size_t i) const;
    bool startsWith(size_t i, const char* tag, bool ignoreCase = false) const;
    size_t readName(size_t i) const;
    size_t entity(size_t i, std::string* value) const;
    size_t character(size_t i, std::string* value) const;
    size_t readText(size_t i, const char* end, bool trim, std::string* value = nullptr) const;
    size_t attribute(size_t i, std::string* value = nullptr) const;
    Node identify(size_t i) const;
    size_t declaration(size_t i, std::string& encoding) const;
    size_t unknown(size_t i) const;
    size_t comment(size_t i) const;
    size_t cdata(size_t i) const;
    size_t text(size_t i) const;
    Tag startTag(size_t& i, size_t& nameStart, size_t& nameLength) const;

    const unsigned char* m_text;
    size_t m_size;
    bool m_utf8 = false;
};

// Blank space (and, in UTF-8, the byte-order mark and the two non-characters U+FFFE and U+FFFF);
// kStop at the end of the text.
size_t Walk::skipSpace(size_t i) const {
    if (i == kStop || !byte(i)) return kStop;
    for (;;) {
        if (m_utf8 && byte(i) == 0xEF &&
            ((byte(i + 1) == 0xBB && byte(i + 2) == 0xBF) ||
             (byte(i + 1) == 0xBF && (byte(i + 2) == 0xBE || byte(i + 2) == 0xBF)))) {
            i += 3;
            continue;
        }
        if (!byte(i) || !isSpace(byte(i))) return i;
        ++i;
    }
}

bool Walk::startsWith(size_t i, const char* tag, bool ignoreCase) const {
    if (i == kStop || !byte(i)) return false;
    for (; *tag; ++tag, ++i) {
        const unsigned char c = byte(i);
        if (!c) return false;
        const unsigned char t = static_cast<unsigned char>(*tag);
        if (ignoreCase ? (c >= 128 || std::tolower(c) != std::tolower(t)) : c != t) return false;
    }
    return true;
}

size_t Walk::readName(size_t i) const {
    if (i == kStop || !byte(i) || !(isAlpha(byte(i)) || byte(i) == '_')) return kStop;
    while (isNameChar(byte(i))) ++i;
    return i;
}

// An entity at '&': "&#x...;" and "&#...;" run to the first ';' and are taken when the characters
// just before it, back to the 'x' or the '#', are digits; the five named entities; any other '&'
// stands alone (and adds nothing to the value).
size_t Walk::entity(size_t i, std::string* value) const {
    if (byte(i + 1) == '#' && byte(i + 2)) {
        const bool hex = byte(i + 2) == 'x';
        if (hex && !byte(i + 3)) return kStop;
        size_t end = i + (hex ? 3 : 2);
        while (byte(end) && byte(end) != ';') ++end;
        if (!byte(end)) return kStop;
        unsigned long code = 0;
        unsigned long scale = 1;
        for (size_t k = end - 1; byte(k) != (hex ? 'x' : '#'); --k) {
            const unsigned char c = byte(k);
            if (hex ? !isHexDigit(c) : !(c >= '0' && c <= '9')) return kStop;
            const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            code += scale * digit;
            scale *= hex ? 16 : 10;
        }
        // Only the document's encoding name is ever kept, read before any UTF-8 stepping.
        if (value) value->push_back(static_cast<char>(code));
        return end + 1;
    }
    static const struct {
        const char* text;
        char value;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& named : kNamed) {
        if (startsWith(i, named.text)) {
            if (value) value->push_back(named.value);
            return i + std::strlen(named.text);
        }
    }
    return i + 1;
}

size_t Walk::character(size_t i, std::string* value) const {
    const size_t length = charLength(byte(i));
    if (length == 1 && byte(i) == '&') return entity(i, value);
    if (value) value->push_back(static_cast<char>(byte(i)));
    return i + length;
}

// Text up to end, read character by character (with trim, blank space first is skipped); end is
// stepped over. The parser gives up when the text ends first, or right after end.
size_t Walk::readText(size_t i, const char* end, bool trim, std::string* value) const {
    if (trim) i = skipSpace(i);
    if (i != kStop && end[0] && !end[1] && !value) {
        // One end character and nothing kept (attribute values and element text): the same
        // steps, one byte at a time where the byte is a character of its own.
        const unsigned char last = static_cast<unsigned char>(end[0]);
        for (;;) {
            const unsigned char c = byte(i);
            if (!c || c == last) break;
            if (trim && isSpace(c)) {
                ++i;
            } else if (c < 0x80 && c != '&') {
                ++i;
            } else {
                i = character(i, nullptr);
                if (i == kStop) break;
            }
        }
        if (i != kStop && byte(i)) ++i;
        return i != kStop && byte(i) ? i : kStop;
    }
    while (i != kStop && byte(i) && !startsWith(i, end)) {
        if (trim && isSpace(byte(i))) ++i;
        else i = character(i, value);
    }
    if (i != kStop && byte(i)) i += std::strlen(end);
    return i != kStop && byte(i) ? i : kStop;
}

// name = "value", 'value' or an unquoted value.
size_t Walk::attribute(size_t i, std::string* value) const {
    i = skipSpace(i);
    i = readName(i);
    if (i == kStop || !byte(i)) return kStop;
    i = skipSpace(i);
    if (i == kStop || byte(i) != '=') return kStop;
    i = skipSpace(i + 1);
    if (i == kStop) return kStop;
    const unsigned char quote = byte(i);
    if (quote == '"' || quote == '\'') {
        const char end[2] = {static_cast<char>(quote), 0};
        return readText(i + 1, end, false, value);
    }
    for (unsigned char c = byte(i); c && !isSpace(c) && c != '/' && c != '>'; c = byte(++i)) {
        if (c == '"' || c == '\'') return kStop;
        if (value) value->push_back(static_cast<char>(c));
    }
    return i;
}

Node Walk::identify(size_t i) const {
    i = skipSpace(i);
    if (i == kStop || byte(i) != '<') return Node::None;
    if (startsWith(i, "<?xml", true)) return Node::Declaration;
    if (startsWith(i, "<!--")) return Node::Comment;
    if (startsWith(i, "<![CDATA[")) return Node::CData;
    if (startsWith(i, "<!")) return Node::Unknown;
    if (isAlpha(byte(i + 1)) || byte(i + 1) == '_') return Node::Element;
    return Node::Unknown;
}

// "<?xml" with its version, encoding and standalone attributes (quoted values may hold '>'),
// other words skipped, up to a '>' outside them.
size_t Walk::declaration(size_t i, std::string& encoding) const {
    i += 5;
    while (i != kStop && byte(i)) {
        if (byte(i) == '>') return i + 1;
        i = skipSpace(i);
        if (i == kStop || !byte(i)) break;
        if (startsWith(i, "version", true) || startsWith(i, "standalone", true)) {
            i = attribute(i);
        } else if (startsWith(i, "encoding", true)) {
            encoding.clear();
            i = attribute(i, &encoding);
        } else {
            while (i != kStop && byte(i) && byte(i) != '>' && !isSpace(byte(i))) ++i;
        }
    }
    return kStop;
}

// Any other "<...>": up to the first '>'.
size_t Walk::unknown(size_t i) const {
    ++i;
    while (byte(i) && byte(i) != '>') ++i;
    return byte(i) == '>' ? i + 1 : i;
}

// Comments and CDATA sections end at their first "-->" or "]]>".
size_t Walk::comment(size_t i) const {
    i += 4;
    while (byte(i) && !startsWith(i, "-->")) ++i;
    return byte(i) ? i + 3 : i;
}

size_t Walk::cdata(size_t i) const {
    i += 9;
    while (byte(i) && !startsWith(i, "]]>")) ++i;
    return readText(i, "]]>", false);
}

// Text inside an element, up to the next '<' the character reading meets.
size_t Walk::text(size_t i) const {
    i = readText(i, "<", true);
    return i == kStop ? kStop : i - 1;
}

// The start tag at '<': its name and attributes, up to "/>" or '>'.
Tag Walk::startTag(size_t& i, size_t& nameStart, size_t& nameLength) const {
    nameStart = skipSpace(i + 1);
    size_t at = readName(nameStart);
    if (at == kStop || !byte(at)) return Tag::Failed;
    nameLength = at - nameStart;
    for (;;) {
        at = skipSpace(at);
        if (at == kStop) return Tag::Failed;
        if (byte(at) == '/') {
            if (byte(at + 1) != '>') return Tag::Failed;
            i = at + 2;
            return Tag::Empty;
        }
        if (byte(at) == '>') {
            i = at + 1;
            return Tag::Open;
        }
        // (The parser also stops at an attribute named twice: reading on can only measure more.)
        at = attribute(at);
        if (at == kStop || !byte(at)) return Tag::Failed;
    }
}

int32_t Walk::run(int32_t limit) {
    // A byte-order mark makes the document UTF-8; otherwise the first declaration of the document
    // level decides (no encoding named, or one starting "UTF-8" or "UTF8", means UTF-8).
    m_utf8 = byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
    bool encodingKnown = m_utf8;
    // The elements whose content is being read: where each name starts and its length.
    std::vector<std::pair<size_t, size_t>> open;
    int32_t deepest = 0;
    size_t i = skipSpace(0);
    while (i != kStop && byte(i)) {
        if (!open.empty()) {
            if (byte(i) != '<') {
                i = skipSpace(text(i));
                continue;
            }
            if (startsWith(i, "</")) {
                // The end tag: "</", the name (or a longer one starting with it), blank space and
                // '>'; the parser stops at any other.
                const auto [start, length] = open.back();
                open.pop_back();
                bool same = true;
                for (size_t k = 0; same && k < length; ++k) same = byte(i + 2 + k) == byte(start + k);
                if (!same) return deepest;
                i = skipSpace(i + 2 + length);
                if (i == kStop || byte(i) != '>') return deepest;
                i = skipSpace(i + 1);
                continue;
            }
        }
        switch (identify(i)) {
        case Node::None:
            // Only at the document level: anything but a node ends the document.
            return deepest;
        case Node::Declaration: {
            std::string encoding;
            i = declaration(i, encoding);
            if (!encodingKnown && open.empty()) {
                encodingKnown = true;
                m_utf8 = namesUtf8(encoding);
            }
            break;
        }
        case Node::Comment:
            i = comment(i);
            break;
        case Node::CData:
            i = cdata(i);
            break;
        case Node::Unknown:
            i = unknown(i);
            break;
        case Node::Element: {
            const int32_t level = static_cast<int32_t>(open.size()) + 1;
            if (level > deepest) deepest = level;
            if (deepest > limit) return limit + 1;
            size_t nameStart = 0, nameLength = 0;
            const Tag tag = startTag(i, nameStart, nameLength);
            if (tag == Tag::Failed) return deepest;
            if (tag == Tag::Open) open.emplace_back(nameStart, nameLength);
            break;
        }
        }
        i = skipSpace(i);
    }
    return deepest;
}

} // namespace

int32_t deepestLevel(const char* text, size_t size, int32_t limit) { return Walk(text, size).run(limit); }

} // namespace Kesto::XmlNesting
