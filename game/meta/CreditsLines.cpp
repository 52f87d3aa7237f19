/*
 * Supplies the credits and agreement screens with their data: a fixed list of lines, a table of
 * line styles and the scroll settings. A line carries an index into its own screen's style table,
 * so the two must be changed together; style 3 is a logo in the credits and a different picture in
 * the agreement. The lines are compile-time constants, while the styles are built from plain rows
 * on first request, because that step also registers the picture names. Callers get pointers to
 * static arrays, to be read with the counts from the header and never freed.
 */
#include "game/meta/CreditsLines.h"

#include "engine/core/hash/HashedName.h"

namespace CreditsLines {

namespace {

// A style in literal form, before prepare turns the picture name into a hash. A null drawable
// means the style has no picture.
struct StyleRow {
    float before, after;
    int32_t alignment;
    float x, y, scale;
    int32_t font; // index for the credits (-1 none)
    const char* drawable;
};

// The position of a row is the style number the credits lines use, so moving a row restyles the
// lines that refer to it. The first three rows are text, shrinking from scale 2.0 to 1.3; the last
// two are pictures, whose font index -1 becomes font 0.
constexpr StyleRow kCreditsRows[kCreditsStyleCount] = {
    {140.0f, 40.0f, 4, 0.0f, 0.0f, 2.0f, 1, nullptr},
    {140.0f, 70.0f, 4, 0.0f, 0.0f, 1.7f, 1, nullptr},
    {30.0f, 30.0f, 4, 0.0f, 0.0f, 1.3f, 0, nullptr},
    {190.0f, 130.0f, 4, 0.0f, 0.0f, 0.1f, -1, "kesto_logo"},
    {220.0f, 130.0f, 4, 0.0f, 0.0f, 0.1f, -1, "halvo_logo"},
};

// Takes the font as a ready hash and does not read row.font, so the caller has to resolve the
// index first. This lets the agreement use a light font that creditsFontOf has no index for.
CreditsLineStyle prepare(const StyleRow& row, uint32_t font) {
    CreditsLineStyle style;
    style.spaceBefore = row.before;
    style.spaceAfter = row.after;
    style.alignment = row.alignment;
    style.offsetX = row.x;
    style.offsetY = row.y;
    style.scale = row.scale;
    style.fontId = font;
    // Hash 0 stands for no picture. The null check comes first because a row without a picture has
    // no name to hash or register.
    style.drawableHash = row.drawable ? Kesto::djb2Hash(row.drawable) : 0;
    if (row.drawable) Kesto::registerHashedName(style.drawableHash, row.drawable);
    return style;
}

struct CreditsStyleTable {
    CreditsLineStyle styles[kCreditsStyleCount];
    CreditsStyleTable() {
        // Resolves the font index of the row on the way: row 0 has index 1 and gets the title
        // font's hash, row 3 has -1 and gets 0.
        for (int32_t i = 0; i < kCreditsStyleCount; ++i) styles[i] = prepare(kCreditsRows[i], creditsFontOf(kCreditsRows[i].font));
    }
};

// Passes its fonts directly, so the 0 in the font column of these rows has no effect: styles[2]
// gets the light font although its row says 0. The entries are written one by one and must cover
// kEulaStyleCount.
struct EulaStyleTable {
    CreditsLineStyle styles[kEulaStyleCount];
    EulaStyleTable() {
        const uint32_t large = Kesto::djb2Hash("LUCKIEST_GUY_FONT");
        const uint32_t light = Kesto::djb2Hash("LUCKIEST_GUY_LIGHT_FONT");
        styles[0] = prepare({120.0f, 20.0f, 4, 0.0f, 0.0f, 1.1f, 0, nullptr}, large);
        styles[1] = prepare({120.0f, 40.0f, 4, 0.0f, 0.0f, 1.0f, 0, nullptr}, large);
        styles[2] = prepare({10.0f, 30.0f, 4, 0.0f, 0.0f, 0.75f, 0, nullptr}, light);
        styles[3] = prepare({100.0f, 100.0f, 4, 0.0f, 0.0f, 1.0f, 0, "MENU_BT_ICON_cherry"}, 0);
    }
};

// Headings, names, spacers and the two logos: the people and tools behind the game, and the
// libraries and fonts it is built on with their licences.
constexpr CreditsLine kCredits[kCreditsLineCount] = {
    {0, U""},
    {0, U"GULPER"},
    {0, U""},
    {3, U""},
    {1, U"A game by"},
    {2, U"The gulper team"},
    {0, U""},
    {1, U"Game design"},
    {2, U"Rules and modes"},
    {2, U"The battle arena"},
    {2, U"The five lessons"},
    {0, U""},
    {1, U"Programming"},
    {2, U"Kesto engine"},
    {2, U"Game rules and characters"},
    {2, U"Menus and screens"},
    {2, U"Online play"},
    {2, U"Level editor"},
    {2, U"Content tools"},
    {2, U"Build and test scripts"},
    {0, U""},
    {1, U"Art"},
    {2, U"Mazes and skins"},
    {2, U"Characters and ghosts"},
    {2, U"Menus and icons"},
    {2, U"Fonts baked by our tools"},
    {0, U""},
    {1, U"Sound"},
    {2, U"Effects made by our tools"},
    {2, U"Menu and battle loops"},
    {0, U""},
    {1, U"Levels"},
    {2, U"Lesson mazes"},
    {2, U"Battle mazes"},
    {0, U""},
    {1, U"Texts"},
    {2, U"Fifteen languages"},
    {2, U"Translation review"},
    {0, U""},
    {1, U"Testing"},
    {2, U"Keyboard road tests"},
    {2, U"Headless display tests"},
    {2, U"Couch play sessions"},
    {0, U""},
    {1, U"Thanks"},
    {2, U"Everyone who played"},
    {2, U"the early builds"},
    {2, U"The open-source projects"},
    {2, U"listed below"},
    {0, U""},
    {0, U"OPEN SOURCE"},
    {0, U""},
    {1, U"Libraries"},
    {2, U"SDL 2"},
    {2, U"zlib licence"},
    {0, U""},
    {2, U"Lua 5.2"},
    {2, U"MIT licence"},
    {0, U""},
    {2, U"TinyXML"},
    {2, U"zlib licence"},
    {0, U""},
    {2, U"RapidJSON"},
    {2, U"MIT licence"},
    {0, U""},
    {2, U"libogg and libvorbis"},
    {2, U"BSD licence"},
    {0, U""},
    {2, U"OpenAL Soft"},
    {2, U"LGPL 2 or later"},
    {0, U""},
    {2, U"FreeType"},
    {2, U"FreeType licence"},
    {0, U""},
    {2, U"HarfBuzz"},
    {2, U"MIT licence"},
    {0, U""},
    {2, U"GNU FriBidi"},
    {2, U"LGPL 2.1 or later"},
    {0, U""},
    {2, U"libcurl"},
    {2, U"curl licence"},
    {0, U""},
    {2, U"ENet"},
    {2, U"MIT licence"},
    {0, U""},
    {2, U"LZ4"},
    {2, U"BSD 2-clause licence"},
    {0, U""},
    {2, U"Dear ImGui"},
    {2, U"MIT licence"},
    {0, U""},
    {2, U"Vulkan loader and headers"},
    {2, U"Apache 2.0 licence"},
    {0, U""},
    {2, U"SPIRV-Cross and SPIRV-Tools"},
    {2, U"Apache 2.0 licence"},
    {0, U""},
    {2, U"LodePNG"},
    {2, U"zlib licence"},
    {0, U""},
    {1, U"Tests and benchmarks"},
    {2, U"GoogleTest"},
    {2, U"BSD 3-clause licence"},
    {2, U"Google Benchmark"},
    {2, U"Apache 2.0 licence"},
    {0, U""},
    {1, U"Fonts"},
    {2, U"DejaVu fonts"},
    {2, U"Bitstream Vera licence"},
    {2, U"WenQuanYi Micro Hei"},
    {2, U"Apache 2.0 licence"},
    {0, U""},
    {4, U""},
    {0, U""},
    {2, U"Thank you for playing!"},
    {0, U""},
};

// The text sits in the third member with the second null, where the credits fill the second. Style
// numbers refer to EulaStyleTable: the first line has style 2, the light font at 0.75, and the
// others the large font at 1.1 and 1.0.
constexpr CreditsLine kEula[kEulaLineCount] = {
    {2, nullptr, "Work in progress"},
    {0, nullptr, "Here we'll find"},
    {1, nullptr, "..the end - user license agreement"},
};

} // namespace

// The answer is a hash, with 0 kept for no font. An index past 1 is not an error: 2 or 7 both give
// the large font.
uint32_t creditsFontOf(int32_t index) {
    if (index < 0) return 0;
    if (index == 0) return Kesto::djb2Hash("CREDIT_ARIAL_FONT");
    if (index == 1) return Kesto::djb2Hash("CREDIT_LUCKIEST_GUY_TITLE_FONT");
    return Kesto::djb2Hash("LUCKIEST_GUY_FONT");
}

// The table is built once, at the first call, and the pointer stays valid until the program ends.
// Registering the logo names is a side effect of that first call.
const CreditsLineStyle* creditsStyles() {
    static const CreditsStyleTable table;
    return table.styles;
}

// kCreditsLineCount must follow the list: too many entries do not compile, but too few leave
// default lines at the end without a warning from the language.
const CreditsLine* creditsLines() { return kCredits; }

// Built at the first call like the credits' table, but separate from it, so opening one screen
// does not build the other's styles.
const CreditsLineStyle* eulaStyles() {
    static const EulaStyleTable table;
    return table.styles;
}

const CreditsLine* eulaLines() { return kEula; }

// The credits run on the defaults of CreditsScrollerParams, so changing a default there changes
// this screen.
CreditsScrollerParams creditsParams() { return {}; }

// Fields not set here keep the same defaults as the credits.
CreditsScrollerParams eulaParams() {
    CreditsScrollerParams params;
    params.bandHeight = 650.0f;
    params.columnWidth = 550.0f;
    // 0.05 per millisecond is 50 units a second, so a line needs 13 seconds to cross the 650 units
    // of the band.
    params.speedPerMs = 0.05f;
    params.startDelayMs = 3000;
    params.halveIntegerHeight = true;
    return params;
}

} // namespace CreditsLines
