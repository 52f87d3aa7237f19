/*
 * Holds the default answers of a skin, the table that swaps template names by kind, and the
 * functions that find a skin or create entities through it. Entity creation sends the template
 * hash through remapName, which fills the tables on first use. The four skin instances are shared,
 * including the grid size that isFloor and the height rule read, so that size must match the codes
 * passed in. A kind out of range gives a null skin, an unchanged hash or the jelly background.
 */
#include "game/presentation/CubeSkin.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityMgr.h"
#include "game/presentation/CubeChristmasSkin.h"
#include "game/presentation/CubeJellySkin.h"
#include "game/presentation/CubeRetroSkin.h"
#include "game/presentation/CubeTotemSkin.h"
#include "game/presentation/Display.h"
#include "game/rules/GameMode.h"
#include "game/presentation/PresentationEngine.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

using namespace Kesto;

namespace {

using RemapTable = std::unordered_map<uint32_t, uint32_t>;

// Indexed by kind. Written only inside the call_once below and just read afterwards, so lookups
// take no lock.
RemapTable g_remapTables[CubeSkinSetting::kKindCount];
std::once_flag g_remapOnce;

const char* const kBackgroundNames[CubeSkinSetting::kKindCount] = {"bg_jelly", "bg_totem", "bg_retro", "bg_christmas"};

// Uses the C library's generator, not the engine's random state that decides the large cubes.
// Where RAND_MAX is 2^31 - 1, the conversion to float can round the largest values up to 1, so the
// upper end is included.
float randomUnit() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0); }

} // namespace

// ---- The skin's slots ---------------------------------------------------------------------------

void CubeSkin::getCubeColor(int32_t key, float rgba[4]) const {
    (void)key;
    // The key is ignored, so a skin that keeps this default gets white for both the starting
    // colour and the base colour.
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
}

float CubeSkin::getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const {
    (void)codes, (void)variant, (void)column, (void)row, (void)small;
    return 1.0f;
}

uint32_t CubeSkin::getGroundName(bool full, uint32_t mask) const {
    (void)full, (void)mask;
    static const HashedName ground("InGameBG");
    return ground.value;
}

uint32_t CubeSkin::getUnderTeleportGroundName(bool full, uint32_t mask, bool& keepTeleporterTurn, int32_t cx, int32_t cy,
                                              int32_t tx, int32_t ty, int32_t dx, int32_t dy) const {
    (void)full, (void)mask, (void)keepTeleporterTurn, (void)cx, (void)cy, (void)tx, (void)ty, (void)dx, (void)dy;
    static const HashedName ground("InGameUnderTeleportBG");
    return ground.value;
}

uint32_t CubeSkin::getTeleporterGroundName() const {
    static const HashedName ground("teleporterjellyground");
    return ground.value;
}

bool CubeSkin::isFloor(const int32_t* codes, int32_t column, int32_t row) const {
    // The bounds are tested before indexing because column -1 would otherwise read the end of the
    // row below. Cells outside the grid count as not floor.
    if (!codes || column < 0 || row < 0 || column >= gridWidth || row >= gridHeight) return false;
    return codes[static_cast<size_t>(row) * static_cast<size_t>(gridWidth) + static_cast<size_t>(column)] == kFloorCode;
}

// Only rows above the cube and the columns it covers are examined. A small cube at row 4 covers
// rows 4 and 5, so rows 6 and 7 are tested; a large one covers rows 4 to 6, so 7 and 8 are.
float CubeSkin::neighbourWallHeight(const int32_t* codes, int32_t column, int32_t row, bool small) const {
    const int32_t span = small ? 2 : 3;
    const int32_t near = small ? 2 : 3;
    auto anyFloor = [&](int32_t r) {
        for (int32_t c = column; c < column + span; ++c)
            if (isFloor(codes, c, r)) return true;
        return false;
    };
    // The nearer row wins when both hold floor. The height then lies between 0.2 and 1.45; with
    // floor only in the farther row it reaches up to 2.7, and with none up to 3.2.
    const float range = anyFloor(row + near) ? 1.25f : anyFloor(row + near + 1) ? 2.5f
                                                                                : 3.0f;
    return kInitialHeight + randomUnit() * range;
}

