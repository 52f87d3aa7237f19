/*
 * Turns the colour variant of a cube skin setting into shader-ready values. Each skin kind has a
 * constant table with one entry per variant, its colours written as 0..255 components. An apply
 * function picks the entry through column(), converts the colours with colour(), and writes them
 * into the kind's own block and into the ground colour of the common block passed with it. The
 * functions hold no state, and nothing reaches the renderer from here: the caller owns both blocks
 * and passes them on.
 */
#include "game/presentation/CubeSkinPresets.h"

namespace {

// Column 5 of every table is the default one.
constexpr int kColumns = 6;
// Also the exclusive upper bound of the variants that column() lets through, so the default entry
// has to stay last in each table.
constexpr int kDefaultColumn = 5;

// Components run from 0 to 255. An entry written with three values gets alpha 255, which colour()
// turns into a fully opaque 1.0.
struct Rgba {
    float r, g, b, a = 255.0f;
};

// Scales 0..255 down to 0..1, so {0, 168, 255} becomes about (0, 0.659, 1, 1) and an alpha of 127
// becomes about 0.498.
Float4 colour(const Rgba& c) { return Float4{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Maps any variant to a valid table index: 0 to 4 pass through, while -1, 5 and the "no variant"
// value 1000 all give 5. The tables are indexed with this result and no further check.
int column(const CubeSkinSetting& setting) {
    return setting.colorVariant >= 0 && setting.colorVariant < kDefaultColumn ? setting.colorVariant : kDefaultColumn;
}

// The tables fill this by position, so a field moved or inserted here shifts the values of each
// row. The two light values are copied as they stand, without the division by 255.
struct JellyPreset {
    Rgba background, dark, cube, specular, backlight;
    float lightFactor, lightWhiteness;
    Rgba ground;
};
const JellyPreset kJelly[kColumns] = {
    {{251, 105, 231}, {79, 0, 78}, {0, 168, 255}, {255, 255, 255, 127}, {94, 197, 255}, 0.42f, 0.1f, {0, 69, 95, 220}},
    {{179, 60, 255}, {7, 0, 72}, {116, 191, 10}, {207, 255, 230, 134}, {211, 255, 53}, 0.42f, 0.0f, {32, 86, 0, 220}},
    {{255, 234, 0}, {255, 114, 0}, {0, 126, 255}, {191, 192, 255, 154}, {160, 213, 255}, 1.0f, 0.1f, {0, 28, 113, 229}},
    {{24, 163, 243}, {19, 55, 235}, {255, 29, 162}, {191, 192, 255, 154}, {200, 126, 255}, 1.13f, 0.072f, {94, 0, 73, 220}},
    {{121, 229, 0}, {0, 118, 1}, {119, 19, 255}, {252, 133, 255, 92}, {255, 126, 189}, 0.741f, 0.261f, {54, 0, 81, 220}},
    {{0, 138, 255}, {0, 33, 236}, {255, 170, 0}, {255, 229, 80, 255}, {239, 163, 230}, 0.42f, 0.0f, {97, 37, 0, 220}},
};

struct TotemPreset {
    Rgba base, second, ground;
};
const TotemPreset kTotem[kColumns] = {
    {{204, 244, 255}, {142, 32, 235}, {58, 0, 97, 184}},
    {{255, 226, 181}, {183, 25, 25}, {78, 0, 10, 193}},
    {{255, 243, 146}, {171, 125, 0}, {70, 33, 9, 198}},
    {{205, 255, 241}, {0, 132, 156}, {2, 59, 77, 205}},
    {{255, 238, 134}, {58, 148, 28}, {1, 59, 0, 213}},
    {{208, 245, 255}, {38, 69, 190}, {1, 13, 69, 210}},
};

struct RetroPreset {
    Rgba background, dark, cube, specular, backlight, glow;
    float lightFactor, lightWhiteness, glowWallFactor;
    Rgba ground;
};
constexpr float kRetroGroundAlpha = 180.0f;
// The order of the looks differs between kinds: the background {24, 163, 243} stands at variant 3
// in the jelly table but at variant 2 here. A variant number therefore does not promise the same
// colours across skins.
const RetroPreset kRetro[kColumns] = {
    {{251, 105, 231}, {79, 0, 78}, {0, 168, 255}, {255, 255, 255, 30}, {94, 197, 255}, {29, 115.91f, 255}, 0.24f, 0.1f, 0.73f, {0, 56, 86, kRetroGroundAlpha}},
    {{179, 60, 255}, {7, 0, 72}, {116, 191, 10}, {207, 255, 230, 79}, {211, 255, 53}, {19, 130, 71}, 0.24f, 0.0f, 0.32f, {7, 75, 0, kRetroGroundAlpha}},
    {{24, 163, 243}, {19, 55, 235}, {255, 29, 162}, {191, 192, 255, 54}, {200, 126, 255}, {222, 41, 190}, 0.567f, 0.072f, 0.9f, {75, 0, 58, kRetroGroundAlpha}},
    {{121, 229, 0}, {0, 118, 1}, {119, 19, 255}, {252, 133, 255, 162}, {255, 126, 189}, {252, 41, 255}, 0.37f, 0.261f, 0.9f, {54, 0, 81, kRetroGroundAlpha}},
    {{0, 138, 255}, {0, 33, 236}, {255, 170, 0}, {255, 229, 80, 50}, {239, 163, 230}, {166, 122, 16}, 0.37f, 0.0f, 0.19f, {62, 53, 0, kRetroGroundAlpha}},
    {{245, 234, 56}, {111, 236, 0}, {53, 48, 255}, {174, 174, 255, 41}, {154, 200, 255}, {11, 60, 171}, 0.56f, 0.0f, 0.9f, {7, 7, 86, kRetroGroundAlpha}},
};

struct ChristmasPreset {
    Rgba background, dark, specular, backlight;
    float lightFactor, lightWhiteness;
    Rgba ground;
};
// One alpha for all six grounds, about 0.863 after conversion.
constexpr float kChristmasGroundAlpha = 220.0f;
const ChristmasPreset kChristmas[kColumns] = {
    {{21, 214, 196}, {182, 4, 190}, {66, 209, 89, 171}, {52, 0, 143}, 0.93f, 0.14f, {22, 55, 118, kChristmasGroundAlpha}},
    {{6, 189, 226}, {22, 4, 190}, {204, 88, 19, 171}, {4, 0, 143}, 0.8f, 0.1f, {118, 72, 22, kChristmasGroundAlpha}},
    {{226, 88, 6}, {126, 4, 190}, {204, 95, 19, 171}, {143, 0, 64}, 0.9f, 0.37f, {118, 53, 22, kChristmasGroundAlpha}},
    {{16, 180, 195}, {24, 5, 146}, {131, 49, 255, 175}, {214, 40, 150}, 0.93f, 0.24f, {88, 4, 95, kChristmasGroundAlpha}},
    {{39, 43, 214}, {1, 0, 44}, {130, 66, 209, 171}, {30, 0, 143}, 0.94f, 0.24f, {11, 15, 108, kChristmasGroundAlpha}},
    {{168, 47, 225}, {23, 9, 157}, {0, 255, 90, 115}, {214, 40, 150}, 0.57f, 0.4f, {20, 81, 56, kChristmasGroundAlpha}},
};

} // namespace

// Overwrites the listed fields on each call, so values edited by hand in those fields last until
// the next call.
void applyJellySkinPreset(const CubeSkinSetting& setting, SkinPlaymoBlock& block, SkinCommonBlock& common) {
    const JellyPreset& p = kJelly[column(setting)];
    block.backgroundColor = colour(p.background);
    block.backgroundColorDark = colour(p.dark);
    block.cubeColor = colour(p.cube);
    block.specularColor = colour(p.specular);
    block.backlightColor = colour(p.backlight);
    block.lightFactor = p.lightFactor;
    block.lightWhiteness = p.lightWhiteness;
    common.groundColor = colour(p.ground);
}

void applyTotemSkinPreset(const CubeSkinSetting& setting, SkinTotemBlock& block, SkinCommonBlock& common) {
    const TotemPreset& p = kTotem[column(setting)];
    block.baseCubeColor = colour(p.base);
    block.secondCubeColor = colour(p.second);
    common.groundColor = colour(p.ground);
}

void applyRetroSkinPreset(const CubeSkinSetting& setting, SkinRetroBlock& block, SkinCommonBlock& common) {
    const RetroPreset& p = kRetro[column(setting)];
    block.backgroundColor = colour(p.background);
    block.backgroundColorDark = colour(p.dark);
    block.cubeColor = colour(p.cube);
    block.specularColor = colour(p.specular);
    block.backlightColor = colour(p.backlight);
    block.glowColor = colour(p.glow);
    block.lightFactor = p.lightFactor;
    block.lightWhiteness = p.lightWhiteness;
    block.glowWallFactor = p.glowWallFactor;
    common.groundColor = colour(p.ground);
}

// This kind has no cube colour in its preset, unlike jelly and retro; the rest follows the jelly
// layout.
void applyChristmasSkinPreset(const CubeSkinSetting& setting, SkinChristmasBlock& block, SkinCommonBlock& common) {
    const ChristmasPreset& p = kChristmas[column(setting)];
    block.backgroundColor = colour(p.background);
    block.backgroundColorDark = colour(p.dark);
    block.specularColor = colour(p.specular);
    block.backlightColor = colour(p.backlight);
    block.lightFactor = p.lightFactor;
    block.lightWhiteness = p.lightWhiteness;
    common.groundColor = colour(p.ground);
}
