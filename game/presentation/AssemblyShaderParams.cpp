/*
 * Collects an assembly's active draw objects and hands them to the pipeline in one reset call.
 */
#include "game/presentation/AssemblyShaderParams.h"

#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "game/presentation/RenderPipeLine.h"

#include <vector>

using namespace Kesto::BrimCpu;

void resetAssemblyShaderParams(RenderPipeLine* pipeline, Brim3DA* assembly) {
    if (!pipeline || !assembly || !pipeline->isInitialised()) return;
    std::vector<DrawObject*> active;
    for (uint32_t i = 0; i < assembly->getObjectCount(); ++i)
        if (DrawObject* object = assembly->getObject(i)->getActiveDrawObject()) active.push_back(object);
    std::vector<SkinnedDrawObjects> objects;
    objects.reserve(active.size());
    // Each entry stores the address of a slot in active, so the loop binds by reference and active
    // must not grow from here on.
    for (DrawObject*& object : active) objects.push_back(SkinnedDrawObjects{&object, 1, 0});
    pipeline->resetCharacterShaderParams(objects);
}
