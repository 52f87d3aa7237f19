/*
 * Reads reflected fields out of the tables left by a Lua script that has been loaded and run. A
 * scalar is fetched from the script's current table by its key, or by the top of m_indexStack when
 * it has no key. Vectors, array elements and objects try to enter a nested table and leave a flag
 * on m_pushedStack telling whether they did, which the matching end call uses to step out again.
 * Loading must therefore come first, and begin and end calls must pair up, after a failed begin as
 * well.
 */
#include "engine/reflection/ReadLua.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/NumberConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kesto {

ReadLua::ReadLua() : ReflectiveFunctor(true) {
    m_indexStack.reserve(10);
    m_pushedStack.reserve(10);
}

ReadLua::~ReadLua() = default;

void ReadLua::setClassesSet(const ClassesSet* set) { m_set = set ? set : ClassesSet::getDefault(); }

bool ReadLua::loadFile(const char* path, const char* directory) {
    // The script runs only if it loaded, and the error text is copied for either failure. A later
    // success does not clear errorText, so the return value is what tells the outcome.
    if (!m_script.loadFile(path, directory) || !m_script.run()) {
        errorText = m_script.getErrorText();
        return false;
    }
    return true;
}

bool ReadLua::loadBuffer(const char* text, size_t length, const char* chunkName) {
    if (!m_script.loadBuffer(text, length, chunkName) || !m_script.run()) {
        errorText = m_script.getErrorText();
        return false;
    }
    return true;
}

void ReadLua::close() { m_script.close(); }

std::string ReadLua::errorLine() const {
    std::string line = errorText;
    // Line breaks become spaces and trailing spaces are cut, so "a\nb\n" gives "a b".
    std::replace(line.begin(), line.end(), '\n', ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

void ReadLua::warnWrongType(const char* key, const char* expected) {
    // The value is looked up again by the same key or index, so callers must not have moved to
    // another table in between.
    const char* type = m_script.valueTypeName(key, m_indexStack.empty() ? 0 : m_indexStack.back());
    if (!type) return; // a missing value keeps the default without a word
    std::string where;
    m_script.getPath(where);
    const std::string file = m_script.getFileName();
    const int32_t index = m_indexStack.empty() ? 0 : m_indexStack.back();
    const std::string name = key ? std::string("\"") + key + "\"" : "element " + std::to_string(index);
    // The last character of the path is dropped before the comma: with file units.lua, path "a.b."
    // and key speed, the text reads: units.lua: a.b, "speed" is a table, not a number; its value
    // is kept.
    printText("Warning: %s%s%s%s is a %s, not %s; its value is kept\n", file.empty() ? "" : file.c_str(),
              file.empty() ? "" : ": ", where.empty() ? "" : (where.substr(0, where.size() - 1) + ", ").c_str(),
              name.c_str(), type, expected);
}

bool ReadLua::takeNumber(const char* key, double& out) {
    m_script.pushValue(key, m_indexStack.empty() ? 0 : m_indexStack.back());
    const bool got = m_script.getNumber(out);
    // Popped before any warning, because warnWrongType makes its own lookup.
    m_script.pop();
    if (!got) {
        warnWrongType(key, "a number");
    } else if (std::isnan(out)) {
        warnWrongType(key, "a number that is not NaN");
        return false;
    }
    return got;
}

bool ReadLua::readSigned(int32_t& v, const char* key, const FieldAttributes* attrs) {
    double n = 0;
    int64_t i = 0;
    if (!takeNumber(key, n) || !NumberConvert::toInt64(n, i)) return false;
    // Keeps the low 32 bits, so an i of 4294967295 becomes -1. The clamp comes after this wrap:
    // with a range of 0 to 10 that value ends as 0, not 10.
    v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i)));
    if (const FieldAttributes::Entry* clamp = attrs ? attrs->find(kFieldIntClamp) : nullptr) {
        if (v < clamp->a.i) {
            v = clamp->a.i;
        } else if (v > clamp->b.i) {
            v = clamp->b.i;
        }
    }
    return true;
}

