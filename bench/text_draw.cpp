// Bitmap text against its references, in the same run. BM_TextDraw draws 10,000 glyphs a frame
// (100 lines of 100 characters) with BasicTextDrawer::draw through the sprite batcher, and then
// 10,000 drawQuad sprites of the same sizes from the same page texture through the same batcher,
// headless into the 1280x720 offscreen Vulkan image with two frames in flight; it prints both
// rates and their ratio (glyph rate over sprite rate). BM_TextLayout lays out 1,000 characters of
// a Latin (0) and an Arabic (1) paragraph: Arabic shaping, wrapping into 600 px lines measured with
// the bitmap drawer, and the reordering of each page; the reference is HarfBuzz shaping the same
// characters over the TrueType face the font was baked from, at 32 px ("ratio" = layout time over
// HarfBuzz time). BM_TextTruncate cuts 20,000 Latin characters in the middle for a box wider than
// the text (head and tail each measured over the whole text) beside wrapping the same text into
// 600 px lines ("ratio" = truncation time over wrapping time). The fonts are the ones baked into
// <build>/test-data/fonts at build time. Run with
// VK_DRIVER_FILES pointing at the driver to measure.
#include <benchmark/benchmark.h>

#include "OffscreenVulkan.h"
#include "SideBySide.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/BidiText.h"
#include "engine/text/FontResource.h"
#include "engine/text/TextWrap.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "platform/IPFileMgr.h"

#include <hb-ot.h>
#include <hb.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

const char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The baked fonts, read from the build's test data on the calling thread.
struct BakedFonts {
    BakedFonts() {
        FileMgr::setRoot(KESTO_BINARY_ROOT "/test-data/fonts/");
        TexResH::s_customResMgr = &textures;
        FileResMgrHandle::s_customResMgr = &fileResources;
        FontResH::s_customResMgr = &fonts;
        textures.setFlags(0);
        fileResources.setFlags(0);
        fonts.setFlags(0);
    }
    ~BakedFonts() {
        FontResH::s_customResMgr = nullptr;
        FileResMgrHandle::s_customResMgr = nullptr;
        TexResH::s_customResMgr = nullptr;
    }
    IPFileMgr files;
    TexResourceMgr textures;
    FileResMgr fileResources;
    FontResourceMgr fonts;
};

// Quads as the drawer hands them out.
class QuadList : public Graphic {
public:
    struct Quad {
        Texture* texture;
        float args[8];
    };
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float) override {
        quads.push_back({texture, {x, y, w, h, tu0, tv0, tu1, tv1}});
    }
    std::vector<Quad> quads;
};

// Words of the game separated by spaces, cut to the given number of characters.
std::string latinText(size_t characters) {
    static const char* const kWords[] = {"gulper", "maze", "ghost", "pellet", "quick", "bonus", "level", "AVWA", "42"};
    std::string text;
    for (size_t i = 0; text.size() < characters; ++i) text += std::string(kWords[i % 9]) + ' ';
    text.resize(characters);
    return text;
}

// lines lines of perLine characters each, separated by line feeds.
std::string latinBlock(size_t lines, size_t perLine) {
    const std::string all = latinText(lines * perLine);
    std::string text;
    for (size_t l = 0; l < lines; ++l) text += all.substr(l * perLine, perLine) + (l + 1 < lines ? "\n" : "");
    return text;
}

std::string arabicText(size_t characters) {
    // Five words of two-byte letters; a space between words.
    static const char* const kWords[] = {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xd8\xa8\xd9\x83\xd9\x85",
                                         "\xd9\x81\xd9\x8a", "\xd8\xa7\xd9\x84\xd9\x84\xd8\xb9\xd8\xa8\xd8\xa9",
                                         "\xd8\xb3\xd8\xb1\xd9\x8a\xd8\xb9"};
    std::string text;
    size_t count = 0, i = 0;
    while (count < characters) {
        const std::string word = kWords[i++ % 5];
        for (size_t b = 0; b < word.size() && count < characters; b += 2, ++count) text += word.substr(b, 2);
        if (count < characters) text += ' ', ++count;
    }
    return text;
}

