// The drawable repository's description forms. The first byte chooses the form (even: XML, odd:
// the key-less binary form); the rest is the description. Every name and index of what was read
// is then looked up again.
#include "engine/files/FileMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "fuzz/FuzzFiles.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Includes of other files are looked for in an empty scratch root.
    static const bool rooted = [] {
        Kesto::FileMgr::setRoot(FuzzFiles::scratchFolder().c_str());
        return true;
    }();
    (void)rooted;
    const bool binary = (data[0] & 1) != 0;
    std::unique_ptr<Kesto::DrawableRep> rep =
        binary ? Kesto::DrawableRepository::readBinaryDescription(data + 1, size - 1, "fuzz")
               : Kesto::DrawableRepository::parseXmlDescription(reinterpret_cast<const char*>(data + 1), size - 1,
                                                                "gfx", "fuzz");
    const int32_t total = rep->getTotalCount();
    for (int32_t i = -1; i <= total; ++i) {
        const char* name = rep->getName(i);
        rep->getDrawableAt(i);
        if (name) {
            const int32_t found = rep->findLocal(Kesto::djb2Hash(name));
            if (found < -1 || found >= total) __builtin_trap();
        }
    }
    return 0;
}
