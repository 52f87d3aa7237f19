/*
 * Moves named fields between C++ variables and a rapidjson document, with the same calls for both
 * directions. The current value is a cursor: begin calls push it on a stack and step into a member
 * or element, and the matching end calls step back, so they must be paired even when a begin
 * answers false. In a reader a null cursor stands for missing data, and reads below it leave their
 * fields alone. A writer moves a second cursor through the base in step with the first and leaves
 * out named members that equal it.
 */
#include "engine/reflection/JReflect.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/JsonText.h"
#include "engine/reflection/NumberConvert.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>

namespace Kesto {

namespace {
constexpr size_t kParseStackCapacity = 1024;
} // namespace

// The root starts as an empty object, so a writer that receives no fields prints {}.
JReflect::JReflect(bool reading)
    : m_reading(reading), m_document(rapidjson::kObjectType, nullptr, kParseStackCapacity) {}

// Reading goes through a string that stays empty when the member is missing or not a string, which
// is how the buffer gets cleared. With capacity 4, "abcdef" first copies "abcd", then the last
// byte becomes zero and "abc" remains.
void JReflect::reflectChars(char* buffer, uint32_t capacity, const char* name) {
    if (!buffer || capacity == 0) return;
    if (m_reading) {
        std::string text;
        reflect(&text, name);
        const size_t n = text.size() < capacity ? text.size() : capacity;
        std::memcpy(buffer, text.data(), n);
        std::memset(buffer + n, 0, capacity - n);
        buffer[capacity - 1] = '\0';
    } else {
        // strnlen stops at capacity, so a buffer without a terminating zero is not read past its
        // end.
        std::string text(buffer, strnlen(buffer, capacity));
        reflect(&text, name);
    }
}

// Without a name, x and y land directly in the current value, as an array element needs. With a
// name, endObject gets true, so a writer drops the whole object when both members equal the base.
void JReflect::reflectInt2(int32_t* xy, const char* name) {
    if (name) beginObject(name);
    reflect(&xy[0], "x");
    reflect(&xy[1], "y");
    if (name) endObject(name, true);
}

void JReflect::reflectFloat2(float* xy, const char* name) {
    if (name) beginObject(name);
    reflect(&xy[0], "x");
    reflect(&xy[1], "y");
    if (name) endObject(name, true);
}

void JReflect::writeValueToString(std::string& text, const Value& value, bool pretty) {
    rapidjson::StringBuffer buffer(nullptr, 256);
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
    }
    text.assign(buffer.GetString(), buffer.GetSize());
}

void JReflect::writeDocumentToString(const JWriter& writer, std::string& text, bool pretty) {
    writeValueToString(text, *writer.getCurrent(), pretty);
}

namespace {
// rapidjson output stream that appends before a character vector's terminating zero.
struct CharVectorStream {
    using Ch = char;
    explicit CharVectorStream(CharVector& out) : buffer(out) {}
    void Put(char c) { charVectorAppendChar(buffer, c); }
    // Nothing to flush: Put hands each character straight to the vector.
    void Flush() {}
    CharVector& buffer;
};
} // namespace

void JReflect::writeDocumentToFile(const JWriter& writer, CharVector& buffer, bool pretty) {
    // The stream appends before a terminating zero, so an empty vector must get one first.
    if (buffer.empty()) buffer.push_back(0);
    CharVectorStream stream(buffer);
    if (pretty) {
        rapidjson::PrettyWriter<CharVectorStream> out(stream);
        writer.getCurrent()->Accept(out);
    } else {
        rapidjson::Writer<CharVectorStream> out(stream);
        writer.getCurrent()->Accept(out);
    }
}

// ------------------------------------------------------------------------------------------------
// JReader

JReader::JReader(const char* text, size_t length, const char* fileName) : JReflect(true) {
    if (!text) text = "";
    if (length == 0) length = std::strlen(text);
    JsonTextError error;
    parseJsonText(m_document, text, length, &error);
    m_errorText = error.reason;
    m_errorOffset = error.offset;
    m_parsed = m_errorText == nullptr;
    // After a failed parse the cursor is null, so later reads change nothing.
    m_current = m_parsed ? &m_document : nullptr;
    if (!m_parsed && fileName)
        logMessage("JReader: %s does not parse: %s at byte %zu", fileName, m_errorText, m_errorOffset);
}

// The object test must come before FindMember, which may only be called on an object.
const JReflect::Value* JReader::source(const char* name) const {
    if (!m_current) return nullptr;
    if (!name) return m_current;
    if (!m_current->IsObject()) return nullptr;
    auto it = m_current->FindMember(name);
    return it == m_current->MemberEnd() ? nullptr : &it->value;
}

// A missing value is passed over silently; only a value of the wrong type is logged. Callers test
// the pointer before the type, so matches is false for null.
bool JReader::accept(const Value* value, bool matches, const char* name, const char* type) const {
    if (!value) return false;
    if (!matches) logMessage("JReader: \"%s\" is not %s; the field keeps its value", name ? name : "(element)", type);
    return matches;
}