bool ReadLua::readUnsigned(uint32_t& v, const char* key, const FieldAttributes* attrs) {
    double n = 0;
    if (!takeNumber(key, n) || !NumberConvert::toUint32Modulo(n, v)) return false;
    if (const FieldAttributes::Entry* clamp = attrs ? attrs->find(kFieldIntClamp) : nullptr) {
        // The bounds are held as signed numbers and compared as unsigned ones, so a high of -1
        // stands for 4294967295 and sets no upper limit.
        const uint32_t low = static_cast<uint32_t>(clamp->a.i), high = static_cast<uint32_t>(clamp->b.i);
        if (v < low) {
            v = low;
        } else if (v > high) {
            v = high;
        }
    }
    return true;
}

void ReadLua::reflect(bool* v, const char* key, const FieldAttributes*) {
    m_script.pushValue(key, m_indexStack.empty() ? 0 : m_indexStack.back());
    if (!m_script.getBool(*v)) warnWrongType(key, "a boolean");
}

void ReadLua::reflect(uint64_t* v, const char* key, const FieldAttributes*) {
    uint32_t u = 0;
    double n = 0;
    // The value passes through a uint32_t, so a successful read leaves the upper half of *v zero.
    if (takeNumber(key, n) && NumberConvert::toUint32Modulo(n, u)) *v = u;
}

void ReadLua::reflect(int64_t* v, const char* key, const FieldAttributes*) {
    double n = 0;
    int64_t i = 0;
    if (takeNumber(key, n) && NumberConvert::toInt64(n, i)) *v = i;
}

void ReadLua::reflect(uint32_t* v, const char* key, const FieldAttributes* attrs) {
    // Works on a copy, so a failed read cannot disturb the field.
    uint32_t u = *v;
    if (readUnsigned(u, key, attrs)) *v = u;
}

void ReadLua::reflect(int32_t* v, const char* key, const FieldAttributes* attrs) {
    int32_t i = *v;
    if (readSigned(i, key, attrs)) *v = i;
}

void ReadLua::reflect(uint16_t* v, const char* key, const FieldAttributes* attrs) {
    uint32_t u = *v;
    // Clamping happens on 32 bits before the narrowing cast; without a clamp the value wraps, so
    // 70000 is stored as 4464. The other narrow overloads work the same way.
    if (readUnsigned(u, key, attrs)) *v = static_cast<uint16_t>(u);
}

void ReadLua::reflect(int16_t* v, const char* key, const FieldAttributes* attrs) {
    int32_t i = *v;
    if (readSigned(i, key, attrs)) *v = static_cast<int16_t>(i);
}

void ReadLua::reflect(uint8_t* v, const char* key, const FieldAttributes* attrs) {
    uint32_t u = *v;
    if (readUnsigned(u, key, attrs)) *v = static_cast<uint8_t>(u);
}

void ReadLua::reflect(int8_t* v, const char* key, const FieldAttributes* attrs) {
    int32_t i = *v;
    if (readSigned(i, key, attrs)) *v = static_cast<int8_t>(i);
}

void ReadLua::reflect(float* v, const char* key, const FieldAttributes* attrs) {
    double n = 0;
    if (!takeNumber(key, n)) return;
    float f = NumberConvert::toFloat(n);
    if (const FieldAttributes::Entry* clamp = attrs ? attrs->find(kFieldFloatClamp) : nullptr) {
        // A value equal to a bound stays as it is, and the comparison is made after the conversion
        // to float.
        if (f < clamp->a.f) {
            f = clamp->a.f;
        } else if (f > clamp->b.f) {
            f = clamp->b.f;
        }
    }
    *v = f;
}

void ReadLua::reflect(std::string* v, const char* key, const FieldAttributes*) {
    m_script.pushValue(key, m_indexStack.empty() ? 0 : m_indexStack.back());
    if (m_script.getString(*v)) return;
    const char* type = m_script.valueTypeName(key, m_indexStack.empty() ? 0 : m_indexStack.back());
    if (type && std::strcmp(type, "string") != 0) warnWrongType(key, "a string"); // "" counts as missing
}

