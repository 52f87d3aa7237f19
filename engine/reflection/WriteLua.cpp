/*
 * Builds Lua table text in m_text while reflection walks an object. Values and tables start with
 * separator(), which first writes the comma owed by the item before, then a space or a new
 * indented line. The begin methods and reflectPointer() open a brace and raise m_depth, and
 * closeLevel() lowers it, so opens and closes must pair up. Bits in m_oneLineMask remember, per
 * depth, which tables are laid out on one line.
 */
#include "engine/reflection/WriteLua.h"

#include "engine/reflection/ReflectionFiles.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Kesto {

WriteLua::WriteLua() : ReflectiveFunctor(false) { m_text.reserve(4); }

WriteLua::~WriteLua() = default;

bool WriteLua::writeToFile(const std::string& fullPath) {
    if (!ReflectionFiles::writeWhole(fullPath, m_text)) return false;
    m_text.clear();
    return true;
}

// Bit n tells whether the contents of the table at depth n share one line. Levels outside 0 to 63
// have no bit and read as multi-line; the check also keeps the shift within the 64-bit width.
bool WriteLua::mask(int32_t level) const {
    return level >= 0 && level < 64 && ((m_oneLineMask >> level) & 1u);
}

void WriteLua::setMask(int32_t level, bool on) {
    if (level < 0 || level >= 64) return;
    if (on) {
        m_oneLineMask |= uint64_t(1) << level;
    } else {
        m_oneLineMask &= ~(uint64_t(1) << level);
    }
}

void WriteLua::lineEnd() {
    // Skipped for empty text, so that the output does not start with a blank line.
    if (!m_text.empty()) m_text += m_crlf ? "\r\n" : "\n";
}

void WriteLua::tabs() { m_text.append(static_cast<size_t>(m_depth > 0 ? m_depth : 0), '\t'); }

// Writing the comma only when another item follows lets the closing code decide whether the last
// one gets any: 1 and 2 on one line give "{ 1, 2 }".
void WriteLua::separator(bool oneLine) {
    if (m_commaPending) {
        m_text += ',';
        m_commaPending = false;
    }
    if (oneLine) {
        m_text += ' ';
    } else {
        lineEnd();
        tabs();
    }
}

void WriteLua::scalar(const char* key, const char* value) {
    separator(m_oneLineDepth != 0);
    if (key) {
        m_text += key;
        m_text += " = ";
    }
    m_text += value;
    m_commaPending = true;
}

void WriteLua::reflect(bool* v, const char* key, const FieldAttributes*) { scalar(key, *v ? "true" : "false"); }

void WriteLua::reflect(uint64_t* v, const char* key, const FieldAttributes*) {
    char b[32];
    std::snprintf(b, sizeof b, "%" PRIu64, *v);
    scalar(key, b);
}

void WriteLua::reflect(int64_t* v, const char* key, const FieldAttributes*) {
    char b[32];
    std::snprintf(b, sizeof b, "%" PRId64, *v);
    scalar(key, b);
}

void WriteLua::reflect(uint32_t* v, const char* key, const FieldAttributes*) {
    char b[32];
    std::snprintf(b, sizeof b, "%u", *v);
    scalar(key, b);
}

void WriteLua::reflect(int32_t* v, const char* key, const FieldAttributes*) {
    char b[32];
    std::snprintf(b, sizeof b, "%d", *v);
    scalar(key, b);
}

void WriteLua::reflect(uint16_t* v, const char* key, const FieldAttributes* attrs) {
    uint32_t u = *v;
    reflect(&u, key, attrs);
}

void WriteLua::reflect(int16_t* v, const char* key, const FieldAttributes* attrs) {
    int32_t i = *v;
    reflect(&i, key, attrs);
}

void WriteLua::reflect(uint8_t* v, const char* key, const FieldAttributes* attrs) {
    uint32_t u = *v;
    reflect(&u, key, attrs);
}

void WriteLua::reflect(int8_t* v, const char* key, const FieldAttributes* attrs) {
    int32_t i = *v;
    reflect(&i, key, attrs);
}

void WriteLua::reflect(float* v, const char* key, const FieldAttributes*) {
    char b[48];
    // Infinities and NaN have no literal in Lua: write expressions that give them back.
    if (std::isnan(*v)) {
        scalar(key, "(0/0)");
    } else if (std::isinf(*v)) {
        scalar(key, *v > 0 ? "math.huge" : "-math.huge");
    } else {
        // %g prints at most six significant digits, so 0.1f comes out as 0.1.
        std::snprintf(b, sizeof b, "%g", static_cast<double>(*v));
        scalar(key, b);
    }
}

