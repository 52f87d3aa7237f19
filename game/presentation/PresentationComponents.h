#pragma once
// Component types of the game's presentation: views, drawables, tiles, effects, labels, camera
// zones and 3D objects.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/presentation/CameraModifierCpt.h"
#include "game/presentation/CameraScaleModifierCpt.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/EatPowerUpFXCpt.h"
#include "game/presentation/FillRectViewCpt.h"
#include "game/presentation/GroundDecalCpt.h"
#include "game/presentation/GulperTrailCpt.h"
#include "game/presentation/HeartBeatFXCpt.h"
#include "game/world/HookToBoneCpt.h"
#include "game/presentation/ImHereCpt.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/JellyStartLevelFXCpt.h"
#include "game/presentation/MirrorEffectCpt.h"
#include "game/presentation/PopUpMgrCpt.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "game/presentation/TextLabelCpt.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/UsableCpt.h"
#include "game/presentation/ViewBoundingBoxCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewOffsetCpt.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/GameComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A maze wall cube: its colour and height scale as drawn (the jelly effects move them), the height
// it settles at, and the colour of the match's colour variant.
struct CubeJellyState {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float height = 1.0f;
    float restHeight = 1.0f;
    float baseColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

GULPER_COMPONENT_CLASS(TilesetAffinityCpt, GameComponent<TilesetAffinityCpt>)
GULPER_COMPONENT_WITH(CubeJellyCpt, CubeJellyState)

// The templates that count as the same kind of tile as the template holding this definition:
// "affinities" names them; their hashes are kept sorted and without duplicates.
class TilesetAffinityCptGD : public Kesto::ComponentGD<TilesetAffinityCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // Replaces the names and rebuilds the hashes.
    void setAffinities(const std::vector<std::string>& names);
    const std::vector<uint32_t>& getAffinityHashes() const { return m_hashes; }

private:
    void rebuildHashes();

    std::vector<std::string> m_names;
    std::vector<uint32_t> m_hashes;
};
