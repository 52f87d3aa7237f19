/*
 * Supplies what the reflection tests share: the class descriptors, the set that turns type names
 * into objects, and the resource root. Readers look up a __type__ name in the set, and script
 * files are found below the root, so both must be in place before a load.
 */
#include "tests/engine/reflection/TestClasses.h"

#include "engine/reflection/ReflectionFiles.h"

#include <filesystem>

namespace ReflectionTest {

// The last argument is the base class's descriptor, which lets a reader refuse Unrelated for an
// Effect pointer.
KESTO_DEFINE_CLASS_DESC(Effect, "Kesto::Effect", nullptr)
KESTO_DEFINE_CLASS_DESC(AlphaFader, "Kesto::AlphaFader", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(ColorFader, "Kesto::ColorFader", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(Unrelated, "Kesto::Unrelated", nullptr)
KESTO_DEFINE_CLASS_DESC(Pos, "Pos", nullptr)
KESTO_DEFINE_CLASS_DESC(Params, "Params", nullptr)
KESTO_DEFINE_CLASS_DESC(Scalars, "Scalars", nullptr)

ClassesSet& testSet() {
    // Built on first use and kept until the process ends.
    static ClassesSet* set = [] {
        auto* s = new ClassesSet();
        s->registerClass(&AlphaFader::classDesc());
        s->registerClass(&ColorFader::classDesc());
        s->registerClass(&Unrelated::classDesc());
        return s;
    }();
    return *set;
}

std::string useTestDataRoot() {
    const std::string data = "tests/engine/reflection/data/";
    std::string root;
    if (const char* source = std::getenv("GULPER_SOURCE_ROOT")) {
        root = std::string(source) + "/" + data;
    } else {
        // Without the test environment: the nearest folder above the working one that holds the data.
        std::error_code error;
        for (auto dir = std::filesystem::current_path(error); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / data, error)) {
                root = (dir / data).string();
                break;
            }
            // The parent of a root folder is the folder itself, so without this check the loop
            // would never end.
            if (dir == dir.parent_path()) break;
        }
    }
    ReflectionFiles::setRoot(root);
    return root;
}

} // namespace ReflectionTest
