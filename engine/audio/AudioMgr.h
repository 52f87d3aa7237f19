#pragma once
// The audio manager: one per process, updated once a frame.

#include <cstdint>

namespace Kesto {

class AudioMgr {
public:
    AudioMgr();
    virtual ~AudioMgr();

    static AudioMgr* getSingleton() { return s_singleton; }

    virtual void init() {}
    virtual void close() {}
    virtual int32_t update(int64_t dt) { (void)dt; return -1; }
    virtual void pause() {}
    virtual void resume() {}

private:
    static AudioMgr* s_singleton;
};

} // namespace Kesto
