// The debug UI drawn through the engine's drawing interface: a frame with one debug window whose
// screenshot is checked by pixels, headless and in a window (under xvfb-run), validation on.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <SDL2/SDL.h>
#include <lodepng.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The basic programs built from their shader files, as the game installs them.
class DrawingServices : public GameStartupServices {
public:
    bool buildShaderProgram(const BasicShaderProgram& basic) override {
        ShaderProgramDescription description;
        description.vertex = ShaderDescription("shaders/Basic_vs.shl");
        description.fragment = ShaderDescription("shaders/Basic_fs.shl");
        for (const char* define : basic.vertexDefines)
            if (define) description.vertex.setDefine(define, 1);
        for (const char* define : basic.fragmentDefines)
            if (define) description.fragment.setDefine(define, 1);
        ShaderProgram* program = ShaderProgResMgr::getProgram(description);
        if (!program) return false;
        Graphic::setDefaultShaderProgram(static_cast<uint32_t>(basic.id), program);
        // The table keeps its own use and load.
        Resource::releaseIfManaged(program);
        Resource::unuseIfManaged(program);
        return program->getState() != 2;
    }
    void releaseShaderProgram(int32_t id) override { Graphic::setDefaultShaderProgram(static_cast<uint32_t>(id), nullptr); }
    bool isDebugToolsEnabled() override { return debugTools; }
    bool debugTools = false;
};

// What the test state does: draw its own debug window, or press the profiler's debug key (F7) at
// its first frame and leave the rest to the game.
bool s_pressDebugKey = false;
bool s_ownWindow = true;

// A debug window with an opaque red background in the top-left part of the screen, over a
// cleared blue frame; a second, empty-clip draw must not disturb anything.
class DebugWindowState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.5f, 1.0f}, 1, true, true);
        if (s_pressDebugKey && !m_pressed) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.scancode = SDL_SCANCODE_F7;
            SDL_PushEvent(&event);
            m_pressed = true;
        }
        if (!s_ownWindow || !ImGui::GetCurrentContext()) return;
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.1f, display.y * 0.1f));
        ImGui::SetNextWindowSize(ImVec2(display.x * 0.4f, display.y * 0.4f));
        ImGui::Begin("Pixel check", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoDecoration);
        ImGui::Text("Debug UI");
        ImGui::End();
        ImGui::PopStyleColor();
    }

private:
    bool m_pressed = false;
};

class DrawingApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new DebugWindowState() : GAMEApplication::createState(kind);
    }
};

using Image = KestoTest::ShotImage;

// Runs the program for three frames and returns the decoded screenshot.
Image runFrames(bool headless, const char* name, const char* frames = "3", bool debugTools = false) {
    DrawingServices services;
    services.debugTools = debugTools;
    return KestoTest::runShellScreenshot(headless, "debugui", name, frames, services,
                                         []() -> GAMEApplication* { return new DrawingApplication(); });
}

void expectPicture(const Image& image) {
    KestoTest::expectPixels(image,
                            {
                                {"cleared frame left of the window", 0.05f, 0.30f, 0, 0, 128},
                                {"window background", 0.30f, 0.40f, 255, 0, 0},
                                {"window background near its corner", 0.12f, 0.47f, 255, 0, 0},
                                {"cleared frame right of the window", 0.60f, 0.30f, 0, 0, 128},
                                {"cleared frame below the window", 0.30f, 0.60f, 0, 0, 128},
                            },
                            4);
}

} // namespace

TEST(DebugUiScreenshot, HeadlessFrameShowsTheWindow) { expectPicture(runFrames(true, "headless.png")); }

TEST(DebugUiScreenshot, WindowFrameShowsTheWindow) { expectPicture(runFrames(false, "window.png")); }

namespace {

// The game's debug key opens the profiler window (ImGui's default dark window background, at its
// first-use place and half the display); without the key the frame shows no window.
TEST(DebugUiScreenshot, DebugKeyOpensTheProfilerWindowInTheGame) {
    s_ownWindow = false;
    s_pressDebugKey = false;
    const Image plain = runFrames(false, "game-no-key.png", "6", true);
    s_pressDebugKey = true;
    const Image shown = runFrames(false, "game-debug-key.png", "6", true);
    s_pressDebugKey = false;
    s_ownWindow = true;
    ASSERT_GT(plain.width, 0u);
    ASSERT_GT(shown.width, 0u);
    // Inside where the window opens, below its bands: the clear colour without the key, the
    // window's background with it.
    const unsigned char* before = plain.at(0.30f, 0.50f);
    const unsigned char* after = shown.at(0.30f, 0.50f);
    EXPECT_NEAR(before[0], 0, 4);
    EXPECT_NEAR(before[1], 0, 4);
    EXPECT_NEAR(before[2], 128, 4);
    EXPECT_GT(std::abs(int(after[2]) - 128), 40) << "no window where the profiler opens";
    // Far from it, both show the clear colour.
    EXPECT_NEAR(shown.at(0.95f, 0.95f)[2], 128, 4);
}

} // namespace
