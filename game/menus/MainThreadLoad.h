#pragma once
// Whether a screen is loaded, and a load asked for off the main thread: screens are built and
// loaded on the job thread, while what they load (texts, textures) may only be made on the main
// thread, so such a load waits for the screen's next start there.

#include "engine/core/threads/Thread.h"

class MainThreadLoad {
public:
    // True when the caller loads now: on the main thread and not loaded yet. Off the main thread the
    // load is only remembered (unless already loaded).
    bool beginLoad() {
        if (Kesto::getCurrentThreadId() != Kesto::getMainThreadId()) {
            m_deferred = !m_loaded;
            return false;
        }
        m_deferred = false;
        if (m_loaded) return false;
        m_loaded = true;
        return true;
    }
    // True when the caller unloads now (it was loaded); a waiting load is forgotten.
    bool beginUnload() {
        m_deferred = false;
        if (!m_loaded) return false;
        m_loaded = false;
        return true;
    }
    bool isDeferred() const { return m_deferred; }

private:
    bool m_deferred = false;
    bool m_loaded = false;
};
