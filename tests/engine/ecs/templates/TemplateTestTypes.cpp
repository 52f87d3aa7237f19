/*
 * Backs the template and layer tests with recording definitions, fixture folders and a prepared
 * world. Constructing a TemplateWorld registers the definitions and components, and libraries()
 * must run before its gds and lds pointers can be used. Calls on a ProbeCptGD append to
 * probeLog(), a process-wide list that nothing here clears, so a test comparing it has to empty it
 * first. describe() then reduces an entity to text that can be compared.
 */
#include "TemplateTestTypes.h"

#include "engine/core/hash/HashedName.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace TemplateTest {

KESTO_DEFINE_CLASS_DESC(HealthCptGD, "HealthCptGD", &ComponentGDBase::classDesc())
KESTO_DEFINE_CLASS_DESC(MoveCptGD, "MoveCptGD", &ComponentGDBase::classDesc())
KESTO_DEFINE_CLASS_DESC(ProbeCptGD, "ProbeCptGD", &ComponentGDBase::classDesc())

std::vector<std::string>& probeLog() {
    static std::vector<std::string> log;
    return log;
}

// Returns a reference to the pointer itself, so a test assigns through it to start watching and
// assigns null to stop.
std::atomic<uint32_t>*& watchedCounter() {
    static std::atomic<uint32_t>* counter = nullptr;
    return counter;
}

std::vector<uint32_t>& counterSeen() {
    static std::vector<uint32_t> seen;
    return seen;
}

// Uses the owner stored by onLoaded, since no hash is passed here; before that call owner is 0.
// Null options are logged as -1.
void ProbeCptGD::loadResources(const int32_t* options) {
    probeLog().push_back(std::string("load:") + lookupHashedName(owner) + ":" + std::to_string(options ? *options : -1));
    if (watchedCounter()) counterSeen().push_back(watchedCounter()->load());
}

void ProbeCptGD::unloadResources(const int32_t* options) {
    probeLog().push_back(std::string("unload:") + lookupHashedName(owner) + ":" +
                         std::to_string(options ? *options : -1));
}

void ProbeCptGD::onLoaded(Dependency*, const uint32_t* gdHash) {
    // Kept for loadResources and unloadResources, which name the template in their log lines.
    owner = gdHash ? *gdHash : 0;
    probeLog().push_back(std::string("loaded:") + lookupHashedName(owner));
}

void ProbeCptGD::onWorldStart(const uint32_t* gdHash) {
    probeLog().push_back(std::string("start:") + lookupHashedName(gdHash ? *gdHash : 0));
}

void ProbeCptGD::onWorldStop(const uint32_t* gdHash) {
    probeLog().push_back(std::string("stop:") + lookupHashedName(gdHash ? *gdHash : 0));
}

void registerDefinitions() {
    // The static's initializer runs on the first call only, so building several worlds registers
    // each class once.
    static const bool done = [] {
        ClassesSet* set = ComponentGDBase::getClassesSet();
        set->registerClass(&HealthCptGD::classDesc());
        set->registerClass(&MoveCptGD::classDesc());
        set->registerClass(&ProbeCptGD::classDesc());
        return true;
    }();
    (void)done;
}

const std::string& dataRoot() {
    static const std::string root = [] {
        const std::string data = "tests/engine/ecs/templates/data/";
        if (const char* source = std::getenv("GULPER_SOURCE_ROOT")) return std::string(source) + "/" + data;
        std::error_code error;
        // Climbs from the working directory until a parent holds the data folder, so the tests can
        // start from a build folder inside the source tree.
        for (auto dir = std::filesystem::current_path(error); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / data, error)) return (dir / data).string();
            // The filesystem root is its own parent; without this check the loop would never end
            // there.
            if (dir == dir.parent_path()) break;
        }
        return data;
    }();
    return root;
}

std::string freshFolder(const char* name) {
    std::filesystem::path base;
    if (const char* binary = std::getenv("GULPER_BINARY_ROOT")) {
        base = std::filesystem::path(binary) / "test-data" / "templates";
    } else {
        base = std::filesystem::temp_directory_path() / "gulper-templates";
    }
    const std::filesystem::path folder = base / name;
    std::error_code error;
    // Removes what an earlier run left under the same name. Errors land in the error code and are
    // not thrown.
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string() + "/";
}

TemplateWorld::TemplateWorld() {
    registerDefinitions();
    registerComponent<HealthCpt>();
    registerComponent<MoveCpt>();
    registerComponent<MarkCpt>();
    registerComponent<ProbeCpt>();
    tags = getOrCreateChild<TagsManager>();
    setTagsManager(tags);
    tags->setTagName("Player", kPlayer);
    tags->setTagName("Solid", kSolid);
    tags->setTagName("Enemy", kEnemy);
}

void TemplateWorld::libraries(const std::string& folder) {
    gds = getOrCreateChild<EntityDataManager<EntityGD>>(folder, &getEntityMgr());
    gds->initialize();
    lds = getOrCreateChild<EntityDataManager<EntityLD>>(folder, &getEntityMgr());
    lds->initialize();
}

std::string describe(const Entity& entity) {
    std::ostringstream out;
    // Clears bits 0 and 1 and prints the rest: tags of 7 come out as 4, the bit of kPlayer.
    out << "tags=" << (entity.getTags() & ~uint64_t(3)) << " gd=" << lookupHashedName(entity.getGDHash()) << " lds=[";
    for (uint32_t h : entity.getLDs()) out << lookupHashedName(h) << ",";
    out << "]";
    for (const auto& [typeId, component] : entity.getComponents()) {
        out << " " << component->getName();
        if (auto* h = dynamic_cast<const HealthCpt*>(component)) out << "{hp=" << h->hp << ",armor=" << h->armor << "}";
        if (auto* m = dynamic_cast<const MoveCpt*>(component)) out << "{speed=" << m->speed << ",mode=" << m->mode << "}";
    }
    return out.str();
}

} // namespace TemplateTest