// IsInt tests both kind and range: 3.0 is stored as a double and 3000000000 exceeds int32_t, so
// both are refused.
void JReader::reflect(int32_t* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsInt(), name, "a 32-bit integer")) *v = s->GetInt();
}

void JReader::reflect(uint32_t* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsUint(), name, "an unsigned 32-bit integer")) *v = s->GetUint();
}

// Integers are numbers too, so a JSON 3 fills a float field.
void JReader::reflect(float* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsNumber(), name, "a number")) *v = NumberConvert::toFloat(s->GetDouble());
}

void JReader::reflect(bool* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsBool(), name, "a boolean")) *v = s->IsTrue();
}

void JReader::reflect(int64_t* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsInt64(), name, "a 64-bit integer")) *v = s->GetInt64();
}

void JReader::reflect(uint64_t* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsUint64(), name, "an unsigned 64-bit integer")) *v = s->GetUint64();
}

void JReader::reflect(std::string* v, const char* name) {
    const Value* s = source(name);
    if (accept(s, s && s->IsString(), name, "a string")) v->assign(s->GetString(), s->GetStringLength());
}

void JReader::restore() {
    if (m_stack.empty()) return;
    m_current = m_stack.back();
    m_stack.pop_back();
}

// Pushes before it checks, so endArray must follow a false answer as well. On false, count keeps
// the caller's value.
bool JReader::beginArray(const char* name, uint32_t* count) {
    m_stack.push_back(m_current);
    // The cursor type is shared with the writer, hence the cast; the reader does not modify the
    // value.
    m_current = const_cast<Value*>(source(name));
    if (!m_current || !m_current->IsArray()) return false;
    if (count) *count = m_current->Size();
    return true;
}

void JReader::endArray(const char*) { restore(); }

// A nameless object is the current value itself: nothing is pushed, and endObject without a name
// pops nothing. True means only that a value is there; if it is not an object, its named reads
// find nothing.
bool JReader::beginObject(const char* name) {
    if (!name) return m_current != nullptr;
    m_stack.push_back(m_current);
    m_current = const_cast<Value*>(source(name));
    return m_current != nullptr;
}

void JReader::endObject(const char* name, bool) {
    if (name) restore();
}

void JReader::beginElement(uint32_t index) {
    m_stack.push_back(m_current);
    // An index past the end gives a null cursor, so the element's fields keep their values.
    m_current = m_current && m_current->IsArray() && index < m_current->Size() ? &(*m_current)[index] : nullptr;
}

bool JReader::endElement() {
    restore();
    return true;
}

// ------------------------------------------------------------------------------------------------
// JWriter

JWriter::JWriter() : JReflect(false) { m_current = &m_document; }

// Null means there is nothing to compare with, so the field counts as different and is written.
const JReflect::Value* JWriter::baseMember(const char* name) const {
    if (!m_base || !name || !m_base->IsObject()) return nullptr;
    auto it = m_base->FindMember(name);
    return it == m_base->MemberEnd() ? nullptr : &it->value;
}

// Both stacks grow and shrink together, which lets restore test only one of them.
void JWriter::push(const Value* base) {
    m_baseStack.push_back(m_base);
    m_base = base;
    m_stack.push_back(m_current);
}

void JWriter::restore() {
    if (m_stack.empty()) return;
    m_current = m_stack.back();
    m_stack.pop_back();
    m_base = m_baseStack.back();
    m_baseStack.pop_back();
}

void JWriter::write(const char* name, bool equal, Value& value) {
    // A nameless value is stored even when it equals the base.
    if (!name) {
        *m_current = value;
        return;
    }
    // A new array element starts as null and becomes an object at its first named field, even if
    // that field is then left out.
    if (m_current->IsNull()) m_current->SetObject();
    if (!m_current->IsObject()) return;
    auto it = m_current->FindMember(name);
    if (it != m_current->MemberEnd()) {
        if (equal) {
            // Removes what an earlier write under this name left, since the value now equals the
            // base. EraseMember keeps the order of the other members.
            m_current->EraseMember(it);
        } else {
            it->value = value;
        }
    } else if (!equal) {
        auto& allocator = m_document.GetAllocator();
        // The name is copied into the document's allocator, so the caller's text need not outlive
        // the call.
        m_current->AddMember(Value(name, allocator), value, allocator);
    }
}

void JWriter::reflect(int32_t* v, const char* name) {
    const Value* b = baseMember(name);
    Value value(*v);
    write(name, b && b->IsInt() && b->GetInt() == *v, value);
}

void JWriter::reflect(uint32_t* v, const char* name) {
    const Value* b = baseMember(name);
    Value value(*v);
    write(name, b && b->IsUint() && b->GetUint() == *v, value);
}

void JWriter::reflect(float* v, const char* name) {
    const Value* b = baseMember(name);
    Value value;
    // JSON has no infinities or NaN: such a value is written as null instead of cutting the text short.
    if (std::isfinite(*v)) {
        value.SetDouble(static_cast<double>(*v));
    } else {
        logMessage("JWriter: \"%s\" is not a finite number; written as null", name ? name : "(element)");
    }
    // The base is narrowed with the reader's own conversion before comparing. A base of 0.1 can
    // then match 0.1f, whereas the widened 0.1f is about 0.10000000149 and would differ from it as
    // a double.
    write(name, b && b->IsNumber() && NumberConvert::toFloat(b->GetDouble()) == *v, value);
}

