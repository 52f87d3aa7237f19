#pragma once
// The debug system every world gets: it follows the world's entities and hosts the debug windows
// (entity list, libraries, the scheduler's and the filters' windows) once the debug UI is built.

#include "engine/ecs/SystemT.h"

#include <memory>

namespace Kesto {

class EntityFilter;

class DebugEntitySystem : public SystemT<DebugEntitySystem> {
public:
    explicit DebugEntitySystem(World* world);
    ~DebugEntitySystem() override;
    // Whether the debug windows (the entity list) are drawn; off by default.
    static void setWindowsShown(bool shown);
    static bool areWindowsShown();

    // The debug windows a shown system draws each frame; the debug UI supplies them.
    class Windows {
    public:
        virtual ~Windows() = default;
        virtual void update() = 0;
        // A level starts: the labels begin again.
        virtual void restart() {}
        // The world is being torn down (its members are gone): nothing of it may be touched.
        virtual void onWorldGone() {}
    };
    using WindowsFactory = std::unique_ptr<Windows> (*)(World* world);
    // Without a factory nothing is drawn.
    static void setWindowsFactory(WindowsFactory factory);

    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override;
    // Per frame, after the world's steps.
    virtual void update(float elapsedMs);

    EntityFilter* getFilter() const { return m_filter; }
    uint64_t getUpdateCount() const { return m_updates; }
    // The windows made by the factory (null until the first frame they are shown).
    Windows* getWindows() const { return m_debugger.get(); }

private:
    EntityFilter* m_filter = nullptr;
    uint64_t m_updates = 0;
    std::unique_ptr<Windows> m_debugger;
};

} // namespace Kesto
