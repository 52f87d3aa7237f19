#pragma once
// The game's tag bits (0 and 1 belong to the entity record).

#include <cstdint>

enum GameTag : uint32_t {
    kTagActive = 2,
    kTagCulled,
    kTagNotVisibleInEditor,
    kTagTile,
    kTagLogicalEntity,
    kTagDisableClimb,
    kTagNotSafe,
    kTagBlock2D,
    kTagClimbable,
    kTagWallStateRuleElement,
    kTagWallStateRuleFull,
    kTagGround,
    kTagGoBackToTile,
    kTagDisplayCulled,
    kTagDecoration,
    kTagLocal,
    kTagGulpDot,
    kTagEditorOnly,
    kTagFruit,
    kTagPosToReach,
    kTagBG,
    kGameTagEnd
};

// The name of a game tag bit, or null for bits the game does not name.
const char* gameTagName(uint32_t bit);
