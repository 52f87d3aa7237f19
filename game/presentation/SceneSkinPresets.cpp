/*
 * Holds one set of scene tables for the whole program and hands out references and pointers into
 * it, so a write through one accessor is seen by every later reader. Edits go to the working
 * presets, which can be copied back from the pristine ones.
 */
#include "game/presentation/SceneSkinPresets.h"

namespace {

struct Tables {
    SceneTunables tunables;
    SkinCommonBlock working[ScenePresets::kSkinKindCount];
    SkinCommonBlock pristine[ScenePresets::kSkinKindCount];
    SkinPlaymoBlock playmo = makeDefaultSkinPlaymo();
    SkinTotemBlock totem = makeDefaultSkinTotem();
    SkinRetroBlock retro = makeDefaultSkinRetro();
    SkinChristmasBlock christmas = makeDefaultSkinChristmas();
    MenusCommonBlock menus = makeMenuMenusCommon();
    MenusCommonBlock winScreen = makeWinScreenMenusCommon();

    Tables() {
        for (int32_t kind = 0; kind < ScenePresets::kSkinKindCount; ++kind)
            working[kind] = pristine[kind] = makeSkinCommonPreset(kind);
    }
};

Tables& tables() {
    // Built on the first call, so an accessor can be used at any time without depending on static
    // initialisation order.
    static Tables t; // the game's one scene setting, like the cube-skin setting it goes with
    return t;
}

} // namespace

namespace ScenePresets {

SceneTunables& tunables() { return tables().tunables; }

SkinCommonBlock* workingSkinCommon(int32_t kind) {
    return kind >= 0 && kind < kSkinKindCount ? &tables().working[kind] : nullptr;
}

const SkinCommonBlock* pristineSkinCommon(int32_t kind) {
    return kind >= 0 && kind < kSkinKindCount ? &tables().pristine[kind] : nullptr;
}

// Restores the working presets alone; edits to the tunables, skin blocks and menu blocks survive.
void restoreSkinCommonPresets() {
    for (int32_t kind = 0; kind < kSkinKindCount; ++kind) tables().working[kind] = tables().pristine[kind];
}

SkinPlaymoBlock& skinPlaymo() { return tables().playmo; }
SkinTotemBlock& skinTotem() { return tables().totem; }
SkinRetroBlock& skinRetro() { return tables().retro; }
SkinChristmasBlock& skinChristmas() { return tables().christmas; }
MenusCommonBlock& menuMenusCommon() { return tables().menus; }
MenusCommonBlock& winScreenMenusCommon() { return tables().winScreen; }

// Assigns into the same object, so references handed out earlier stay valid and read the defaults.
void resetAll() { tables() = Tables(); }

} // namespace ScenePresets
