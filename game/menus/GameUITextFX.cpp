/*
 * Plays a framed label and times its exit. The layout's "label" element gets a wrapper around the
 * caller's label, while the label itself stays with this object, which loads, unloads and deletes
 * it. playState sets the state and the countdown together, and execute runs the countdown before
 * the layout.
 */
#include "game/menus/GameUITextFX.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DrawableMultiComponent.h"

using namespace Kesto;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("COOP_UI_txt__bun");
constexpr uint32_t kLabelHash = djb2Hash("label");

} // namespace

GameUITextFX::GameUITextFX(GameElement* label) : m_label(label) {
    registerHashedName(kLayoutHash, "COOP_UI_txt__bun");
    registerHashedName(kLabelHash, "label");
    setDrawable(kLayoutHash);
}

GameUITextFX::~GameUITextFX() {
    // Deleted as it is: unloading is the owner's call, made before (an unload here would give
    // back loads a second time).
    delete takeShownElement();
    delete m_label;
    m_label = nullptr;
}

void GameUITextFX::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    if (elementNameHash != kLabelHash) return;
    if (m_label) out = new DrawableMultiComponent(m_label);
    // Set whenever the layout has a "label" element, even when there is no label to show in it.
    m_labelBound = true;
}

void GameUITextFX::playState(int32_t state, int64_t durationMs) {
    m_remaining = durationMs;
    setState(state);
}

void GameUITextFX::load() {
    if (m_label) m_label->load();
    DynamicDrawableView::load();
}

void GameUITextFX::unload() {
    if (m_label) m_label->unload();
    DynamicDrawableView::unload();
}

int32_t GameUITextFX::execute(int64_t dt) {
    // With 100 ms left and frames of 40 ms the rest goes 60, 20, -20; the third frame switches to
    // the leaving state, and -20 then fails this test, so it happens once.
    if (m_remaining >= 1) {
        m_remaining -= dt;
        if (m_remaining <= 0) setState(kLeavingState);
    }
    return DynamicDrawableView::execute(dt);
}
