#pragma once
// Sends every drawing of a paint scope through the application's sprite batcher: while the
// batcher is enabled, the caller's Graphic variable designates the batcher for the scope, the
// batcher forwards to the Graphic the variable held, and the batch is begun at the start of the
// scope and ended at its end. A redirect on a variable that already holds the batcher (a nested
// scope) stays inactive, so the outer scope alone begins and ends the batch.

namespace Kesto {
class Graphic;
} // namespace Kesto

class ScopedGraphicRedirect {
public:
    // Points the batcher at the Graphic it forwards its drawing to.
    using OutputSetter = void (*)(Kesto::Graphic* batcher, Kesto::Graphic* output);
    // The application's batcher and whether paint scopes use it (none and off until set).
    static void setBatchingGraphic(Kesto::Graphic* batcher, OutputSetter setOutput);
    static Kesto::Graphic* getBatchingGraphic();
    static void setBatchingEnabled(bool enabled);
    static bool isBatchingEnabled();

    // prepare, then begin on the variable.
    explicit ScopedGraphicRedirect(Kesto::Graphic** variable);
    // Inactive until begin.
    ScopedGraphicRedirect() { prepare(); }
    ~ScopedGraphicRedirect() { end(); }
    ScopedGraphicRedirect(const ScopedGraphicRedirect&) = delete;
    ScopedGraphicRedirect& operator=(const ScopedGraphicRedirect&) = delete;

    // No variable; active = whether batching is enabled (and a batcher is set).
    void prepare();
    // Remembers the variable and its Graphic; when active and the variable does not already hold
    // the batcher, points the batcher at that Graphic, puts the batcher into the variable and
    // begins its paint.
    void begin(Kesto::Graphic** variable);
    // When a variable is set: an active redirect ends the batcher's paint and puts the saved
    // Graphic back into the variable; the variable is then forgotten. Nothing the second time.
    void end();

    bool isActive() const { return m_active; }
    Kesto::Graphic* getSaved() const { return m_saved; }

private:
    Kesto::Graphic* m_saved = nullptr;
    Kesto::Graphic** m_target = nullptr;
    bool m_active = false;
};