int32_t ReadLua::beginVector(int32_t, const char* key, const FieldAttributes*) {
    // Taken before the new level is pushed: for a list inside a list this is the outer position,
    // which selects the inner table. -1 means that no list is open.
    const int32_t parentIndex = m_indexStack.empty() ? -1 : m_indexStack.back();
    // Pushed even when no table is found, because endVector pops one level regardless.
    m_indexStack.push_back(1);
    bool pushed = false;
    if (key) {
        pushed = m_script.pushField(key);
        if (!pushed) warnWrongType(key, "a table");
    } else if (parentIndex >= 0) {
        pushed = m_script.pushIndex(parentIndex);
    } else if (m_script.getDepth() > 0) {
        // No key outside any list: the array part of the current table.
        m_pushedStack.push_back(0);
        return static_cast<int32_t>(m_script.tableLength());
    }
    m_pushedStack.push_back(pushed ? 1 : 0);
    return pushed ? static_cast<int32_t>(m_script.tableLength()) : 0;
}

void ReadLua::popPushed() {
    if (m_pushedStack.empty()) return;
    // A zero flag means that begin entered no table, and popping one here would leave the parent's
    // table too early.
    if (m_pushedStack.back()) m_script.popTable();
    m_pushedStack.pop_back();
}

void ReadLua::endVector(const char*) {
    popPushed();
    if (!m_indexStack.empty()) m_indexStack.pop_back();
}

void ReadLua::setIndex(int32_t index, const char*, void*) {
    // Reflected indices start at 0 and Lua's at 1, so element 0 is read from position 1.
    if (!m_indexStack.empty()) m_indexStack.back() = index + 1;
}

void ReadLua::beginArrayElement(int32_t index, const char*) {
    // The table is entered directly and m_indexStack is left alone, unlike in setIndex, which only
    // moves the position for later lookups without a key.
    m_pushedStack.push_back(m_script.pushIndex(index + 1) ? 1 : 0);
}

void ReadLua::endArrayElement(int32_t, const char*) { popPushed(); }

bool ReadLua::beginObject(const Reflective::ClassDesc*, const char* key, const FieldAttributes* attrs) {
    // An inline object has no table of its own: its fields are read from the current one, and the
    // zero flag keeps endObject from leaving it.
    if (hasAttribute(attrs, kFieldInline)) {
        m_pushedStack.push_back(0);
        return true;
    }
    const bool pushed = key ? m_script.pushField(key)
                            : m_script.pushIndex(m_indexStack.empty() ? 0 : m_indexStack.back());
    if (!pushed && key) warnWrongType(key, "a table");
    m_pushedStack.push_back(pushed ? 1 : 0);
    // The flag is on the stack whatever the result, so endObject has to follow a false result too.
    return pushed;
}

void ReadLua::endObject(const char*) { popPushed(); }

// The object passed in is ignored and a new one is made from "__type__". None of the returns
// undoes beginObject, so endObject must follow even a null result.
Reflective* ReadLua::reflectPointer(Reflective*, const Reflective::ClassDesc* desc, const char* key,
                                    const FieldAttributes* attrs) {
    if (!beginObject(desc, key, attrs)) return nullptr;
    std::string type;
    m_script.pushValue("__type__", 0);
    m_script.getString(type);
    if (type.empty()) {
        m_script.getPath(errorLocation);
        errorText = "The \"__type__\" attribute is missing.";
        return nullptr;
    }
    const uint32_t hash = djb2Hash(type.c_str());
    // Records the text next to its hash, so that the name can be found from the hash later.
    registerHashedName(hash, type.c_str());
    std::string error;
    Reflective* object = createReflective(m_set, hash, desc, &error);
    if (!object) {
        m_script.getPath(errorLocation);
        errorText = error;
        logMessage("ReadLua: %s", error.c_str());
    }
    return object;
}

} // namespace Kesto
