// The input map: bind strings ("DEVICE-KEY", lists of them) and the Lua input-map file read into
// an input mapper with a few actions.
#include "engine/input/InputMapper.h"
#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Bind strings: every pair given back names a device and a code that print again.
    for (const Kesto::InputMapper::Bind& bind : Kesto::InputMapper::bindsFromString(text.c_str())) {
        std::string out;
        Kesto::InputMapper::bindToString(bind.device, '-', bind.code, out);
    }
    // The same bytes as an input-map file.
    const std::string& folder = FuzzFiles::scratchFolder();
    if (!FuzzFiles::write(folder + "InputConfig.lua", data, size)) return 0;
    Kesto::InputMapper mapper;
    mapper.addAction(0, "up");
    mapper.addAction(1, "fire");
    mapper.addAction(7, "pause");
    mapper.readConfig("InputConfig.lua", "inputMap", folder.c_str());
    for (int32_t id : {0, 1, 7}) {
        uint16_t binds[64];
        const int32_t n = mapper.getActionBindCount(id);
        mapper.getActionBinds(id, binds, n < 64 ? n : 64);
    }
    return 0;
}
