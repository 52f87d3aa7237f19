#pragma once
// Start-up services that build the basic programs from their shader files, as the game installs
// them, and hand each program's use and load to the default-program table.

#include "engine/graphics/Graphic.h"
#include "engine/graphics/ShaderDesc.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/resources/Resource.h"
#include "game/root/GameStartupServices.h"

namespace KestoTest {

class BasicProgramServices : public GameStartupServices {
public:
    bool buildShaderProgram(const BasicShaderProgram& basic) override {
        Kesto::ShaderProgramDescription description;
        description.vertex = Kesto::ShaderDescription("shaders/Basic_vs.shl");
        description.fragment = Kesto::ShaderDescription("shaders/Basic_fs.shl");
        for (const char* define : basic.vertexDefines)
            if (define) description.vertex.setDefine(define, 1);
        for (const char* define : basic.fragmentDefines)
            if (define) description.fragment.setDefine(define, 1);
        Kesto::ShaderProgram* program = Kesto::ShaderProgResMgr::getProgram(description);
        if (!program) return false;
        Kesto::Graphic::setDefaultShaderProgram(static_cast<uint32_t>(basic.id), program);
        // The table keeps its own use and load.
        Kesto::Resource::releaseIfManaged(program);
        Kesto::Resource::unuseIfManaged(program);
        return program->getState() != 2;
    }
    void releaseShaderProgram(int32_t id) override {
        Kesto::Graphic::setDefaultShaderProgram(static_cast<uint32_t>(id), nullptr);
    }
};

} // namespace KestoTest
