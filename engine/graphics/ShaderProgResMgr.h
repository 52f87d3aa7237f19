#pragma once
// The shader-program resource manager and the backend's program creation. getProgram hands out a
// program with one use and one load; programs whose stages failed to build are still handed out in
// the failed resource state, and draws with them are skipped.

#include "engine/graphics/ShaderProgram.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

// Made by the graphics backend. destroyShaderProgram is null-safe and deferred until the frames
// that may use the program are done (at once without a running backend).
ShaderProgram* createShaderProgram(const ShaderProgramDescription& description);
void destroyShaderProgram(ShaderProgram* program);
void destroyShaderProgramInPlace(ShaderProgram* program);
void reinitShaderProgram(ShaderProgram* program, const ShaderProgramDescription& description);

class ShaderProgResMgr : public ThreadSafeResourceMgrT_NoCreate<ShaderProgram, const ShaderProgramDescription*> {
public:
    // The program of the description with one use and one load.
    static ShaderProgram* getProgram(const ShaderProgramDescription& description);

    ShaderProgram* create(const ShaderProgramDescription* key) override { return createShaderProgram(*key); }
    void destroy(Resource* r) override { destroyShaderProgram(static_cast<ShaderProgram*>(r)); }
    uint32_t keyToId(const ShaderProgramDescription* key) override { return key->hash(); }
    const ShaderProgramDescription* copyKey(const ShaderProgramDescription* key) override {
        return new ShaderProgramDescription(*key);
    }
    void freeKey(const ShaderProgramDescription* key) override { delete key; }
    const char* getTypeName() override { return "ShaderProgram"; }
    // Rebuilds the program from its shaders' descriptions; false when there is none or the trial
    // build fails (the program is then left as it was).
    bool reload(uint32_t id) override;
};

using ShaderProgResMgrHandle = TResH<ShaderProgResMgr, 12u>;

} // namespace Kesto
