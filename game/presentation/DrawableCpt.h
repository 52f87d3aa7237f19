#pragma once
// An entity's 2D view: its own view of a named drawable, or one borrowed from the template's
// shared pool (tiles and decorations), painted with a tint.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

namespace Kesto {
class Entity;
class GameElement;
class Graphic;
} // namespace Kesto

class DrawableCpt : public Kesto::Component<DrawableCpt> {
public:
    DrawableCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<DrawableCpt>(entity, gd) {}
    static const char* GetName() { return "DrawableCpt"; }

    // No view (an own one released), pooled as the definition's "useSharedPool", colour white.
    void reset() override;
    // Releases the view (as releaseView).
    void onDestroy() override;
    // Copies the pooled flag and the colour. A view is never shared by a copy: a component that
    // has no view keeps none (it makes its own when its entity is activated), and one that has a
    // view keeps it and its pooled flag.
    void copyFrom(const Kesto::ComponentBase& source) override;
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }

    // Gives the entity its view when it is activated; key is its template hash. A pooled
    // component of a tile or decoration borrows a view of the key's pool for its atlas state (row
    // 0 without a tileset); any other component is not pooled and, when it has no view yet, makes
    // its own view of the definition's drawable, loaded, started and set to that state.
    void createView(uint32_t key);
    // Drops a borrowed view; stops, unloads and deletes an owned one.
    void releaseView();
    // Takes the view as the component's own (the current one released first); none releases only.
    void adoptView(Kesto::GameElement* owned);

    // The per-frame step of the entity's own view: nothing without a component or view, or for a
    // pooled one (its pool runs it). A dead entity whose view has finished is destroyed as an
    // actor; otherwise the view is executed with ms.
    static void execute(Kesto::Entity* entity, int64_t ms);
    // Paints the view tinted by the colour (r, g, b set, alpha multiplied by a); nothing without a
    // view or with alpha 0.
    void paint(Kesto::Graphic* graphic);

    // The definition's drawable name hash, 0 without a definition.
    uint32_t getDrawableHash() const;

    Kesto::GameElement* view = nullptr;
    bool pooled = false;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// "name" (the drawable, kept as its hash, 0 when empty), "useSharedPool" and "poolSize" (views
// per row; a negative size reads as 0, one above kMaxPoolSize as kMaxPoolSize, which the template's
// load reports). Loading its resources with the drawable flag (2) holds a use of the drawable,
// unloading gives it back.
class DrawableCptGD : public Kesto::ComponentGD<DrawableCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kDrawableResources = 2;
    // Pools exist to share a few views; every one of them is made at level load, per row.
    static constexpr int32_t kMaxPoolSize = 64;

    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // Reports a "poolSize" read above the cap, naming the template.
    void onLoaded(Kesto::Dependency* library, const uint32_t* gdHash) override;
    void initComponent(Kesto::ComponentBase* component) const override;
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;
    // Sets the name and its hash.
    void setName(const char* drawableName);

    uint32_t nameHash = 0;
    bool useSharedPool = false;
    int32_t poolSize = 0;

private:
    std::string m_name;
    // Uses of the drawable taken by loadResources and not given back yet.
    int32_t m_heldUses = 0;
    // The "poolSize" last read when it was above the cap (0 otherwise), until the load reports it.
    int32_t m_cappedPoolSize = 0;
};