void BM_TextDraw(benchmark::State& state) {
    OffscreenVulkan offscreen;
    VKGraphicContext* vk = offscreen.vk;
    {
        BakedFonts baked;
        BasicTextDrawer drawer("gfx/Fonts/dejavu_sans_32.fnt");
        drawer.setSize(7.0f); // 100 lines fit the image
        drawer.setText(latinBlock(100, 100).c_str());
        QuadList recorded;
        drawer.draw(recorded);
        const size_t glyphs = recorded.quads.size();

        Graphic graphic;
        VertexBufferSpritesGraphic batcher(&graphic, 10000);
        auto frame = [&](bool text) {
            beginFrame();
            graphic.beginPaint();
            batcher.beginPaint();
            if (text) {
                drawer.draw(batcher);
            } else {
                for (const QuadList::Quad& q : recorded.quads)
                    batcher.drawQuad(q.texture, q.args[0], q.args[1], q.args[2], q.args[3], q.args[4], q.args[5],
                                     q.args[6], q.args[7], 0.0f);
            }
            batcher.endPaint();
            graphic.endPaint();
            vk->endFrame();
        };
        for (int i = 0; i < 4; ++i) frame(i % 2 == 0); // every frame slot and pool buffer made once
        double textSeconds = 0.0, spriteSeconds = 0.0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            frame(true);
            auto middle = std::chrono::steady_clock::now();
            frame(false);
            textSeconds += std::chrono::duration<double>(middle - start).count();
            spriteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
        }
        const double frames = double(state.iterations());
        state.counters["glyphs_per_frame"] = double(glyphs);
        state.counters["glyphs_per_second"] = double(glyphs) * frames / textSeconds;
        state.counters["sprites_per_second"] = double(glyphs) * frames / spriteSeconds;
        state.counters["ratio"] = spriteSeconds / textSeconds; // glyph rate over sprite rate
    }
}
BENCHMARK(BM_TextDraw)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TextLayout(benchmark::State& state) {
    const bool arabic = state.range(0) == 1;
    const std::string text = arabic ? arabicText(1000) : latinText(1000);
    BakedFonts baked;
    BasicTextDrawer drawer(arabic ? "gfx/Fonts/dejavu_sans_arabic_32.fnt" : "gfx/Fonts/dejavu_sans_32.fnt");
    drawer.setSize(32.0f);

    hb_blob_t* blob = hb_blob_create_from_file(kFace);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_ot_font_set_funcs(font);
    hb_font_set_scale(font, 32 * 64, 32 * 64);
    hb_buffer_t* buffer = hb_buffer_create();

    SideBySide timing;
    LineList pages;
    size_t lines = 0;
    for (auto _ : state) {
        timing.world += SideBySide::time([&] {
            bidiSetText(text.c_str());
            bidiShapeArabic();
            const std::string shaped = bidiGetText();
            wrapTextToPages(shaped.c_str(), 600, -1, pages, drawer);
            for (const std::string& page : pages) {
                bidiSetText(page.c_str());
                bidiReorder(arabic ? 1 : 0);
                benchmark::DoNotOptimize(bidiGetText());
            }
        });
        timing.reference += SideBySide::time([&] {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, text.c_str(), int(text.size()), 0, int(text.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
        });
    }
    for (char c : pages.empty() ? std::string() : pages[0]) lines += c == '\n';
    state.counters["lines"] = double(lines + 1);
    state.counters["layout_us_per_1000"] = timing.world / double(state.iterations()) * 1e-3;
    state.counters["harfbuzz_us_per_1000"] = timing.reference / double(state.iterations()) * 1e-3;
    state.counters["ratio"] = timing.reference > 0.0 ? timing.world / timing.reference : 0.0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(BM_TextLayout)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TextTruncate(benchmark::State& state) {
    const std::string text = latinText(size_t(state.range(0)));
    BakedFonts baked;
    BasicTextDrawer drawer("gfx/Fonts/dejavu_sans_32.fnt");
    drawer.setSize(32.0f);
    // A box wider than the whole text: the head and the tail each run over all of it.
    const int32_t wide = int32_t(drawer.getTextWidth(text.c_str())) * 3;
    SideBySide timing;
    LineList lines;
    LineList pages;
    for (auto _ : state) {
        timing.world += SideBySide::time([&] {
            truncateTextMiddle(text.c_str(), wide, lines, drawer, "..");
            benchmark::DoNotOptimize(lines[0].size());
        });
        timing.reference += SideBySide::time([&] {
            wrapTextToPages(text.c_str(), 600, -1, pages, drawer);
            benchmark::DoNotOptimize(pages[0].size());
        });
    }
    state.counters["truncate_ms"] = timing.world / double(state.iterations()) * 1e-6;
    state.counters["wrap_ms"] = timing.reference / double(state.iterations()) * 1e-6;
    state.counters["ratio"] = timing.reference > 0.0 ? timing.world / timing.reference : 0.0;
}
BENCHMARK(BM_TextTruncate)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
