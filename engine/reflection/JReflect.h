#pragma once
// JSON visitors over a rapidjson document: JReader reads fields out of a parsed document,
// JWriter builds one, optionally against a base value so that only the differences remain.

#include "engine/core/strings/TextHelpers.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class JWriter;

class JReflect {
public:
    using Value = rapidjson::Value;
    using Document = rapidjson::Document;

    explicit JReflect(bool reading);
    virtual ~JReflect() = default;
    JReflect(const JReflect&) = delete;
    JReflect& operator=(const JReflect&) = delete;

    virtual void reflect(int32_t* v, const char* name) = 0;
    virtual void reflect(uint32_t* v, const char* name) = 0;
    virtual void reflect(float* v, const char* name) = 0;
    virtual void reflect(bool* v, const char* name) = 0;
    virtual void reflect(int64_t* v, const char* name) = 0;
    virtual void reflect(uint64_t* v, const char* name) = 0;
    virtual void reflect(std::string* v, const char* name) = 0;
    // A zero-terminated text of at most capacity - 1 bytes; a missing member clears it.
    void reflectChars(char* buffer, uint32_t capacity, const char* name);
    virtual bool beginArray(const char* name, uint32_t* count) = 0;
    virtual void endArray(const char* name) = 0;
    virtual bool beginObject(const char* name) = 0;
    virtual void endObject(const char* name, bool removeIfEmpty) = 0;
    virtual void beginElement(uint32_t index) = 0;
    virtual bool endElement() = 0;

    // Members "x" and "y", inside the object name when one is given.
    void reflectInt2(int32_t* xy, const char* name);
    void reflectFloat2(float* xy, const char* name);

    bool isReading() const { return m_reading; }
    const Value* getCurrent() const { return m_current; }
    Document& getDocument() { return m_document; }

    // Prints the writer's current value (the root once every begin is closed): pretty with four
    // spaces per level and one member or element per line, or compact without white space.
    static void writeDocumentToString(const JWriter& writer, std::string& text, bool pretty);
    // The same, appended to a character vector (which keeps its terminating zero).
    static void writeDocumentToFile(const JWriter& writer, CharVector& buffer, bool pretty);
    static void writeValueToString(std::string& text, const Value& value, bool pretty);

    // Free for the users' own reflect operations.
    uint32_t mode = 0;

protected:
    bool m_reading;
    Value* m_current = nullptr;
    std::vector<Value*> m_stack;
    Document m_document;
};

#define KESTO_JREFLECT_OVERRIDES                                   \
    void reflect(int32_t* v, const char* name) override;           \
    void reflect(uint32_t* v, const char* name) override;          \
    void reflect(float* v, const char* name) override;             \
    void reflect(bool* v, const char* name) override;              \
    void reflect(int64_t* v, const char* name) override;           \
    void reflect(uint64_t* v, const char* name) override;          \
    void reflect(std::string* v, const char* name) override;       \
    bool beginArray(const char* name, uint32_t* count) override;   \
    void endArray(const char* name) override;                      \
    bool beginObject(const char* name) override;                   \
    void endObject(const char* name, bool removeIfEmpty) override; \
    void beginElement(uint32_t index) override;                    \
    bool endElement() override

// Visits a vector as a JSON array: visit(element) for each element, read or written at the array's
// current value (a null name). A reader resizes the vector to the array; a missing array leaves it.
template <class E, class Visit>
void reflectJsonVector(JReflect& j, std::vector<E>& vector, const char* name, Visit visit) {
    uint32_t n = static_cast<uint32_t>(vector.size());
    if (j.beginArray(name, &n)) {
        if (j.isReading()) vector.resize(n);
        for (uint32_t i = 0; i < vector.size(); ++i) {
            j.beginElement(i);
            visit(vector[i]);
            j.endElement();
        }
    }
    j.endArray(name);
}

class JReader : public JReflect {
public:
    // Parses text (length 0: zero-terminated) with parseJsonText; parsed() tells whether it was
    // valid JSON. A leading UTF-8 byte-order mark is skipped when all three of its bytes are there;
    // a part of one, nesting deeper than kJsonMaxDepth, or anything but white space after the value
    // (a zero byte included), makes the text invalid.
    // fileName names the text in the message logged when it does not parse (null: nothing logged).
    JReader(const char* text, size_t length = 0, const char* fileName = nullptr);
    bool parsed() const { return m_parsed; }
    // Why the text was refused (null when it parsed), and the byte offset in the text given.
    const char* errorText() const { return m_errorText; }
    size_t errorOffset() const { return m_errorOffset; }

    KESTO_JREFLECT_OVERRIDES;

private:
    // The value to read: the member name of the current object, or the current value without a name.
    const Value* source(const char* name) const;
    // Logs a member whose type is not the field's; answers whether the value is usable.
    bool accept(const Value* value, bool matches, const char* name, const char* type) const;
    void restore();

    bool m_parsed = false;
    const char* m_errorText = nullptr;
    size_t m_errorOffset = 0;
};

class JWriter : public JReflect {
public:
    JWriter();
    // Only what differs from base (a value of another document, or null) is written.
    void setBase(const Value* base) { m_base = base; }

    KESTO_JREFLECT_OVERRIDES;

private:
    // The member name of the base, or null.
    const Value* baseMember(const char* name) const;
    void write(const char* name, bool equal, Value& value);
    void push(const Value* base);
    void restore();

    const Value* m_base = nullptr;
    std::vector<const Value*> m_baseStack;
};

} // namespace Kesto
