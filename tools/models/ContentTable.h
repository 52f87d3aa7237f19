#pragma once
// The table of the generated 3D content: the title characters (four colours, each also as a bot),
// the league badges by tier and level, the clips their databases hold and the maze's wall cube.
// The model build makes the files from it; the content check reads them back from the same table.
//
// Every path is relative to the resource root and lies below "assets3d/". Skeletons, animations
// and clip databases are named in lower case (clip databases fold the paths they name).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ModelContent {

inline constexpr const char* kFolder = "assets3d/";

// The maze wall cube (its mesh, skeleton and draw resource are made with the materials).
inline constexpr const char* kWallCubeDrc = "assets3d/Cube.drc";
inline constexpr const char* kWallCubeMesh = "assets3d/Cube.mesh";

// ---- Title characters ----------------------------------------------------------------------

// Bones of the character skeleton, in order; all rest at the model's origin (the sphere's centre,
// which is also the jaws' hinge).
inline constexpr std::array<const char*, 5> kCharacterBones = {"root", "Hips", "Cog", "JawUpper", "JawLower"};
enum CharacterBone : uint16_t { kBoneRoot = 0,
                                kBoneHips = 1,
                                kBoneCog = 2,
                                kBoneJawUpper = 3,
                                kBoneJawLower = 4 };

inline constexpr const char* kCharacterSkeleton = "assets3d/gulpers/gulper.skel";
inline constexpr const char* kCharacterClips = "assets3d/gulpers/gulperclips";
inline constexpr const char* kCharacterAnimFolder = "assets3d/gulpers/anims/";

// Body colours of models 1 to 4 (red, green, blue, alpha): the players' colours, which their trails
// also carry (players 1 to 4: yellow, green, pink, blue; player 2 plays model 4 and player 4 model 2).
inline constexpr float kCharacterColours[4][4] = {
    {255.0f / 255.0f, 196.0f / 255.0f, 22.0f / 255.0f, 1.0f}, // 1: yellow, player 1
    {20.0f / 255.0f, 191.0f / 255.0f, 255.0f / 255.0f, 1.0f}, // 2: blue, player 4
    {236.0f / 255.0f, 70.0f / 255.0f, 255.0f / 255.0f, 1.0f}, // 3: pink, player 3
    {98.0f / 255.0f, 255.0f / 255.0f, 59.0f / 255.0f, 1.0f},  // 4: green, player 2
};

inline std::string characterMenuPath(int model, bool bot) {
    const std::string n = std::to_string(model);
    return std::string("assets3d/gulpers/gulper") + n + "/" + (bot ? "gulpbot" : "gulper") + n + "_menu.3da.lua";
}
// The same character as the floor reflects it (the characters' mirror definitions name it): the
// coarser level of detail of its round parts.
inline std::string characterMirrorPath(int model, bool bot) {
    const std::string n = std::to_string(model);
    return std::string("assets3d/gulpers/gulper") + n + "/" + (bot ? "gulpbot" : "gulper") + n + "_mirror.3da.lua";
}

// The costume parts (part types 0 arms, 1 legs, 2 hat) as the skin catalogue names their models:
// "assets3d/gulpers/gulperN/" + "Arms/", "Legs/" or "Hats/" + the part's name + ".drc". The build
// writes the "Default" part of every model on the generated parts, so dressing a character in the
// default costume keeps the parts it was generated with, and every other part that the shipped
// catalogue ("assets3d/SkinsList.json") lists: the generated part with the costume's own pieces.
inline constexpr std::array<const char*, 3> kCostumeFolders = {"Arms", "Legs", "Hats"};
inline constexpr std::array<const char*, 3> kCostumeParts = {"arms", "legs", "hat"};
inline constexpr const char* kDefaultSkinSet = "Default";
// The title characters' draw resources: the main scene draws their coarser level of detail once
// the camera's distance over its focal scale passes 1 / this (about 60 pixels tall at 720 lines).
inline constexpr float kCharacterLodScale = 0.14f;

inline std::string costumePartPath(int model, int partType, const char* skinSet) {
    return std::string("assets3d/gulpers/gulper") + std::to_string(model) + "/" +
           kCostumeFolders[size_t(partType)] + "/" + skinSet + ".drc";
}

