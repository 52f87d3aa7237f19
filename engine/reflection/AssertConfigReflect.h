#pragma once
// The reflective form of the assertion categories and the reading of their configuration file
// ("AssertConfig.cfg" under the resource root: a Lua file that builds the table AssertConfig).
//
//   AssertConfig = { categories = { { id = 2, name = "Engine Data", enabled = 1 } } }

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class AssertConfigReflect : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    struct Category : Reflective {
        KESTO_REFLECTIVE_CLASS();
        void reflect(ReflectiveFunctor& f);

        int32_t id = 0;
        std::string name;
        int32_t enabled = 0;
    };

    void reflect(ReflectiveFunctor& f);
    // Makes every listed category with an id of 0 or more current (AssertConfig::setCurrent).
    void apply() const;

    // Reads path (under directory, the resource root when null) and applies it; false when the
    // file is missing or does not run (nothing changes then).
    static bool loadFile(const char* path = "AssertConfig.cfg", const char* directory = nullptr);

    std::vector<Category> categories;
};

} // namespace Kesto
