/*
 * Looks the file manager up at each call, so a path can be read with or without one.
 */
#include "engine/audio/AudioFiles.h"

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"

namespace Kesto {

File* openSoundFile(const char* path) {
    if (!path) return nullptr;
    if (FileMgr* files = FileMgr::getSingleton()) return files->openFile(path);
    return new IPFile(path);
}

} // namespace Kesto