// One box of a costume part, in the character's model space (y up, the mouth towards +z); arms
// and legs pieces are mirrored to the other side (x to -x).
struct CostumeBox {
    float x, y, z;
    float w, h, d;
};
// A costume part besides "Default": its name as the catalogue lists it, its part type, whether
// the generated part stays under its pieces, and its pieces. Its mesh is shared by the four models
// ("assets3d/gulpers/parts/costumes/" + part word + name).
struct CostumePiece {
    const char* name;
    int partType;
    bool keepsGeneratedPart;
    std::vector<CostumeBox> boxes;
};
inline const std::vector<CostumePiece>& costumePieces() {
    static const std::vector<CostumePiece> pieces = {
        // The outfit "pirate": a hook, a peg leg and a wide hat.
        {"pirate", 0, true, {{0.80f, -0.05f, 0.0f, 0.05f, 0.16f, 0.05f}}},
        {"pirate", 1, false, {{0.18f, -0.66f, 0.0f, 0.06f, 0.36f, 0.06f}}},
        {"pirate", 2, false, {{0.0f, 0.50f, 0.0f, 0.56f, 0.04f, 0.30f}, {0.0f, 0.58f, 0.0f, 0.26f, 0.14f, 0.22f}}},
        // Hats.
        {"chief", 2, false, {{0.0f, 0.54f, 0.0f, 0.30f, 0.10f, 0.30f}, {0.0f, 0.70f, -0.08f, 0.06f, 0.26f, 0.04f}}},
        {"crown", 2, false, {{0.0f, 0.52f, 0.0f, 0.28f, 0.06f, 0.28f}, {0.11f, 0.60f, 0.11f, 0.05f, 0.10f, 0.05f}, {-0.11f, 0.60f, 0.11f, 0.05f, 0.10f, 0.05f}, {0.11f, 0.60f, -0.11f, 0.05f, 0.10f, 0.05f}, {-0.11f, 0.60f, -0.11f, 0.05f, 0.10f, 0.05f}}},
        {"cap", 2, false, {{0.0f, 0.52f, 0.0f, 0.30f, 0.08f, 0.30f}, {0.0f, 0.50f, 0.22f, 0.24f, 0.02f, 0.16f}}},
        // Arms.
        {"captain", 0, true, {{0.52f, 0.05f, 0.0f, 0.12f, 0.04f, 0.12f}}},
        {"claws", 0, true, {{0.78f, -0.05f, 0.05f, 0.08f, 0.04f, 0.06f}, {0.78f, -0.05f, -0.05f, 0.08f, 0.04f, 0.06f}}},
        {"wings", 0, false, {{0.66f, 0.02f, -0.06f, 0.34f, 0.22f, 0.03f}}},
        // Legs.
        {"boots", 1, true, {{0.18f, -0.74f, 0.04f, 0.16f, 0.12f, 0.24f}}},
        {"skates", 1, true, {{0.18f, -0.82f, 0.06f, 0.03f, 0.04f, 0.26f}}},
        {"springs", 1, false, {{0.18f, -0.56f, 0.0f, 0.08f, 0.06f, 0.08f}, {0.18f, -0.64f, 0.0f, 0.12f, 0.03f, 0.12f}, {0.18f, -0.72f, 0.0f, 0.08f, 0.06f, 0.08f}, {0.18f, -0.80f, 0.0f, 0.14f, 0.04f, 0.18f}}},
    };
    return pieces;
}
// The mesh base of a costume part shared by the four models.
inline std::string costumeMeshBase(const CostumePiece& piece) {
    return std::string("assets3d/gulpers/parts/costumes/") + kCostumeParts[size_t(piece.partType)] + "_" + piece.name;
}

// How a generated clip moves the character.
enum class Motion { Idle,
                    Chew,
                    Bounce,
                    Turn };

struct ClipEntry {
    const char* name;
    Motion motion;
    bool loops;
};

