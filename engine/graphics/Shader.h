#pragma once
// One compiled shader stage, shared through one resource manager per stage and identified by the
// hash of its description. The graphics backend derives from it and loads the compiled file
// (Shader::makeSpirvFileName) when a program that uses it is created.

#include <cstdint>
#include <string>

#include "engine/core/strings/ShortString.h"
#include "engine/graphics/ShaderDesc.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

class Shader : public Resource {
public:
    Shader(uint8_t stage, const ShaderDescription& description);

    std::string getDebugName() const override; // "Shader Id %u"
    uint32_t getId() const override { return m_id; }
    // The backend's GPU shader module exists.
    virtual bool isCreated() const = 0;

    uint8_t getStage() const { return m_stage; }
    const ShaderDescription& getDescription() const { return m_description; }

    // The compiled file of a description: its path when it already has the extension; without
    // defines the path with the extension replaced; otherwise "<path without extension>_%08x<stage
    // suffix>.<extension>" with the description hash.
    static void makeCompiledFileName(const ShaderDescription& description, uint8_t stage, const char* extension,
                                     ShortString& out);
    static void makeSpirvFileName(const ShaderDescription& description, uint8_t stage, ShortString& out) {
        makeCompiledFileName(description, stage, "spv", out);
    }
    // "_vs", "_ps", "_cs".
    static const char* stageSuffix(uint8_t stage);

protected:
    uint8_t m_stage;
    ShaderDescription m_description;
    uint32_t m_id;
};

// Made by the graphics backend; deleted at once.
Shader* createShader(uint8_t stage, const ShaderDescription& description);
void destroyShader(Shader* shader);
// Rebuilds a shader in place with a (possibly new) description.
void destroyShaderInPlace(Shader* shader);
void reinitShader(Shader* shader, uint8_t stage, const ShaderDescription& description);

class ShaderResMgr : public ThreadSafeResourceMgrT_NoCreate<Shader, const ShaderDescription*> {
public:
    explicit ShaderResMgr(uint8_t stage) : m_stage(stage) {}

    // The first call builds the three managers (flags 12).
    static ShaderResMgr* getInstance(uint8_t stage);
    // One use of the stage's shader for the description (no load).
    static Shader* useShader(uint8_t stage, const ShaderDescription& description);

    Shader* create(const ShaderDescription* key) override { return createShader(m_stage, *key); }
    void destroy(Resource* r) override { destroyShader(static_cast<Shader*>(r)); }
    uint32_t keyToId(const ShaderDescription* key) override { return key->hash(); }
    const ShaderDescription* copyKey(const ShaderDescription* key) override { return new ShaderDescription(*key); }
    void freeKey(const ShaderDescription* key) override { delete key; }
    const char* getTypeName() override;
    // Rebuilds the shader of id from its description (reloaded when it was loaded); false when
    // there is none.
    bool reload(uint32_t id) override;
    uint8_t getStage() const { return m_stage; }

private:
    uint8_t m_stage;
};

} // namespace Kesto