void JWriter::reflect(bool* v, const char* name) {
    const Value* b = baseMember(name);
    Value value(*v);
    write(name, b && b->IsBool() && b->GetBool() == *v, value);
}

void JWriter::reflect(int64_t* v, const char* name) {
    const Value* b = baseMember(name);
    Value value(*v);
    write(name, b && b->IsInt64() && b->GetInt64() == *v, value);
}

void JWriter::reflect(uint64_t* v, const char* name) {
    const Value* b = baseMember(name);
    Value value(*v);
    write(name, b && b->IsUint64() && b->GetUint64() == *v, value);
}

void JWriter::reflect(std::string* v, const char* name) {
    const Value* b = baseMember(name);
    // Copies the text into the document, which therefore does not depend on the caller's string.
    Value value(v->data(), static_cast<rapidjson::SizeType>(v->size()), m_document.GetAllocator());
    // Lengths are compared first and then the bytes, so a zero byte inside the text does not end
    // the comparison.
    const bool equal = b && b->IsString() && b->GetStringLength() == v->size() &&
                       std::memcmp(b->GetString(), v->data(), v->size()) == 0;
    write(name, equal, value);
}

bool JWriter::beginObject(const char* name) {
    if (!name) {
        // Discards whatever the current value held, while a named object that already exists is
        // reopened with its members.
        m_current->SetObject();
        return true;
    }
    push(baseMember(name));
    Value* parent = m_stack.back();
    if (parent->IsNull()) parent->SetObject();
    auto it = parent->FindMember(name);
    if (it != parent->MemberEnd()) {
        if (!it->value.IsObject()) it->value.SetObject();
        m_current = &it->value;
    } else {
        auto& allocator = m_document.GetAllocator();
        parent->AddMember(Value(name, allocator), Value(rapidjson::kObjectType), allocator);
        // Adding can move the parent's member storage, so the pointer is taken afterwards; the new
        // member is the last one. The stack holds only enclosing values, whose addresses this does
        // not change.
        m_current = &(parent->MemberEnd() - 1)->value;
    }
    return true;
}

void JWriter::endObject(const char* name, bool removeIfEmpty) {
    if (!name) return;
    // Must be read before restore, which moves the cursor back to the parent.
    const bool empty = m_current->IsObject() && m_current->ObjectEmpty();
    restore();
    if (removeIfEmpty && empty && m_current->IsObject()) m_current->EraseMember(name);
}

bool JWriter::beginArray(const char* name, uint32_t* count) {
    // Unlike a nameless object, a nameless array also pushes, so endArray can restore in both
    // cases.
    push(name ? baseMember(name) : m_base);
    Value* parent = m_stack.back();
    if (name) {
        if (parent->IsNull()) parent->SetObject();
        // A second array under the same name replaces the first.
        auto it = parent->FindMember(name);
        if (it != parent->MemberEnd()) {
            m_current = &it->value;
        } else {
            auto& allocator = m_document.GetAllocator();
            parent->AddMember(Value(name, allocator), Value(rapidjson::kArrayType), allocator);
            m_current = &(parent->MemberEnd() - 1)->value;
        }
    }
    m_current->SetArray();
    // Only reserves room; the array stays empty until beginElement appends.
    if (count && *count) m_current->Reserve(*count, m_document.GetAllocator());
    return true;
}

// Drops elements that ended up as empty objects, then a named array with nothing left. For
// example, {}, {"x":3}, {} becomes one element, {"x":3}. Nulls and plain values stay.
void JWriter::endArray(const char* name) {
    Value& array = *m_current;
    bool empty = true;
    if (array.IsArray()) {
        for (auto it = array.Begin(); it != array.End();) {
            if (it->IsObject() && it->ObjectEmpty()) {
                // Erase closes the gap and returns the position of the next element, so the
                // iterator must not advance as well.
                it = array.Erase(it);
            } else {
                ++it;
            }
        }
        empty = array.Empty();
    }
    restore();
    if (name && empty && m_current->IsObject()) m_current->EraseMember(name);
}

void JWriter::beginElement(uint32_t index) {
    // The index only selects the base element; the output is appended at the end. Past the end of
    // the base there is no counterpart, so the element's fields are all written.
    push(m_base && m_base->IsArray() && index < m_base->Size() ? &(*m_base)[index] : nullptr);
    Value* array = m_stack.back();
    if (!array->IsArray()) array->SetArray();
    array->PushBack(Value(), m_document.GetAllocator());
    m_current = &(*array)[array->Size() - 1];
}

bool JWriter::endElement() {
    // Compared before restore moves both cursors up. A plain 5 against a base 5 answers true;
    // without a base element the answer is false.
    const bool equal = m_base && *m_current == *m_base;
    restore();
    return equal;
}

} // namespace Kesto
