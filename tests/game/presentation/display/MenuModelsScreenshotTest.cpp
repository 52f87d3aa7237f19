// The generated menu models (the eight title characters and the seventeen league badges) drawn
// headless through the render pipeline's "MENU" view with the menu material variant, one picture
// each in test-data/3d/models/. Each picture shows a good share of the model; a character's idle
// clip moves it, so two times of it give two pictures.

#include "engine/app/GameState.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/root/GAMEApplication.h"
#include "tools/models/ContentTable.h"

#include "support/BasicProgramServices.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

// isClear() compares against these channels scaled to bytes (0.10 * 255 = 25.5, 0.20 * 255 = 51),
// so a change here must be made there too.
constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};

// What the next run shows: the assembly and the seconds into its idle clip.
std::string g_path;
float g_clipTime = 0.0f;
// Set by ModelState::setUp(); it stays at -1 when a run never gets as far as loading its model.
int32_t g_objects = -1;
Camera3D g_camera;

Camera3D makeCamera() { return KestoTest::pictureCamera(Vector3{0.0f, 0.2f, 3.0f}, Vector3{0.0f, 0.0f, 0.0f}); }

class ModelState : public GameState {
public:
    // The model was built on the pipeline, so it is unloaded and freed before the pipeline shuts
    // down. It is null if no frame was painted.
    ~ModelState() override {
        if (m_model) m_model->unload();
        m_model.reset();
        m_pipeline.shutdown();
    }

    void paintState(Graphic* graphic) override {
        GraphicContext* context = getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        g_camera = makeCamera();
        m_pipeline.setSceneCamera(&g_camera);
        m_pipeline.setMenuCamera(&g_camera);
        // Loading waits for the first paint, and later frames reuse the model.
        if (!m_model) setUp();
        m_pipeline.updateConstantBuffers(16.0f);
        m_pipeline.paintView(RenderPipeLine::kMenu, graphic, *context, kClear);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

private:
    void setUp() {
        m_pipeline.init();
        m_model = std::make_unique<Brim3DA>(&m_pipeline, g_path.c_str());
        m_model->load();
        g_objects = int32_t(m_model->getObjectCount());
        m_model->enableMaterialVariant(djb2Hash("Menu"));
        m_model->setWorldMatrix(Matrix44().m);
        m_model->start();
        m_model->setClip(0, djb2Hash("Idle"));
        // An update shows what the previous one reached.
        m_model->update(true, g_clipTime);
        // The zero step brings the pose at g_clipTime into view without moving past it.
        // paintState() never updates the model again, so every frame of a run shows this same
        // pose.
        m_model->update(true, 0.0f);
    }

    RenderPipeLine m_pipeline;
    std::unique_ptr<Brim3DA> m_model;
};

class ModelApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new ModelState() : GAMEApplication::createState(kind);
    }
};

// Allows 6 steps either way per channel: red and green 20 to 32, blue 45 to 57. A model pixel
// inside those ranges counts as background.
bool isClear(const unsigned char* p) {
    return std::abs(p[0] - 26) <= 6 && std::abs(p[1] - 26) <= 6 && std::abs(p[2] - 51) <= 6;
}

// Divides by the pixel count, so the picture must not be empty; the caller asserts its width
// first.
float drawnShare(const KestoTest::ShotImage& image) {
    size_t drawn = 0;
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) drawn += isClear(&image.rgba[4 * i]) ? 0 : 1;
    return float(drawn) / float(size_t(image.width) * image.height);
}

// The path must begin with kFolder, since only that many characters are cut off. What follows, say
// "a/b.3da.lua" with the suffix "-idle0", becomes "a-b-idle0.png".
std::string shotName(const std::string& path, const char* suffix) {
    std::string name = path.substr(std::string(ModelContent::kFolder).size());
    for (char& c : name)
        if (c == '/') c = '-';
    return name.substr(0, name.find(".3da.lua")) + suffix + ".png";
}

// The application factory captures nothing, so the model and clip time reach ModelState through
// the globals, which must be set before the run starts.
KestoTest::ShotImage shoot(const std::string& path, float seconds, const char* suffix = "") {
    g_path = path;
    g_clipTime = seconds;
    g_objects = -1;
    KestoTest::BasicProgramServices services;
    return KestoTest::runShellScreenshot(true, "3d/models", shotName(path, suffix).c_str(), "3", services,
                                         []() -> GAMEApplication* { return new ModelApplication(); });
}

// Share of the picture a model must cover at least.
constexpr float kMinimumShare = 0.02f;

} // namespace

// Four models, each as player and bot, give 8 characters of five objects; with 17 single-object
// badges that makes 25.
TEST(MenuModels, EveryCharacterAndBadgeIsDrawn) {
    std::vector<std::pair<std::string, uint32_t>> models;
    for (int model = 1; model <= 4; ++model)
        for (bool bot : {false, true}) models.emplace_back(ModelContent::characterMenuPath(model, bot), 5u);
    for (const ModelContent::BadgeEntry& badge : ModelContent::badges()) models.emplace_back(badge.path, 1u);
    ASSERT_EQ(models.size(), 25u);
    for (const auto& [path, objects] : models) {
        SCOPED_TRACE(path);
        const KestoTest::ShotImage shot = shoot(path, 0.0f);
        ASSERT_GT(shot.width, 0u);
        EXPECT_EQ(g_objects, int32_t(objects));
        EXPECT_GT(drawnShare(shot), kMinimumShare) << path << " is hardly drawn";
        // A corner must stay background, or a picture filled with some wrong colour would pass the
        // share check.
        EXPECT_TRUE(isClear(shot.at(0.02f, 0.02f)));
    }
}

TEST(MenuModels, TheIdleClipMovesACharacter) {
    const std::string path = ModelContent::characterMenuPath(1, false);
    const KestoTest::ShotImage open = shoot(path, 0.0f, "-idle0");
    const KestoTest::ShotImage closing = shoot(path, 1.0f, "-idle1");
    ASSERT_GT(open.width, 0u);
    ASSERT_EQ(open.width, closing.width);
    ASSERT_EQ(open.height, closing.height);
    size_t differing = 0;
    for (size_t i = 0; i < open.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(open.rgba[i + c]) - int(closing.rgba[i + c])) > 8) {
                ++differing;
                // Counts a pixel once, however many of its channels differ.
                break;
            }
    // Four bytes make a pixel, so more than one pixel in 200 must differ: for 1280 x 720, over
    // 4608.
    EXPECT_GT(differing, open.rgba.size() / 4 / 200) << "the idle clip leaves the picture as it was";
}
