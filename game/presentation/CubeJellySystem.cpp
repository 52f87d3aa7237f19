/*
 * Replaces a level's wall tiles with 3D cube actors. buildWalls picks the skin, stores the grid
 * size in it, has readTiles turn the tiles into cell codes, then walks the grid column by column
 * and passes each chosen vertex to createCube. The grid is both input and working state: placing a
 * large cube changes a code, which later vertices of the same walk see. The skin needs its grid
 * size before createCube asks it for a height.
 */
#include "game/presentation/CubeJellySystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/ecs/World.h"
#include "game/presentation/CubeCodeGrid.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/JellyWaveSpawns.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/world/CubeSkinSetting.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/LevelLayout.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

namespace {

bool isEditorDecoration(const Entity& tile) { return tile.hasTag(kTagDecoration) && tile.hasTag(kTagEditorOnly); }

// Some level layer holds a ground entity at the cell.
bool hasGroundUnder(const LevelLayout* level, int32_t column, int32_t row) {
    // Without a level no ground is found, so every non-wall tile is coded kNoGround.
    if (!level) return false;
    for (size_t layer = 0; layer < level->getLayerCount(); ++layer) {
        const Entity* cell = level->getCell(layer, column, row);
        if (cell && cell->hasTag(kTagGround)) return true;
    }
    return false;
}

} // namespace

bool CubeJellySystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Cube Jelly Filter", 0);
    m_filter->addRequiredComponent(Component<CubeJellyCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool CubeJellySystem::userDeactivate() {
    // Clearing the pointer makes getCubes return its static empty list, so its reference stays
    // valid while the system is inactive.
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

const std::vector<Entity*>& CubeJellySystem::getCubes() const {
    static const std::vector<Entity*> none;
    return m_filter ? m_filter->getEntities() : none;
}

void CubeJellySystem::startLevelWave(bool notify) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    static const HashedName wave("JellyStartLevelFX");
    // The remapped hash serves only to check that the wave's layout is loaded; the spawn call
    // takes just the notify flag.
    const uint32_t hash = GameViewServices::get().remapSkinName(wave.value);
    if (!engine || !m_world->getEntityMgr().findLD(&hash)) return;
    spawnJellyStartLevelFX(notify);
}

// Uses the engine and the tiled world without null checks, so it relies on buildWalls having
// tested both.
void CubeJellySystem::readTiles(CubeCodeGrid& grid, bool notify) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    TiledWorld* tiles = engine->getTiledWorld();
    const LevelLayout* level = engine->getLevel();
    for (int32_t column = 0; column < grid.getWidth(); ++column) {
        for (int32_t row = 0; row < grid.getHeight(); ++row) {
            Entity* tile = tiles->getTile(column, row);
            // A cell without a tile keeps the floor code the grid was created with.
            if (!tile) continue;
            const bool editorDecoration = isEditorDecoration(*tile);
            if (tile->hasTag(kTagBlock2D)) {
                // The code is written before the decoration test, so an editor-only decoration
                // that is also a block still counts as a wall after its tile is destroyed below.
                grid.set(column, row, CubeCodeGrid::kWall);
                if (!editorDecoration) {
                    // The cubes show the wall: its 2D picture goes.
                    tile->removeComponent<DrawableCpt>(true);
                    tile->removeComponent<ViewLayerCpt>(true);
                    tile->removeComponent<TilesetCpt>(true);
                    continue;
                }
            } else {
                // The ground is looked up in the level layers, not in the tile itself. The skins'
                // height rule counts only kFloor as open, so a kNoGround cell does not lower the
                // cubes near it.
                grid.set(column, row, hasGroundUnder(level, column, row) ? CubeCodeGrid::kFloor : CubeCodeGrid::kNoGround);
                if (!editorDecoration) continue;
            }
            tiles->destroyTile(column, row, notify);
        }
    }
}

