#pragma once
// The XML form of reflected data: an element per object, an attribute per scalar field,
// an element per vector with one child per element, "__type__" on polymorphic objects.

#include "engine/reflection/Reflective.h"

#include <deque>
#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace Kesto {

class ReadXml : public ReflectiveFunctor {
public:
    // set: the set used for "__type__" (null: the default set). Nothing is read until loadFile or parse.
    explicit ReadXml(const ClassesSet* set = nullptr);
    ~ReadXml() override;

    // Reads path under the resource root; false (and failed) when it cannot be read or parsed.
    bool loadFile(const char* path);
    // Parses length bytes of text, or up to its terminator with kTerminated; an empty text or a
    // document without a root element fails, and so does one whose elements nest deeper than
    // kMaxDepth (the root is level 1), found before the parser reads it.
    static constexpr size_t kTerminated = static_cast<size_t>(-1);
    bool parse(const char* text, size_t length = kTerminated);
    bool failed() const { return m_failed; }
    // The parser descends one level of its own calls for each level of elements, a few hundred bytes
    // of stack each: 128 levels stay well inside the 64 KiB the engine's threads are given, and far
    // beyond the few levels of any file the game writes or ships.
    static constexpr int32_t kMaxDepth = 128;
    // Whether the last parse was refused for nesting deeper than kMaxDepth.
    bool wasTooDeep() const { return m_tooDeep; }
    // The name of the parsed document's root element ("" when nothing parsed).
    const char* getRootName() const;

    // The entries with the extra argument stay visible next to the overrides.
    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    KESTO_FUNCTOR_TREE_OVERRIDES;

private:
    TiXmlElement* current() const { return m_elements.empty() ? nullptr : m_elements.back(); }
    TiXmlElement* child(const char* name) const;
    TiXmlElement* childAt(int32_t index);
    // The text of the attribute name on the current element, then of "value" on the child named name,
    // handed to parse until one is accepted.
    template <class Parse>
    bool readText(const char* name, Parse parse);
    bool readInt(const char* key, int32_t& out);
    void read64(const char* key, uint64_t& v);
    void popPushed();

    std::deque<uint8_t> m_pushed;
    std::deque<TiXmlElement*> m_elements;
    std::unique_ptr<TiXmlDocument> m_document;
    const ClassesSet* m_set;
    bool m_failed = true;
    bool m_tooDeep = false;
    // Last child found by index, so that walking a vector is linear.
    TiXmlElement* m_cacheParent = nullptr;
    TiXmlElement* m_cacheChild = nullptr;
    int32_t m_cacheIndex = -1;
};

class WriteXml : public ReflectiveFunctor {
public:
    WriteXml();
    ~WriteXml() override;

    // The printed document: each element on its own line, indented by four spaces per level.
    std::string getText() const;
    // Writes the printed document and one zero byte to the file at fullPath.
    bool writeToFile(const std::string& fullPath) const;

    // The entries with the extra argument stay visible next to the overrides.
    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    KESTO_FUNCTOR_TREE_OVERRIDES;

private:
    TiXmlElement* current() const { return m_elements.back(); }
    void setAttribute(const char* key, const char* value);
    void setInt(const char* key, int32_t value);
    TiXmlElement* appendChild(const char* name);
    void pop();

    std::deque<TiXmlElement*> m_elements;
    std::unique_ptr<TiXmlDocument> m_document;
};

} // namespace Kesto
