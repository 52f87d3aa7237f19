// The tileset file: a Lua data file read into the tileset table (rules, patterns, variations).
#include "engine/files/FileMgr.h"
#include "engine/reflection/LuaScript.h"
#include "fuzz/FuzzFiles.h"
#include "game/world/Tilesets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = FuzzFiles::scratchFolder();
    Kesto::FileMgr::setRoot(folder.c_str());
    if (!FuzzFiles::write(folder + "Tilesets_GD.lua", data, size)) return 0;
    Tilesets_GD tilesets;
    tilesets.load("Tilesets_GD.lua");
    return 0;
}