// Every clip the game's character and ghost systems and the menu scenes play, plus the idle loop
// that is the database's default (first).
inline const std::vector<ClipEntry>& characterClips() {
    static const std::vector<ClipEntry> clips = {
        {"Idle", Motion::Idle, true},
        {"Idle Down", Motion::Idle, true},
        {"Idle Confused", Motion::Idle, true},
        {"Idle Muzzle", Motion::Idle, true},
        {"Idle Bait", Motion::Idle, true},
        {"Idle Slow Down", Motion::Idle, true},
        {"Gnap Dot", Motion::Chew, false},
        {"Gnap Dot Confused", Motion::Chew, false},
        {"Gnap Dot Bait", Motion::Chew, false},
        {"No Gnap", Motion::Chew, false},
        {"No Gnap Confused", Motion::Chew, false},
        {"No Gnap Muzzle", Motion::Chew, false},
        {"No Gnap Bait", Motion::Chew, false},
        {"No Gnap Slow Down", Motion::Chew, false},
        {"Eat", Motion::Chew, false},
        {"Near Eat", Motion::Chew, true},
        {"EatPlayer", Motion::Chew, false},
        {"Energized", Motion::Chew, true},
        {"Energized Eat", Motion::Chew, false},
        {"Energized Near Eat", Motion::Chew, true},
        {"Bump", Motion::Bounce, false},
        {"Bump Confused", Motion::Bounce, false},
        {"Bump Muzzle", Motion::Bounce, false},
        {"Bump Bait", Motion::Bounce, false},
        {"Wall Bump", Motion::Bounce, false},
        {"Wall Bump Confused", Motion::Bounce, false},
        {"Wall Bump Muzzle", Motion::Bounce, false},
        {"Wall Bump Bait", Motion::Bounce, false},
        {"Energized Wall Bump", Motion::Bounce, false},
        {"Flee", Motion::Idle, true},
        {"Eaten", Motion::Turn, false},
        {"Dead", Motion::Turn, false},
        {"Respawn", Motion::Bounce, false},
        {"Spawn", Motion::Bounce, false},
        {"Ejected", Motion::Bounce, false},
        {"Win", Motion::Bounce, false},
        {"Lose", Motion::Turn, false},
        {"ComeIn", Motion::Bounce, false},
        {"Lazer", Motion::Chew, true},
        {"Electroshock", Motion::Bounce, true},
        {"AirStrike", Motion::Bounce, true},
        {"Right", Motion::Idle, true},
        {"Right To Up", Motion::Turn, false},
        {"Right To Down", Motion::Turn, false},
        {"Down", Motion::Idle, true},
        {"Down To Right", Motion::Turn, false},
        {"Down To Left", Motion::Turn, false},
        {"Left", Motion::Idle, true},
        {"Left To Up", Motion::Turn, false},
        {"Left To Down", Motion::Turn, false},
        {"Up", Motion::Idle, true},
        {"Up To Right", Motion::Turn, false},
        {"Up To Left", Motion::Turn, false},
        // The win screen.
        {"Come In", Motion::Bounce, false},
        {"Win 2", Motion::Bounce, false},
        {"Win 3", Motion::Chew, false},
        {"Victory", Motion::Bounce, true},
        {"Lose 2", Motion::Turn, false},
        {"Lose 3", Motion::Turn, false},
        {"Neutral", Motion::Idle, false},
        {"Neutral 2", Motion::Chew, false},
        // The menus.
        {"Menu idle generic", Motion::Idle, false},
        {"Menu idle generic bis", Motion::Chew, false},
        {"Menu idle generic 2", Motion::Idle, false},
        {"Menu idle generic 2 bis", Motion::Bounce, false},
        {"Menu idle generic 3", Motion::Idle, false},
        {"Menu idle generic 3 bis", Motion::Chew, false},
        {"Menu idle player", Motion::Idle, false},
        {"Menu idle player bis", Motion::Bounce, false},
        {"Menu refold generic", Motion::Turn, false},
        {"Menu refold generic 2", Motion::Turn, false},
        {"Menu refold generic 3", Motion::Turn, false},
        {"Menu refold player", Motion::Turn, false},
    };
    return clips;
}

// ---- Ghosts and maze props ---------------------------------------------------------------------

// Ghosts: a dome on a short skirt with a small top hat and two eyes, static (no skeleton), one
// assembly per player colour whose object carries the colour, so that the placement's white keeps it.
inline std::string ghostPath(int model) {
    return std::string("assets3d/ghosts/ghost") + std::to_string(model) + ".3da.lua";
}
inline constexpr const char* kGhostBodyBase = "assets3d/ghosts/parts/body";
inline constexpr const char* kGhostEyesBase = "assets3d/ghosts/parts/eyes";
// The ghost's hat: object 1 of every ghost assembly, the part a player's costume hat replaces.
inline constexpr const char* kGhostHatBase = "assets3d/ghosts/parts/hat";
inline constexpr int kGhostHatObject = 1;
// A player's ghost (1 to 4) wears its costume's hat from "assets3d/ghost/ghostN/Hats/" + the hat's
// name + ".drc", where the skin catalogue looks; the build writes the "Default" hat on the
// generated hat, and every catalogue hat (the costume pieces of part type 2) on its own mesh
// ("assets3d/ghosts/parts/hat_" + name), the character's pieces stood on the ghost's crown.
inline std::string ghostHatPath(int model, const char* skinSet) {
    return std::string("assets3d/ghost/ghost") + std::to_string(model) + "/Hats/" + skinSet + ".drc";
}
// Paler than the title characters' colours, in the players' order (1 yellow, 2 green, 3 pink,
// 4 blue); model 5 is the tutorial's red ghost.
inline constexpr int kGhostModels = 5;
inline constexpr float kGhostColours[kGhostModels][4] = {
    {1.00f, 0.93f, 0.60f, 1.0f},
    {0.68f, 0.95f, 0.70f, 1.0f},
    {1.00f, 0.72f, 0.88f, 1.0f},
    {0.65f, 0.80f, 1.00f, 1.0f},
    {1.00f, 0.30f, 0.25f, 1.0f},
};

