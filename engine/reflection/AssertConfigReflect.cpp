/*
 * Reads assertion categories from a Lua table and hands each one to AssertConfig. The static
 * loader fills a temporary object through the reflect methods and then applies it, so no setting
 * changes when the reader fails to load the file.
 */
#include "engine/reflection/AssertConfigReflect.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(AssertConfigReflect, "AssertConfigReflect", nullptr)
KESTO_DEFINE_CLASS_DESC(AssertConfigReflect::Category, "AssertConfigReflect::Category", nullptr)

namespace {
// Initialised for its side effect of registering both class descriptions; nothing reads the flag,
// hence maybe_unused.
[[maybe_unused]] const bool s_registered = [] {
    ClassesSet::staticDefault().registerClass(&AssertConfigReflect::classDesc());
    ClassesSet::staticDefault().registerClass(&AssertConfigReflect::Category::classDesc());
    return true;
}();
} // namespace

void AssertConfigReflect::Category::reflect(ReflectiveFunctor& f) {
    reflectField(f, id, "id");
    reflectField(f, name, "name");
    reflectField(f, enabled, "enabled");
}

void AssertConfigReflect::reflect(ReflectiveFunctor& f) { reflectField(f, categories, "categories"); }

void AssertConfigReflect::apply() const {
    for (const Category& c : categories) AssertConfig::setCurrent(c.id, c.name.c_str(), c.enabled);
}

bool AssertConfigReflect::loadFile(const char* path, const char* directory) {
    ReadLua reader;
    if (!reader.loadFile(path, directory)) {
        // A missing file is the usual case: every category keeps its registered setting.
        if (reader.errorText.find("File not found") == std::string::npos)
            printText("AssertConfig: \"%s\" not read: %s\n", path ? path : "", reader.errorLine().c_str());
        return false;
    }
    // Starts with no categories, so only what this file lists is applied.
    AssertConfigReflect config;
    reflectTop(reader, config, "AssertConfig");
    config.apply();
    return true;
}

} // namespace Kesto
