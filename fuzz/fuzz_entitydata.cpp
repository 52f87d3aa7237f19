// The template (".gd", Lua) and layer (".ld", JSON) loaders of the entity libraries: the input is
// written as both files of a scratch folder, the libraries scan it and load every record.
#include "engine/files/FileMgr.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "fuzz/FuzzFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = FuzzFiles::scratchFolder();
    Kesto::FileMgr::setRoot(folder.c_str());
    if (!FuzzFiles::write(folder + "fuzzed.gd", data, size) || !FuzzFiles::write(folder + "fuzzed.ld", data, size))
        return 0;
    auto world = std::make_unique<Kesto::World>();
    auto* tags = world->getOrCreateChild<Kesto::TagsManager>();
    world->setTagsManager(tags);
    tags->setTagName("Player", 2);
    auto* gds = world->getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityGD>>(std::string(""), &world->getEntityMgr());
    gds->initialize();
    auto* lds = world->getOrCreateChild<Kesto::EntityDataManager<Kesto::EntityLD>>(std::string(""), &world->getEntityMgr());
    lds->initialize();
    gds->loadAll();
    lds->loadAll();
    return 0;
}