// ---- Remapping ------------------------------------------------------------------------------------

void CubeSkin::initRemapTables() {
    // Threads arriving together wait here until the tables are full, so none reads a half-filled
    // table.
    std::call_once(g_remapOnce, [] {
        static const HashedName background("bg");
        for (int32_t kind = 0; kind < CubeSkinSetting::kKindCount; ++kind)
            g_remapTables[kind][background.value] = HashedName(kBackgroundNames[kind]).value;
    });
}

uint32_t CubeSkin::remapName(const CubeSkinSetting& setting, uint32_t hash) {
    initRemapTables();
    // Keeps a bad kind from indexing past the table array; the caller simply gets its own hash
    // back.
    if (!CubeSkinSetting::isKind(setting.kind)) return hash;
    const RemapTable& table = g_remapTables[setting.kind];
    const auto it = table.find(hash);
    return it == table.end() ? hash : it->second;
}

// ---- Free functions -------------------------------------------------------------------------------

CubeSkin* getCubeSkin(int32_t kind) {
    // The skins keep no state (they are rules over the templates): one of each serves every game.
    static CubeJellySkin jelly;
    static CubeTotemSkin totem;
    static CubeRetroSkin retro;
    static CubeChristmasSkin christmas;
    switch (kind) {
    case 0: return &jelly;
    case 1: return &totem;
    case 2: return &retro;
    case 3: return &christmas;
    default: return nullptr;
    }
}

bool isRetroSkin(const CubeSkinSetting& setting) { return setting.kind == 2; }

uint32_t getSkinBackgroundName(int32_t kind) {
    static const HashedName names[CubeSkinSetting::kKindCount] = {HashedName(kBackgroundNames[0]), HashedName(kBackgroundNames[1]),
                                                                  HashedName(kBackgroundNames[2]), HashedName(kBackgroundNames[3])};
    return CubeSkinSetting::isKind(kind) ? names[kind].value : names[0].value;
}

// Diagonal bits are ignored: mask 175 gives 4, and mask 22 (16 + 4 + 2) gives 2.
int32_t countOrthogonalNeighbours(uint32_t mask) {
    return int32_t((mask & CubeSkin::kUp) != 0) + int32_t((mask & CubeSkin::kRight) != 0) +
           int32_t((mask & CubeSkin::kDown) != 0) + int32_t((mask & CubeSkin::kLeft) != 0);
}

Entity* createSkinEntity(const CubeSkinSetting& setting, uint32_t templateHash, EntityMgr& entities, bool outOfContext,
                         bool notify) {
    // The failure message below shows the remapped hash, which can differ from the one the caller
    // passed.
    const uint32_t hash = CubeSkin::remapName(setting, templateHash);
    Entity* entity = entities.createEntityFromLD(&hash, outOfContext, notify);
    if (!entity)
        printText("[game] skin template %08x (%s) names no loaded layout; no entity created\n", hash, lookupHashedName(hash));
    return entity;
}

Entity* createSkinEntityFromTemplate(const CubeSkinSetting& setting, const Entity& source, EntityMgr& entities,
                                     bool outOfContext, bool notify) {
    const uint32_t hash = CubeSkin::remapName(setting, source.getGDHash());
    // An unmapped template is copied from the source entity directly, so no layout lookup is made
    // by name.
    if (hash == source.getGDHash()) return entities.createEntityFrom(source, outOfContext, notify);
    // Receives the source's original hash because createSkinEntity remaps it itself; passing the
    // local hash would remap twice.
    Entity* entity = createSkinEntity(setting, source.getGDHash(), entities, outOfContext, notify);
    // Runs after creation so that the source's values replace those from the replacement layout.
    if (entity) entity->updateComponentsFrom(source);
    return entity;
}

void applySkinToDisplay(CubeSkinSetting& setting) {
    // The mode picks first and the variant is read afterwards, so a setting changed by the pick
    // reaches the display with its new value. Without an engine the pick still happens.
    GameMode::pickSkinVariant();
    if (PresentationEngine* engine = PresentationEngine::getInstance()) engine->getDisplay().setBackgroundVariant(setting.colorVariant);
}