int32_t CubeJellySystem::buildWalls(bool notify) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    TiledWorld* tiles = engine ? engine->getTiledWorld() : nullptr;
    if (!tiles) return 0;
    const CubeSkinSetting setting = currentCubeSkinSetting();
    CubeSkin* skin = getCubeSkin(setting.kind);
    if (!skin) {
        printText("[game] cube skin kind %d is not a skin; the walls are built with the jelly skin\n", setting.kind);
        skin = getCubeSkin(0);
    }
    CubeCodeGrid grid(tiles->getWidth(), tiles->getHeight());
    // Skins are shared static instances, so the size left by an earlier level must be overwritten.
    // It is the stride and the bound for reading the codes.
    skin->gridWidth = grid.getWidth();
    skin->gridHeight = grid.getHeight();
    const uint32_t small = skin->getSmallCubeName();
    const uint32_t large = skin->getLargeCubeName();
    // Each build starts with an empty set, so a template still missing is logged again, once per
    // build.
    m_missing.clear();

    startLevelWave(notify);
    // The grid must be complete before the walk, because a vertex also looks at cells in the next
    // columns and rows.
    readTiles(grid, notify);

    Placement placement;
    placement.skin = skin;
    placement.grid = &grid;
    placement.notify = notify;
    placement.colourVariant = setting.colorVariant;
    int32_t built = 0;
    const bool retro = CubeSkinSetting::isKind(setting.kind) && isRetroSkin(setting);
    for (int32_t column = 0; column < grid.getWidth(); ++column) {
        for (int32_t row = 0; row < grid.getHeight(); ++row) {
            if (retro) {
                if (!grid.isCubeVertex(column, row)) continue;
                const uint32_t mask = retroNeighbourMask(grid, column, row);
                // Writes the turn into placement.rotation, so it must run before createCube. Other
                // skins leave the rotation at 0.
                const char* pattern = retroCubePattern(grid, mask, column, row, placement.rotation);
                built += createCube(placement, getRetroCubeName(pattern), column, row, true) ? 1 : 0;
                continue;
            }
            if (large != 0 && grid.isWallBlock3x3(column, row)) {
                // One number is drawn for each 3 x 3 wall block met, so the walk order decides
                // which block gets which draw. With the default probability of 0.1f, x below
                // 214748368 gives a large cube; otherwise the vertex falls through to the small
                // cube test.
                const uint32_t x = PresentationEngine::stepRandom(*engine->getRandomState());
                if (double(skin->getLargeCubeProbability()) > double(x) / 2147483648.0) {
                    built += createCube(placement, large, column, row, false) ? 1 : 0;
                    // With the centre no longer a wall, the other three vertices touching it get
                    // no small cube inside the large one, and no later 3 x 3 block can overlap
                    // this centre.
                    grid.set(column + 1, row + 1, CubeCodeGrid::kLargeCubeCentre);
                    continue;
                }
            }
            if (grid.isCubeVertex(column, row)) built += createCube(placement, small, column, row, true) ? 1 : 0;
        }
    }
    if (isVerbose()) printText("[game] %d wall cubes built on a %dx%d level\n", built, grid.getWidth(), grid.getHeight());
    return built;
}

Entity* CubeJellySystem::createCube(const Placement& placement, uint32_t templateHash, int32_t column, int32_t row, bool small) {
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!engine || !placement.skin || !placement.grid) return nullptr;
    // The set is keyed by the hash before remapping, which lets repeated requests stop here
    // without another lookup or log line.
    if (m_missing.count(templateHash)) return nullptr;
    const uint32_t layout = GameViewServices::get().remapSkinName(templateHash);
    if (!m_world->getEntityMgr().findLD(&layout)) {
        m_missing.insert(templateHash);
        printText("[game] wall cube template %08x (%s) names no loaded layout; its cubes are left out\n", layout,
                  lookupHashedName(layout));
        return nullptr;
    }
    Entity* cube = engine->getActorFactory().createActorNotify(templateHash, placement.notify);
    if (!cube) return nullptr;
    engine->activateActor(cube, true);
    cube->removeComponent<JellyBounceCpt>(true);
    // The vertex (4, 7) puts a small cube at (5, 8), the corner shared by its four cells, and a
    // large one at (5.5, 8.5), the middle of the centre cell (5, 8).
    const float offset = small ? 1.0f : 1.5f;
    if (TransformCpt* transform = cube->getComponent<TransformCpt>())
        transform->setPosition({static_cast<float>(column) + offset, static_cast<float>(row) + offset});
    if (CubeJellyCpt* jelly = cube->getComponent<CubeJellyCpt>()) {
        CubeSkin& skin = *placement.skin;
        // Centres of large cubes already placed do not affect this height, since the height rule
        // looks only for floor codes.
        jelly->restHeight = skin.getWallHeight(placement.grid->data(), placement.colourVariant, column, row, small);
        jelly->height = skin.getInitialHeight();
        // The turn is added, not assigned, so the angle that comes with the template is kept.
        if (Skinned3DObjectCpt* body = cube->getComponent<Skinned3DObjectCpt>())
            body->angles[2] += static_cast<float>(placement.rotation);
        skin.getCubeColor(placement.colourKey, jelly->colour);
        skin.getCubeColor(placement.colourVariant, jelly->baseColour);
    }
    engine->activateActor(cube, placement.notify);
    return cube;
}