void WriteLua::reflect(std::string* v, const char* key, const FieldAttributes*) {
    separator(mask(m_depth));
    if (key) {
        m_text += key;
        m_text += " = ";
    }
    m_text += '"';
    // Quotes, backslashes, line breaks and every other control character are escaped,
    // so that the written file always parses again.
    for (const char c : *v) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': m_text += "\\\""; break;
        case '\\': m_text += "\\\\"; break;
        case '\n': m_text += "\\n"; break;
        case '\r': m_text += "\\r"; break;
        case '\t': m_text += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                char b[8];
                // Lua reads up to three decimal digits after the backslash, so padding to three
                // keeps a digit that follows separate: byte 1 and then '2' become \0012.
                std::snprintf(b, sizeof b, "\\%03u", static_cast<unsigned>(u));
                m_text += b;
            } else {
                m_text += c;
            }
        }
    }
    m_text += '"';
    m_commaPending = true;
}

void WriteLua::comment(const char* text) {
    // The comma has to precede the "--", since Lua ignores the rest of that line.
    if (m_commaPending) {
        m_text += ',';
        m_commaPending = false;
    }
    m_text += " -- ";
    m_text += text ? text : "";
    m_text += ' ';
}

void WriteLua::commentLine(const char* text) {
    if (m_commaPending) {
        m_text += ',';
        m_commaPending = false;
        // Together with the next call this leaves a blank line between the previous item and the
        // comment.
        lineEnd();
    }
    lineEnd();
    tabs();
    m_text += "-- ";
    m_text += text ? text : "";
}

void WriteLua::openLevel() {
    // The new table's bit is taken from m_oneLineDepth at opening and consulted again at closing,
    // so both braces agree. The opening itself is separated by the bit of the level around it.
    setMask(m_depth + 1, m_oneLineDepth != 0);
    separator(mask(m_depth));
    m_commaPending = false;
}

void WriteLua::closeLevel() {
    --m_depth;
    if (mask(m_depth + 1)) {
        m_text += " }";
    } else {
        if (m_commaPending) m_text += ',';
        m_commaPending = false;
        lineEnd();
        tabs();
        m_text += '}';
    }
}

// A vector without a key (an element of another vector) gets braces of its own, as the reader
// expects a nested table for it.
int32_t WriteLua::beginVector(int32_t count, const char* key, const FieldAttributes* attrs) {
    beginObject(nullptr, key, attrs);
    return count;
}

void WriteLua::endVector(const char* key) {
    (void)key;
    // Dropping the owed comma leaves the last element of a multi-line vector without one;
    // endObject() keeps it, so such objects end in "x = 1,". The flag is then set again for the
    // vector itself.
    m_commaPending = false;
    closeLevel();
    m_commaPending = true;
}

// Each element of a named-element array is a table holding its value under the element key.
void WriteLua::beginArrayElement(int32_t, const char*) { beginObject(nullptr, nullptr, nullptr); }

void WriteLua::endArrayElement(int32_t, const char*) { endObject(nullptr); }

bool WriteLua::beginObject(const Reflective::ClassDesc*, const char* key, const FieldAttributes*) {
    openLevel();
    if (key) {
        m_text += key;
        if (mask(m_depth + 1)) {
            m_text += " = ";
        } else {
            m_text += " =";
            lineEnd();
            tabs();
        }
    }
    m_text += '{';
    ++m_depth;
    return true;
}

void WriteLua::endObject(const char*) {
    closeLevel();
    m_commaPending = true;
}

Reflective* WriteLua::reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                                     const FieldAttributes*) {
    openLevel();
    if (key) {
        m_text += key;
        m_text += " = ";
    }
    // Without a desc no __type__ entry is written, but the brace and the depth are still opened,
    // so this level needs closing too.
    if (!desc) {
        m_text += " {";
        ++m_depth;
        return object;
    }
    const bool oneLine = mask(m_depth + 1);
    if (!oneLine) {
        lineEnd();
        tabs();
    }
    m_text += '{';
    ++m_depth;
    if (oneLine) {
        m_text += ' ';
    } else {
        lineEnd();
        tabs();
    }
    m_text += "__type__ = \"";
    m_text += desc->name;
    m_text += '"';
    // The type entry counts as the first item, so a field after it is preceded by a comma.
    m_commaPending = true;
    return object;
}

} // namespace Kesto
