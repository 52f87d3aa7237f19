/*
 * Turns a skin part's id into a picture name and shows the picture of that name. makeSkinPartName
 * looks the part up in SkinMgr and joins the suffixes; makeSkinNameKey and showSkinPart both build
 * on it. showSkinPart hashes the name, tries to create its view and falls back to a fixed picture.
 */
#include "game/meta/SkinPartPreview.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/sprites/Drawable.h"
#include "game/playerdata/SkinMgr.h"

using namespace Kesto;

std::string makeSkinPartName(uint32_t elementId, bool unique) {
    const SkinElement element = SkinMgr::get().findElement(elementId);
    std::string name = element.name;
    switch (element.partType) {
    case SkinElement::kArms: name += "_arms"; break;
    case SkinElement::kLegs: name += "_legs"; break;
    case SkinElement::kHat: name += "_hat"; break;
    default: break;
    }
    if (unique) name += "_unique";
    return name;
}

// The flag is false, so both looks of a part share one text key.
std::string makeSkinNameKey(uint32_t elementId) { return "str_skin_" + makeSkinPartName(elementId, false); }

void SkinDrawableView::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable, (void)elementNameHash, (void)out;
}

void SkinDrawableView::showSkinPart(uint32_t elementId, bool unique) {
    const std::string name = makeSkinPartName(elementId, unique);
    if (name.empty()) return;
    const uint32_t hash = djb2Hash(name.c_str());
    registerHashedName(hash, name.c_str());
    GameElement* view = createDrawableView(hash, this);
    // Set from the first lookup alone, so it stays true even if the fallback cannot be made
    // either.
    m_fallback = view == nullptr;
    if (m_fallback) {
        printText("[skins] no picture \"%s\" for the part %08x; the fallback stands in\n", name.c_str(), elementId);
        const uint32_t fallback = djb2Hash(kFallback);
        registerHashedName(fallback, kFallback);
        view = createDrawableView(fallback, this);
    }
    replaceShownElement(view);
    if (!view) return;
    view->load();
    view->setVisible(true);
    view->start();
}
