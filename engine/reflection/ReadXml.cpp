/*
 * Reads and writes reflected data as a TinyXML document. ReadXml parses a text into a document and
 * then moves a stack of element pointers through it, the top being the element whose attributes
 * are read; WriteXml keeps a similar stack while it adds elements and attributes, and prints the
 * tree at the end. The pointers belong to the document, so the stack is valid only as long as that
 * document lives. Begin and end calls must pair up in both classes. A value that is missing or
 * cannot be parsed leaves its field unchanged.
 */
#include "engine/reflection/ReadXml.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/NumberConvert.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/reflection/XmlNesting.h"

#include <cstdio>
#include <cstring>
#include <tinyxml.h>

namespace Kesto {

namespace {
// Only the writer uses this name: ReadXml counts and finds vector elements by position, whatever
// they are called.
constexpr const char* kElement = "ELEMENT";
constexpr const char* kType = "__type__";

// A key with a suffix ("value" for no key), built on the stack for the usual short keys: the
// 64-bit and hashed fields name two or three attributes each, read and written for every record.
class Suffixed {
public:
    Suffixed(const char* key, const char* suffix) {
        const char* k = key ? key : "value";
        const size_t keyLength = std::strlen(k), suffixLength = std::strlen(suffix);
        // The strict comparison leaves room for the terminator: 95 characters fit in the buffer,
        // 96 go to the string. The suffix is copied together with its terminator.
        if (keyLength + suffixLength < sizeof m_buffer) {
            std::memcpy(m_buffer, k, keyLength);
            std::memcpy(m_buffer + keyLength, suffix, suffixLength + 1);
            m_text = m_buffer;
        } else {
            m_long = std::string(k) + suffix;
            m_text = m_long.c_str();
        }
    }
    // m_text can point into this object's own buffer, so a copy would point into the original.
    Suffixed(const Suffixed&) = delete;
    Suffixed& operator=(const Suffixed&) = delete;
    // Valid while the object lives; a temporary inside a call lasts until that call is done.
    const char* c_str() const { return m_text; }

private:
    char m_buffer[96];
    std::string m_long;
    const char* m_text = nullptr;
};
} // namespace

// ------------------------------------------------------------------------------------------------
// ReadXml

ReadXml::ReadXml(const ClassesSet* set) : ReflectiveFunctor(true), m_set(set ? set : ClassesSet::getDefault()) {}

// Defined here because the header only declares TiXmlDocument, and deleting it needs the full
// type.
ReadXml::~ReadXml() = default;

bool ReadXml::loadFile(const char* path) {
    std::string bytes;
    // Found as the file manager finds files: the resource root, else the documents folder.
    if (!path || !ReflectionFiles::readWhole(ReflectionFiles::resolvedPath(path), bytes)) {
        // With the stack emptied there is no current element, so later reads change nothing. An
        // older document may still exist, which is why getRootName checks m_failed first.
        m_failed = true;
        m_tooDeep = false;
        m_elements.clear();
        return false;
    }
    return parse(bytes.c_str(), bytes.size());
}

namespace {
// A UTF-8 sequence takes at most four bytes, so this covers a step from a lead byte at the very
// end.
constexpr size_t kParsePadding = 16;
} // namespace

bool ReadXml::parse(const char* text, size_t length) {
    // The stack and the cache point into the old document and are cleared before it is replaced. A
    // stale cache could otherwise match a new element that happens to get the same address.
    m_elements.clear();
    m_pushed.clear();
    m_cacheParent = m_cacheChild = nullptr;
    m_cacheIndex = -1;
    m_document = std::make_unique<TiXmlDocument>();
    std::string copy = !text ? std::string() : length == kTerminated ? std::string(text)
                                                                     : std::string(text, length);
    // The parser steps over a whole UTF-8 sequence at a lead byte, so a text ending inside one
    // would be read past its terminator: spare zero bytes keep every such step inside the copy.
    copy.append(kParsePadding, '\0');
    // The parser's recursion follows the nesting of the elements: a document nested too deep is
    // refused as damaged before it can exhaust the stack.
    m_tooDeep = XmlNesting::deepestLevel(copy.data(), copy.size(), kMaxDepth) > kMaxDepth;
    if (m_tooDeep) {
        m_failed = true;
        return false;
    }
    m_document->Parse(copy.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    // A parse error counts as failure even if a root element was already built.
    TiXmlElement* root = m_document->Error() ? nullptr : m_document->RootElement();
    m_failed = root == nullptr;
    // The root becomes the bottom of the stack, so reading starts with its attributes and
    // children.
    if (root) m_elements.push_back(root);
    return !m_failed;
}

// The text belongs to the document and is valid until the next parse.
const char* ReadXml::getRootName() const {
    const TiXmlElement* root = m_failed || !m_document ? nullptr : m_document->RootElement();
    return root ? root->Value() : "";
}

TiXmlElement* ReadXml::child(const char* name) const {
    TiXmlElement* e = current();
    return e && name ? e->FirstChildElement(name) : nullptr;
}

// Finds a child element by position, going on from the last one found where possible: after index
// 1, index 2 takes one step. A smaller index or another parent starts again at the first child.
// There is one cache slot, so walking an inner vector replaces the entry of the outer one.
TiXmlElement* ReadXml::childAt(int32_t index) {
    TiXmlElement* parent = current();
    if (!parent || index < 0) return nullptr;
    TiXmlElement* c;
    int32_t i;
    if (parent == m_cacheParent && m_cacheChild && index >= m_cacheIndex) {
        c = m_cacheChild;
        i = m_cacheIndex;
    } else {
        c = parent->FirstChildElement();
        i = 0;
    }
    for (; c && i < index; ++i) c = c->NextSiblingElement();
    m_cacheParent = parent;
    m_cacheChild = c;
    // An index past the end empties the cache, and the next search starts from the first child.
    m_cacheIndex = c ? index : -1;
    return c;
}

// A text that parse refuses counts like a missing one, so a bad attribute still gives the child
// element its turn. The parse function stores the result itself; callers pass it a local where a
// refused text must not touch the field.
template <class Parse>
bool ReadXml::readText(const char* name, Parse parse) {
    TiXmlElement* e = current();
    if (!e) return false;
    if (const char* text = e->Attribute(name); text && parse(text)) return true;
    if (TiXmlElement* c = child(name)) {
        if (const char* text = c->Attribute("value"); text && parse(text)) return true;
    }
    return false;
}

bool ReadXml::readInt(const char* key, int32_t& out) {
    return readText(key ? key : "value", [&](const char* t) { return NumberConvert::parseInt32(t, out); });
}

void ReadXml::reflect(bool* v, const char* key, const FieldAttributes*) {
    bool b = false;
    if (readText(key ? key : "value", [&](const char* t) { return NumberConvert::parseBool(t, b); })) *v = b;
}

// Joins two signed 32-bit numbers: high 1 and low 705032704 give 5000000000. The high half decides
// whether the attributes count at all. Each half goes through uint32_t first, since a low of -1
// would otherwise be sign-extended over the high half.
void ReadXml::read64(const char* key, uint64_t& v) {
    TiXmlElement* e = current();
    if (!e) return;
    int32_t low = 0, high = 0;
    const bool lowOk = NumberConvert::parseInt32(e->Attribute(Suffixed(key, "__low__").c_str()), low);
    if (NumberConvert::parseInt32(e->Attribute(Suffixed(key, "__high__").c_str()), high)) {
        // A missing low half counts as 0.
        v = (uint64_t(uint32_t(high)) << 32) | (lowOk ? uint32_t(low) : 0u);
        return;
    }
    // Here both halves are required, unlike in the attribute form above.
    if (TiXmlElement* c = child(key ? key : "value")) {
        if (NumberConvert::parseInt32(c->Attribute("value__low__"), low) &&
            NumberConvert::parseInt32(c->Attribute("value__high__"), high)) {
            v = (uint64_t(uint32_t(high)) << 32) | uint32_t(low);
        }
    }
}

void ReadXml::reflect(uint64_t* v, const char* key, const FieldAttributes*) { read64(key, *v); }

void ReadXml::reflect(int64_t* v, const char* key, const FieldAttributes*) {
    // Starts from the present value, so that finding nothing writes the same value back.
    uint64_t u = static_cast<uint64_t>(*v);
    read64(key, u);
    *v = static_cast<int64_t>(u);
}

void ReadXml::reflect(uint32_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    // Unsigned values are stored as signed text: -1 is read back as 4294967295, matching WriteXml.
    if (readInt(key, i)) *v = static_cast<uint32_t>(i);
}

void ReadXml::reflect(int32_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    // When this attribute exists it settles the matter: if its text is not a number the field
    // keeps its value, and "value" is not tried.
    if (!key && current() && current()->Attribute("value____num____")) {
        if (NumberConvert::parseInt32(current()->Attribute("value____num____"), i)) *v = i;
        return;
    }
    if (readInt(key, i)) *v = i;
}

void ReadXml::reflect(uint16_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    // Narrowing wraps: 70000 is stored as 4464. The field attributes are not looked at, so no
    // clamp is applied here or in the other overloads of this class.
    if (readInt(key, i)) *v = static_cast<uint16_t>(i);
}

void ReadXml::reflect(int16_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    if (readInt(key, i)) *v = static_cast<int16_t>(i);
}

void ReadXml::reflect(uint8_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    if (readInt(key, i)) *v = static_cast<uint8_t>(i);
}

void ReadXml::reflect(int8_t* v, const char* key, const FieldAttributes*) {
    int32_t i = 0;
    if (readInt(key, i)) *v = static_cast<int8_t>(i);
}

void ReadXml::reflect(float* v, const char* key, const FieldAttributes*) {
    float f = 0;
    if (readText(key ? key : "value", [&](const char* t) { return NumberConvert::parseFloat(t, f); })) *v = f;
}

void ReadXml::reflect(std::string* v, const char* key, const FieldAttributes*) {
    // Accepts whatever text is found, so an empty attribute empties the string while a missing one
    // keeps it.
    readText(key ? key : "value", [&](const char* t) {
        v->assign(t);
        return true;
    });
}

void ReadXml::reflectHashedName(HashedName* v, const char* key, const FieldAttributes*) {
    TiXmlElement* e = current();
    if (!e) return;
    // The readable name wins over the stored number, and its hash is computed anew. The number is
    // used only when the name is absent, as WriteXml leaves it for a hash whose name is not known.
    if (const char* text = e->Attribute(key ? key : "value")) {
        v->value = djb2Hash(text);
        registerHashedName(v->value, text);
        return;
    }
    int32_t hash = 0;
    if (NumberConvert::parseInt32(e->Attribute(Suffixed(key, "__hash__").c_str()), hash)) {
        v->value = static_cast<uint32_t>(hash);
    }
}

void ReadXml::popPushed() {
    if (m_pushed.empty()) return;
    // A zero flag means that begin pushed no element, so the parent stays on the stack.
    if (m_pushed.back() && !m_elements.empty()) m_elements.pop_back();
    m_pushed.pop_back();
}

// Returns the number of child elements found, not the count passed in. Without a key the current
// element is itself the vector, as for a vector inside a vector.
int32_t ReadXml::beginVector(int32_t, const char* key, const FieldAttributes*) {
    TiXmlElement* e = current();
    if (key) {
        e = child(key);
        m_pushed.push_back(e ? 1 : 0);
        if (!e) return 0;
        m_elements.push_back(e);
    } else {
        m_pushed.push_back(0);
    }
    int32_t n = 0;
    for (TiXmlElement* c = e ? e->FirstChildElement() : nullptr; c; c = c->NextSiblingElement()) ++n;
    return n;
}

void ReadXml::endVector(const char*) { popPushed(); }

// Pushes even a null pointer for a missing element: endElement pops without a flag, and reads
// under a null current element do nothing.
void ReadXml::setIndex(int32_t index, const char*, void*) { m_elements.push_back(childAt(index)); }

void ReadXml::endElement() {
    if (!m_elements.empty()) m_elements.pop_back();
}

void ReadXml::beginArrayElement(int32_t index, const char*) {
    TiXmlElement* c = childAt(index);
    m_pushed.push_back(c ? 1 : 0);
    if (c) m_elements.push_back(c);
}

void ReadXml::endArrayElement(int32_t, const char*) { popPushed(); }

bool ReadXml::beginObject(const Reflective::ClassDesc*, const char* key, const FieldAttributes*) {
    // Without a key the object is the current element, for example the root or the vector element
    // chosen by setIndex.
    if (!key) {
        m_pushed.push_back(0);
        return current() != nullptr;
    }
    // A missing object element leaves the object as it is: its fields are not looked up elsewhere.
    TiXmlElement* c = child(key);
    m_pushed.push_back(c ? 1 : 0);
    if (c) m_elements.push_back(c);
    return c != nullptr;
}

void ReadXml::endObject(const char*) { popPushed(); }

Reflective* ReadXml::reflectPointer(Reflective*, const Reflective::ClassDesc* desc, const char* key,
                                    const FieldAttributes* attrs) {
    if (!beginObject(desc, key, attrs)) return nullptr;
    // current() cannot be null here, since beginObject answers true only when there is an element.
    const char* type = current()->Attribute(kType);
    // "null" is what WriteXml stores when there is no class. This return, like the others, leaves
    // the flag on the stack, so endObject must still follow.
    if (!type || !std::strcmp(type, "null")) return nullptr;
    const uint32_t hash = djb2Hash(type);
    registerHashedName(hash, type);
    std::string error;
    Reflective* object = createReflective(m_set, hash, desc, &error);
    if (!object) logMessage("ReadXml: %s", error.c_str());
    return object;
}

// ------------------------------------------------------------------------------------------------
// WriteXml

WriteXml::WriteXml() : ReflectiveFunctor(false), m_document(std::make_unique<TiXmlDocument>()) {
    // A new document has no root, so the bottom entry is null and stands for the document itself.
    // It has to stay there, because current() reads the back of the stack unchecked.
    m_elements.push_back(m_document->RootElement());
}

WriteXml::~WriteXml() = default;

std::string WriteXml::getText() const {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    m_document->Accept(&printer);
    return printer.Str();
}

bool WriteXml::writeToFile(const std::string& fullPath) const {
    std::string text = getText();
    // The zero byte becomes part of the file. ReadXml::loadFile passes it on with the rest, and
    // the parser stops at it.
    text.push_back('\0');
    return ReflectionFiles::writeWhole(fullPath, text);
}

void WriteXml::setAttribute(const char* key, const char* value) {
    // At the bottom level there is no element to hold an attribute, so a scalar written outside
    // any object is dropped.
    if (TiXmlElement* e = current()) e->SetAttribute(key ? key : "value", value);
}

void WriteXml::setInt(const char* key, int32_t value) {
    // The longest number, -2147483648, takes 11 characters and a terminator.
    char b[16];
    std::snprintf(b, sizeof b, "%d", value);
    setAttribute(key, b);
}

// Adds an element under the current one, or under the document at the bottom level. LinkEndChild
// hands the new element to the tree, so the returned pointer must not be deleted.
TiXmlElement* WriteXml::appendChild(const char* name) {
    TiXmlElement* parent = current();
    TiXmlNode* owner = parent ? static_cast<TiXmlNode*>(parent) : static_cast<TiXmlNode*>(m_document.get());
    return owner->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void WriteXml::pop() {
    // Keeps the bottom entry that stands for the document.
    if (m_elements.size() > 1) m_elements.pop_back();
}

void WriteXml::reflect(bool* v, const char* key, const FieldAttributes*) { setAttribute(key, *v ? "true" : "false"); }

void WriteXml::reflect(uint64_t* v, const char* key, const FieldAttributes*) {
    // Both halves are printed as signed numbers: 4294967295 becomes low -1 and high 0, which
    // read64 joins again.
    setInt(Suffixed(key, "__low__").c_str(), static_cast<int32_t>(static_cast<uint32_t>(*v)));
    setInt(Suffixed(key, "__high__").c_str(), static_cast<int32_t>(static_cast<uint32_t>(*v >> 32)));
}

void WriteXml::reflect(int64_t* v, const char* key, const FieldAttributes* attrs) {
    uint64_t u = static_cast<uint64_t>(*v);
    reflect(&u, key, attrs);
}

// Values above 2147483647 come out negative, 4294967295 as -1; the reader's cast restores them.
void WriteXml::reflect(uint32_t* v, const char* key, const FieldAttributes*) { setInt(key, static_cast<int32_t>(*v)); }
void WriteXml::reflect(int32_t* v, const char* key, const FieldAttributes*) { setInt(key, *v); }
void WriteXml::reflect(uint16_t* v, const char* key, const FieldAttributes*) { setInt(key, *v); }
void WriteXml::reflect(int16_t* v, const char* key, const FieldAttributes*) { setInt(key, *v); }
void WriteXml::reflect(uint8_t* v, const char* key, const FieldAttributes*) { setInt(key, *v); }
void WriteXml::reflect(int8_t* v, const char* key, const FieldAttributes*) { setInt(key, *v); }

void WriteXml::reflect(float* v, const char* key, const FieldAttributes*) {
    char b[48];
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06.
    std::snprintf(b, sizeof b, "%g", static_cast<double>(*v));
    setAttribute(key, b);
}

void WriteXml::reflect(std::string* v, const char* key, const FieldAttributes*) { setAttribute(key, v->c_str()); }

void WriteXml::reflectHashedName(HashedName* v, const char* key, const FieldAttributes*) {
    const char* text = lookupHashedName(v->value);
    if (text && *text) setAttribute(key, text);
    // Written whether or not the name is known, so the value survives when there is no text for
    // it.
    setInt(Suffixed(key, "__hash__").c_str(), static_cast<int32_t>(v->value));
}

int32_t WriteXml::beginVector(int32_t count, const char* key, const FieldAttributes*) {
    if (key) {
        // An element already there under this key is used again and gets the new children after
        // its old ones, whereas beginObject adds a new element each time.
        TiXmlElement* e = current() ? current()->FirstChildElement(key) : nullptr;
        m_elements.push_back(e ? e : appendChild(key));
    }
    return count;
}

void WriteXml::endVector(const char* key) {
    // There is no flag stack here: the key alone decides whether to pop, so it must be null
    // exactly when it was null in beginVector. The same holds for beginObject and endObject.
    if (key) pop();
}

// The index is ignored and each call appends an element, so the elements must be visited once and
// in order.
void WriteXml::setIndex(int32_t, const char*, void*) { m_elements.push_back(appendChild(kElement)); }
void WriteXml::endElement() { pop(); }
void WriteXml::beginArrayElement(int32_t, const char*) { m_elements.push_back(appendChild(kElement)); }
void WriteXml::endArrayElement(int32_t, const char*) { pop(); }

bool WriteXml::beginObject(const Reflective::ClassDesc*, const char* key, const FieldAttributes*) {
    if (key) m_elements.push_back(appendChild(key));
    return true;
}

void WriteXml::endObject(const char* key) {
    if (key) pop();
}

Reflective* WriteXml::reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                                     const FieldAttributes* attrs) {
    // Without a key the type goes on the current element, usually the vector element just
    // appended. With one, endObject must be called with a key as well to leave the new element.
    if (key) beginObject(desc, key, attrs);
    if (TiXmlElement* e = current()) e->SetAttribute(kType, desc ? desc->name : "null");
    return object;
}

} // namespace Kesto
