#pragma once
// Start-up services for display tests: the basic programs built from their shader files, as the
// game installs them.

#include "engine/graphics/Graphic.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "game/world/GameStartupServices.h"

#include <cstdint>

namespace KestoTest {

class BasicProgramServices : public GameStartupServices {
public:
    bool buildShaderProgram(const BasicShaderProgram& basic) override {
        using namespace Kesto;
        ShaderProgramDescription description;
        description.vertex = ShaderDescription("shaders/Basic_vs.shl");
        description.fragment = ShaderDescription("shaders/Basic_fs.shl");
        for (const char* define : basic.vertexDefines)
            if (define) description.vertex.setDefine(define, 1);
        for (const char* define : basic.fragmentDefines)
            if (define) description.fragment.setDefine(define, 1);
        ShaderProgram* program = ShaderProgResMgr::getProgram(description);
        if (!program) return false;
        Graphic::setDefaultShaderProgram(static_cast<uint32_t>(basic.id), program);
        // The table keeps its own use and load.
        Resource::releaseIfManaged(program);
        Resource::unuseIfManaged(program);
        return program->getState() != 2;
    }
    void releaseShaderProgram(int32_t id) override {
        Kesto::Graphic::setDefaultShaderProgram(static_cast<uint32_t>(id), nullptr);
    }
};

} // namespace KestoTest