// The maze's static props, authored with z as height (the maze plane is x, y), on the lit
// material (the wall cube on the wall cubes' own lit material); their templates give their colour.
inline constexpr const char* kWallCubeMaterial = "assets3d/LitCube";
struct PropModel {
    const char* base; // mesh and draw resource: base + ".mesh", base + ".drc"
    enum Shape { Dot,
                 PowerUp,
                 PowerDown,
                 Cherry,
                 Missile,
                 Ground,
                 WallCube } shape;
};
inline constexpr std::array<PropModel, 7> kProps = {{{"assets3d/maze/dot", PropModel::Dot},
                                                     {"assets3d/maze/pelletup", PropModel::PowerUp},
                                                     {"assets3d/maze/pelletdown", PropModel::PowerDown},
                                                     {"assets3d/maze/cherry", PropModel::Cherry},
                                                     {"assets3d/maze/missile", PropModel::Missile},
                                                     {"assets3d/maze/ground", PropModel::Ground},
                                                     {"assets3d/maze/cube", PropModel::WallCube}}};

// ---- Maze skins: ground pieces and backgrounds ----------------------------------------------------

// The ground pieces (the teleporters' round pads apart, which are lit) are drawn in the scene's ground pass with the skin's ground colour (the
// material "assets3d/Ground"); each is one cell, centred on the origin, flat at z = 0 facing up, authored
// unturned (the ground builder turns the retro pieces). Shapes, as rectangles of the cell (centre
// x, y and size x, y in cells): the walled sides of the retro pieces are at +y and +x.
inline constexpr const char* kGroundMaterial = "assets3d/Ground";
struct GroundRect {
    float x, y, w, h;
};
struct GroundPiece {
    const char* base; // mesh and draw resource: base + ".mesh", base + ".drc"
    std::vector<GroundRect> rects;
    bool disc = false; // a round pad (the teleporters' grounds) instead of rectangles
};
inline const std::vector<GroundPiece>& groundPieces() {
    static const std::vector<GroundPiece> pieces = {
        {"assets3d/maze/grounds/jelly", {{0.0f, 0.0f, 1.0f, 1.0f}}},
        {"assets3d/maze/grounds/totem", {{0.0f, 0.0f, 0.94f, 0.94f}, {0.0f, 0.0f, 1.0f, 0.6f}, {0.0f, 0.0f, 0.6f, 1.0f}}},
        {"assets3d/maze/grounds/underteleport", {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.6f, 0.6f}}},
        {"assets3d/maze/grounds/teleporterjelly", {}, true},
        {"assets3d/maze/grounds/teleportertotem", {}, true},
        {"assets3d/maze/grounds/retro_full", {{0.0f, 0.0f, 1.0f, 1.0f}}},
        {"assets3d/maze/grounds/retro_cornerout", {{-0.15f, -0.15f, 0.7f, 0.7f}}},
        {"assets3d/maze/grounds/retro_border", {{0.0f, -0.15f, 1.0f, 0.7f}}},
        {"assets3d/maze/grounds/retro_cornerin", {{0.0f, -0.15f, 1.0f, 0.7f}, {-0.15f, 0.35f, 0.7f, 0.3f}}},
        {"assets3d/maze/grounds/retro_doublecorner", {{0.0f, 0.0f, 1.0f, 0.4f}, {-0.15f, 0.35f, 0.7f, 0.3f}, {0.15f, -0.35f, 0.7f, 0.3f}}},
        {"assets3d/maze/grounds/retro_tp_center", {{0.0f, 0.35f, 1.0f, 0.3f}, {0.0f, -0.35f, 1.0f, 0.3f}, {0.0f, 0.0f, 0.3f, 0.4f}}},
        {"assets3d/maze/grounds/retro_tp_cornerl", {{-0.15f, -0.15f, 0.7f, 0.7f}, {-0.15f, 0.35f, 0.7f, 0.3f}}},
        {"assets3d/maze/grounds/retro_tp_cornerr", {{-0.15f, -0.15f, 0.7f, 0.7f}, {0.35f, -0.15f, 0.3f, 0.7f}}},
        {"assets3d/maze/grounds/retro_tp_straightl", {{0.0f, -0.15f, 1.0f, 0.7f}, {-0.35f, 0.35f, 0.3f, 0.3f}}},
        {"assets3d/maze/grounds/retro_tp_straightr", {{0.0f, -0.15f, 1.0f, 0.7f}, {0.35f, 0.35f, 0.3f, 0.3f}}},
    };
    return pieces;
}

