#include "tests/engine/reflection/TestClasses.h"

#include "engine/reflection/ReflectionFiles.h"

namespace ReflectionTest {

KESTO_DEFINE_CLASS_DESC(Effect, "Kesto::Effect", nullptr)
KESTO_DEFINE_CLASS_DESC(AlphaFader, "Kesto::AlphaFader", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(ColorFader, "Kesto::ColorFader", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(Unrelated, "Kesto::Unrelated", nullptr)
KESTO_DEFINE_CLASS_DESC(Pos, "Pos", nullptr)
KESTO_DEFINE_CLASS_DESC(Params, "Params", nullptr)
KESTO_DEFINE_CLASS_DESC(Scalars, "Scalars", nullptr)

ClassesSet& testSet() {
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
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    std::string root = std::string(source ? source : ".") + "/tests/engine/reflection/data/";
    ReflectionFiles::setRoot(root);
    return root;
}

} // namespace ReflectionTest
