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
#include "game/world/GAMEApplication.h"
#include "game/world/GameStartupServices.h"

#include <gtest/gtest.h>
#include <imgui.h>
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
};

// A debug window with an opaque red background in the top-left part of the screen, over a
// cleared blue frame; a second, empty-clip draw must not disturb anything.
class DebugWindowState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.5f, 1.0f}, 1, true, true);
        if (!ImGui::GetCurrentContext()) return;
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.1f, display.y * 0.1f));
        ImGui::SetNextWindowSize(ImVec2(display.x * 0.4f, display.y * 0.4f));
        ImGui::Begin("Pixel check", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoDecoration);
        ImGui::Text("Debug UI");
        ImGui::End();
        ImGui::PopStyleColor();
    }
};

class DrawingApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new DebugWindowState() : GAMEApplication::createState(kind);
    }
};

struct Image {
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    const unsigned char* at(float fx, float fy) const {
        const unsigned x = static_cast<unsigned>(fx * static_cast<float>(width));
        const unsigned y = static_cast<unsigned>(fy * static_cast<float>(height));
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Runs the program for three frames and returns the decoded screenshot.
Image runFrames(bool headless, const char* name) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string folder = std::string(binary ? binary : "/tmp") + "/test-data/debugui";
    const std::string shot = folder + "/" + name;
    std::remove(shot.c_str());
    std::vector<const char*> argv{"gulper", "--frames", "3", "--screenshot", shot.c_str(), "--data", folder.c_str()};
    if (headless) argv.push_back("--headless");
    ShellOptions options;
    std::string error;
    EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error), CommandLineResult::Run)
        << error;

    DrawingServices services;
    GameStartupServices::install(&services);
    VKGraphicContext::resetValidationCounts();
    int status = -1;
    {
        AppDelegate app;
        app.didFinishLaunching(options);
        EXPECT_EQ(app.getViewController()->isHeadless(), headless);
        app.getViewController()->setApplicationFactory([] { return new DrawingApplication(); });
        status = app.run();
    }
    GameStartupServices::install(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VKGraphicContext::getValidationErrorCount(), 0u) << "validation errors were reported";

    Image image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    return image;
}

void expectPicture(const Image& image) {
    ASSERT_GT(image.width, 0u);
    const struct {
        const char* what;
        float fx, fy;
        int r, g, b;
    } samples[] = {
        {"cleared frame left of the window", 0.05f, 0.30f, 0, 0, 128},
        {"window background", 0.30f, 0.40f, 255, 0, 0},
        {"window background near its corner", 0.12f, 0.47f, 255, 0, 0},
        {"cleared frame right of the window", 0.60f, 0.30f, 0, 0, 128},
        {"cleared frame below the window", 0.30f, 0.60f, 0, 0, 128},
    };
    constexpr int kTolerance = 4;
    for (const auto& s : samples) {
        const unsigned char* p = image.at(s.fx, s.fy);
        EXPECT_NEAR(p[0], s.r, kTolerance) << s.what;
        EXPECT_NEAR(p[1], s.g, kTolerance) << s.what;
        EXPECT_NEAR(p[2], s.b, kTolerance) << s.what;
    }
}

} // namespace

TEST(DebugUiScreenshot, HeadlessFrameShowsTheWindow) { expectPicture(runFrames(true, "headless.png")); }

TEST(DebugUiScreenshot, WindowFrameShowsTheWindow) { expectPicture(runFrames(false, "window.png")); }
