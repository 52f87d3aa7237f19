#pragma once
// Writes reflective objects as Lua text that assigns one global table.

#include "engine/reflection/Reflective.h"

#include <string>

namespace Kesto {

class WriteLua : public ReflectiveFunctor {
public:
    WriteLua();
    ~WriteLua() override;

    // Writes the text to the file at fullPath and empties it; false (text kept) when the file cannot be written.
    bool writeToFile(const std::string& fullPath);
    const std::string& getText() const { return m_text; }
    void clear() { m_text.clear(); }
    // "\r\n" line ends instead of "\n".
    void setWindowsLineEnds(bool on) { m_crlf = on; }

    // The entries with the extra argument stay visible next to the overrides.
    using ReflectiveFunctor::beginObject;
    using ReflectiveFunctor::beginVector;
    using ReflectiveFunctor::endObject;
    KESTO_FUNCTOR_SCALAR_OVERRIDES;
    void comment(const char* text) override;
    void commentLine(const char* text) override;
    int32_t beginVector(int32_t count, const char* key, const FieldAttributes* attrs) override;
    void endVector(const char* key) override;
    void beginArrayElement(int32_t index, const char* elementKey) override;
    void endArrayElement(int32_t index, const char* elementKey) override;
    bool beginObject(const Reflective::ClassDesc* desc, const char* key, const FieldAttributes* attrs) override;
    void endObject(const char* key) override;
    Reflective* reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                               const FieldAttributes* attrs) override;

private:
    void scalar(const char* key, const char* value);
    void separator(bool oneLine);
    void lineEnd();
    void tabs();
    bool mask(int32_t level) const;
    void setMask(int32_t level, bool on);
    // Mask bit and separator shared by vectors, objects and pointers.
    void openLevel();
    void closeLevel();

    std::string m_text;
    int32_t m_depth = 0;
    bool m_commaPending = false;
    uint64_t m_oneLineMask = 0;
    bool m_crlf = false;
};

} // namespace Kesto
