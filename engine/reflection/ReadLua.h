#pragma once
// Fills reflective objects from the tables that a Lua data file builds. A value of another type
// than its field's (a table for a number, NaN for a float) is not read, with a warning; a missing
// one keeps the field's value silently.

#include "engine/reflection/LuaScript.h"
#include "engine/reflection/Reflective.h"

#include <string>
#include <vector>

namespace Kesto {

class ReadLua : public ReflectiveFunctor {
public:
    ReadLua();
    ~ReadLua() override;

    // The set used for "__type__" lookups; null selects the default set.
    void setClassesSet(const ClassesSet* set);
    // Reads path under directory (the resource root when null) and runs it; false with the error text on failure.
    bool loadFile(const char* path, const char* directory = nullptr);
    // The same for text in memory.
    bool loadBuffer(const char* text, size_t length, const char* chunkName = nullptr);
    void close();
    LuaScript& getScript() { return m_script; }

    // The entries with the extra argument stay visible next to the overrides.
    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    void comment(const char*) override {}
    void commentLine(const char*) override {}
    int32_t beginVector(int32_t count, const char* key, const FieldAttributes* attrs) override;
    void endVector(const char* key) override;
    void setIndex(int32_t index, const char* key, void* element) override;
    void endElement() override {}
    void beginArrayElement(int32_t index, const char* elementKey) override;
    void endArrayElement(int32_t index, const char* elementKey) override;
    bool beginObject(const Reflective::ClassDesc* desc, const char* key, const FieldAttributes* attrs) override;
    void endObject(const char* key) override;
    Reflective* reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                               const FieldAttributes* attrs) override;

    // Message of the last failure (load or run error, missing or unknown "__type__") and its table path.
    std::string errorText;
    std::string errorLocation;
    // The error text on one line, for messages.
    std::string errorLine() const;

private:
    bool takeNumber(const char* key, double& out);
    bool readSigned(int32_t& v, const char* key, const FieldAttributes* attrs);
    bool readUnsigned(uint32_t& v, const char* key, const FieldAttributes* attrs);
    void popPushed();
    // A value that is there but of another type than the field's is not read: said in a warning.
    void warnWrongType(const char* key, const char* expected);

    std::vector<int32_t> m_indexStack;
    std::vector<uint8_t> m_pushedStack;
    LuaScript m_script;
    const ClassesSet* m_set = nullptr;
};

} // namespace Kesto
