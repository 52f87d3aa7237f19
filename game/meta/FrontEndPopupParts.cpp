/*
 * Stateless helpers over the elements, factories and slots a caller hands in: two of them shape
 * elements of a layout, the third only asks how far the shown page has got.
 */
#include "game/meta/FrontEndPopupParts.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/PlayerFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "engine/ui/DynamicDrawableView.h"
#include "game/meta/SkinPartPreview.h"

using namespace Kesto;

namespace FrontEndPopups {

namespace {
constexpr int32_t kBlock = 0, kFitBox = 2;
constexpr uint32_t kKeepInside = 64;
} // namespace

void layOutText(Button* element, const AbstractPlayerFactory& factory, int32_t fitSize, int32_t blockSize) {
    if (!element) return;
    if (factory.hasBounds()) element->setTextLayoutInRect(kFitBox, fitSize, factory.getBounds(), 0.0f, 0.0f);
    else element->setTextLayoutInRect(kBlock, blockSize, element->getBoundingBox(), 0.0f, 0.0f);
    element->setTextFlags(kKeepInside);
}

bool createPreviewIfNamed(uint32_t elementNameHash, SkinDrawableView*& slot, GameElement*& out) {
    constexpr uint32_t kItemGraph = djb2Hash("itemGraph");
    registerHashedName(kItemGraph, "itemGraph");
    if (elementNameHash != kItemGraph) return false;
    // The slot is filled on the first match only, so a later "itemGraph" shares that one preview
    // through a wrapper instead of getting a view of its own.
    if (slot) {
        out = new DrawableMultiComponent(slot);
    } else {
        slot = new SkinDrawableView();
        out = slot;
    }
    return true;
}

bool isPageStopped(DynamicDrawableView& popup, int32_t pagesPart, bool finished) {
    GameElement* layout = popup.getShownElement();
    // A popup that shows no element is given state -1 and counts as stopped before the layout is
    // read; a missing pages element or page ends the same way.
    const int32_t state = layout ? popup.getState() : -1;
    if (state < 0) return true;
    GameElement* pages = layout->getSubElement(pagesPart);
    GameElement* page = pages ? pages->getSubElement(state) : nullptr;
    return !page || (finished ? page->isFinished() : page->isStopped());
}

} // namespace FrontEndPopups
