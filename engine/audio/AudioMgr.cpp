#include "engine/audio/AudioMgr.h"

namespace Kesto {

AudioMgr* AudioMgr::s_singleton = nullptr;

AudioMgr::AudioMgr() { s_singleton = this; }

AudioMgr::~AudioMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

} // namespace Kesto
