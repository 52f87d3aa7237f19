#pragma once
// The player marker: an entity linked to a local player's character (ParentTransformCpt) whose
// DrawableCpt shows the drawable "ImHere_set"; that drawable's "icon" part is the controller icon
// of the player steering the character. The marker system shows it before the match starts and
// while the character stands still, and keeps it on the character.

#include "engine/ui/DynamicDrawableView.h"
#include "game/world/GameComponent.h"

#include <cstdint>

class ControllerIcon;
class DrawableCpt;

struct ImHereState {
    // Game clock of the last frame in which the character's direction vector was not zero; -1
    // before it ever moved.
    int64_t lastMoveTime = -1;
    // Whether the marker's view is currently started.
    bool shown = true;
    // Both set together by the marker system, the first time it finds a local player's character
    // as the parent; the view belongs to the drawable component. They point into this entity, so
    // a copy made from this component (another entity) starts without them.
    Kesto::DynamicDrawableView* markerView = nullptr;
    DrawableCpt* drawable = nullptr;
    void dropEntityLinks() {
        markerView = nullptr;
        drawable = nullptr;
    }
};

class ImHereCpt : public GameComponent<ImHereCpt, ImHereState> {
public:
    // The marker's view: shows "ImHere_set" and builds its "icon" parts itself, the first as the
    // controller icon (kept here, owned by the layout's view), each later one as a wrapper showing that
    // same icon without owning it. Other parts are built the default way.
    class ImHereFactory : public Kesto::DynamicDrawableView {
    public:
        static constexpr const char* kLayoutName = "ImHere_set";
        static constexpr const char* kIconPart = "icon";
        static constexpr const char* kIconAssembly = "imhere_connected_device_unit_assembly";
        static constexpr const char* kIconAssemblyPart = "imhere_connected_devices_part";

        ImHereFactory() = default;
        // Shows the layout (its parts built through createElement).
        void showLayout();
        void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
        // The controller icon, once the layout's "icon" part was built.
        ControllerIcon* getIcon() const { return m_icon; }

    private:
        ControllerIcon* m_icon = nullptr;
    };

    ImHereCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "ImHereCpt"; }

    void reset() override { state() = ImHereState(); }
    // The marker view is the drawable component's to release.
    void onDestroy() override {}

    bool isInitialised() const { return drawable != nullptr; }
    // The marker view (set at initialisation), and its controller icon.
    ImHereFactory* getMarkerView() const { return static_cast<ImHereFactory*>(markerView); }
    ControllerIcon* getIcon() const { return markerView ? getMarkerView()->getIcon() : nullptr; }
};
GULPER_COMPONENT_GD(ImHereCpt, Kesto::ComponentGD<ImHereCpt>)
