#pragma once
// The platform audio manager.

#include "engine/audio/AudioMgr.h"

namespace Kesto {

class IPAudioMgr : public AudioMgr {
public:
    IPAudioMgr() = default;
    ~IPAudioMgr() override = default;

    void init() override {}
    void close() override {}
};

} // namespace Kesto
