#pragma once
// The 3D scene's entry in a dependency registry: the render pipeline that 3D objects inside menus
// draw with (its menu camera places them). The owner of the pipeline enters it into the game
// engine's registry (the engine's entity world) and clears it before the pipeline goes; objects
// find it from the current game engine by walking up the registry levels.

#include "engine/ecs/Dependency.h"

class RenderPipeLine;

class Display3DDependency : public Kesto::Dependency {
public:
    explicit Display3DDependency(Kesto::Dependency* parent)
        : Kesto::Dependency(Kesto::Private::DependencyTypeIdGenerator<Display3DDependency>::GetId(), parent) {}

    // Creates the entry under registry when absent (the registry owns it) and points it at the
    // pipeline; null takes the pipeline away again.
    static Display3DDependency* enter(Kesto::Dependency& registry, RenderPipeLine* pipeline);
    // The entry of the current game engine's registry or of a level above it, when one holds a
    // pipeline; null without a game engine, without an entry, or with a cleared entry.
    static Display3DDependency* find();
    // The same from any registry.
    static Display3DDependency* findFrom(const Kesto::Dependency& registry);

    RenderPipeLine* getPipeline() const { return m_pipeline; }

private:
    RenderPipeLine* m_pipeline = nullptr;
};
