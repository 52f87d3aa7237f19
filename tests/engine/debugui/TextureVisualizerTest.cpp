/*
 * Checks the texture viewer without a GPU: sizes and zoom areas as plain arithmetic, then menus
 * and shader parameters after drawing in a test ImGui context. Settings such as the mip level are
 * made on the visualizer, and draw writes them into the parameters of each entry, limited to what
 * that texture has. The tests therefore draw a frame before they read entries or the list of shown
 * menus.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImGuiTestContext.h"
#include "engine/debugui/TextureVisualizer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"

using namespace Kesto;

namespace {

// A texture described without pixels or a GPU object.
void describe(Texture& texture, uint16_t width, uint16_t height, uint16_t mips) {
    TextureData data;
    data.width = width;
    data.height = height;
    data.mipCount = mips;
    texture.initFromData(data, 0);
}

// The parameter stores the raw bits of the float, so they are copied, not converted. A missing
// name gives -1, which differs from the values the tests expect.
float parameter(const TextureVisualizer::Entry& entry, const char* name) {
    for (const ImGuiTextureBinding::Parameter& p : entry.parameters) {
        if (p.name == name) {
            float value = 0;
            std::memcpy(&value, &p.value, 4);
            return value;
        }
    }
    return -1.0f;
}

TEST(TextureVisualizer, ThumbnailSizeFollowsTheAspect) {
    float w = 0, h = 0;
    // The height is fixed and the width follows: 100 * 256 / 128 = 200 here, and 100 * 64 / 256 =
    // 25 for the tall texture below.
    TextureVisualizer::thumbnailSize(256, 128, 100, w, h);
    EXPECT_FLOAT_EQ(w, 200.0f);
    EXPECT_FLOAT_EQ(h, 100.0f);
    TextureVisualizer::thumbnailSize(64, 256, 100, w, h);
    EXPECT_FLOAT_EQ(w, 25.0f);
}

TEST(TextureVisualizer, ZoomSquareIsThirtyTwoTexels) {
    float a = 0, b = 0, w = 0;
    // A 64x64 texture shown 256 wide: the pointer at the top-left corner.
    TextureVisualizer::zoomSquare(0, 0, 256, 256, 64, a, b, w);
    // 32 of 64 texels are half the texture, so half of the 256 shown, or 128.
    EXPECT_FLOAT_EQ(w, 128.0f);
    EXPECT_FLOAT_EQ(a * 64 / 256, 0.0f);
    EXPECT_FLOAT_EQ((a + w) * 64 / 256, 32.0f);
    // The far corner: the square may start at 256 - 128 = 128 at most, or it would reach past the
    // edge.
    TextureVisualizer::zoomSquare(250, 250, 256, 256, 64, a, b, w);
    EXPECT_FLOAT_EQ(a, 128.0f); // kept inside the image
}

TEST(TextureVisualizer, EmptyListShowsOnlySettings) {
    KestoTest::ImGuiTestContext imgui;
    TextureVisualizer visualizer;
    // A menu callback alone adds no menu, as a texture also has to be focused.
    visualizer.setTextureMenuCallback([](Texture*) {});
    imgui.beginFrame();
    bool open = true;
    visualizer.draw(&open, ImVec2(600, 300), ImGuiWindowFlags_MenuBar);
    imgui.endFrame();
    ASSERT_EQ(visualizer.getShownMenus().size(), 1u);
    EXPECT_EQ(visualizer.getShownMenus()[0], "Settings");
    // A focus outside the list is no focus.
    visualizer.setFocused(3);
    imgui.beginFrame();
    visualizer.draw(&open, ImVec2(600, 300), ImGuiWindowFlags_MenuBar);
    imgui.endFrame();
    EXPECT_EQ(visualizer.getShownMenus().size(), 1u);
}

TEST(TextureVisualizer, MipLevelIsLimitedPerTexture) {
    // Levels count from zero, so with three of them 5 becomes 2, the last one.
    EXPECT_EQ(TextureVisualizer::limitMip(5, 3), 2);
    EXPECT_EQ(TextureVisualizer::limitMip(-1, 3), 0);
    KestoTest::ImGuiTestContext imgui;
    // Entries are given the addresses of these textures, which are declared first and so outlive
    // the visualizer.
    Texture small, large;
    describe(small, 64, 64, 3);
    describe(large, 256, 128, 9);
    TextureVisualizer visualizer;
    visualizer.setMipParameterName("uMip");
    visualizer.addEntry(&small, "small");
    // A group heading takes no entry index, so the large texture is entry 1.
    visualizer.addGroup("Large ones");
    visualizer.addEntry(&large, "large", "from a test");
    // One level for both textures: the small one has 3 levels and gets 2, the large one has 9 and
    // keeps 5.
    visualizer.setMipLevel(5);
    visualizer.setLayer(1);
    visualizer.setTextureMenuCallback([](Texture*) {});
    bool open = true;
    imgui.beginFrame();
    visualizer.draw(&open, ImVec2(600, 300), ImGuiWindowFlags_MenuBar);
    imgui.endFrame();
    EXPECT_FLOAT_EQ(parameter(visualizer.getEntry(0), "uMip"), 2.0f);
    EXPECT_FLOAT_EQ(parameter(visualizer.getEntry(1), "uMip"), 5.0f);
    EXPECT_FLOAT_EQ(parameter(visualizer.getEntry(0), "uLayer"), 1.0f);
    // Focused with a texture menu: both menus.
    visualizer.setFocused(1);
    imgui.beginFrame();
    visualizer.draw(&open, ImVec2(600, 300), ImGuiWindowFlags_MenuBar);
    imgui.endFrame();
    ASSERT_EQ(visualizer.getShownMenus().size(), 2u);
    EXPECT_EQ(visualizer.getShownMenus()[1], "Texture");
}

} // namespace