// The backgrounds of the four skins: a wide plate under the maze (on the lit material, coloured by
// their templates) with the skin's own relief on it. Authored around the origin (the level's
// centre), the plate's top at kBackgroundTop below the ground. The scene camera's near plane comes
// in with a close zoom, so it never cuts the plate open and only its outer faces are drawn.
inline constexpr const char* kBackgroundMaterial = "assets3d/Lit";
inline constexpr float kBackgroundTop = -0.6f;
inline constexpr float kBackgroundSize = 90.0f;
struct BackgroundModel {
    const char* base;
    enum Relief { Plain,
                  Posts,
                  Stripes,
                  Cones } relief;
};
inline constexpr std::array<BackgroundModel, 4> kBackgrounds = {{{"assets3d/maze/backgrounds/bg_jelly", BackgroundModel::Plain},
                                                                 {"assets3d/maze/backgrounds/bg_totem", BackgroundModel::Posts},
                                                                 {"assets3d/maze/backgrounds/bg_retro", BackgroundModel::Stripes},
                                                                 {"assets3d/maze/backgrounds/bg_christmas", BackgroundModel::Cones}}};

// ---- League badges -------------------------------------------------------------------------

inline constexpr std::array<const char*, 2> kBadgeBones = {"root", "medal"};
inline constexpr const char* kBadgeSkeleton = "assets3d/badges/badge.skel";
inline constexpr const char* kBadgeClips = "assets3d/badges/badgeclips";
inline constexpr const char* kBadgeAnimFolder = "assets3d/badges/anims/";

struct BadgeEntry {
    std::string path; // the assembly
    int notches;      // 0: the grey ring of no badge
    float colour[4];
};

inline const std::vector<BadgeEntry>& badges() {
    static const std::vector<BadgeEntry> table = [] {
        std::vector<BadgeEntry> out;
        out.push_back({"assets3d/badges/badge_None/NObadge.3da.lua", 0, {0.55f, 0.55f, 0.55f, 1.0f}});
        struct Tier {
            const char* name;
            float colour[4];
        };
        const Tier tiers[5] = {{"bronze", {0.80f, 0.50f, 0.20f, 1.0f}},
                               {"silver", {0.78f, 0.80f, 0.84f, 1.0f}},
                               {"gold", {1.00f, 0.80f, 0.15f, 1.0f}},
                               {"crystal", {0.55f, 0.90f, 1.00f, 1.0f}},
                               {"diamond", {0.75f, 0.95f, 1.00f, 1.0f}}};
        for (const Tier& tier : tiers)
            for (int level = 1; level <= 3; ++level)
                out.push_back({std::string("assets3d/badges/badge_") + tier.name + "/badge" + std::to_string(level) +
                                   ".3da.lua",
                               level,
                               {tier.colour[0], tier.colour[1], tier.colour[2], tier.colour[3]}});
        out.push_back({"assets3d/badges/badge_legendary/badge1.3da.lua", 3, {0.65f, 0.25f, 0.95f, 1.0f}});
        return out;
    }();
    return table;
}

struct MedalClip {
    const char* name;
    bool loops;
};

// The medal clips, the idle one first (the default).
inline constexpr std::array<MedalClip, 9> kMedalClips = {{{"Idle", true},
                                                          {"appear bounce", false},
                                                          {"disappear anticipation", false},
                                                          {"scale up", false},
                                                          {"scale down", false},
                                                          {"Idle scalex2", true},
                                                          {"Idle swing", true},
                                                          {"Spin biased", true},
                                                          {"Spin", true}}};

// An animation file's name for a clip: lower case, spaces as '_'.
inline std::string animFileName(const char* clip) {
    std::string out;
    for (const char* c = clip; *c; ++c)
        out += *c == ' ' ? '_' : (*c >= 'A' && *c <= 'Z' ? char(*c - 'A' + 'a') : *c);
    return out + ".anim";
}

// True when the path stays below "assets3d/": relative, no "." or ".." part, no backslash, no
// empty part.
inline bool isContentPath(const std::string& path) {
    const std::string prefix = kFolder;
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return false;
    if (path.find('\\') != std::string::npos || path.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

} // namespace ModelContent
