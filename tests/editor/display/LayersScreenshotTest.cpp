// A level of two layers painted through the editor's layer painting, headless: layer 0 (the current
// layout layer) holds a red content in columns 0 to 5, layer 1 a blue one at half alpha in columns 4
// to 9, every row. Where they overlap the picture holds layer 0's red; beside the level the clear.

#include "editor/BrovaEditor.h"
#include "editor/LayerView.h"
#include "editor/LevelView.h"
#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/PaletteElement.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameWorld.h"
#include "game/world/EditorComponents.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"
#include "tests/game/presentation/CountingViews.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;

namespace {

constexpr float kClear[3] = {0.3f, 0.3f, 0.3f};
constexpr float kScreenWidth = 1000.0f, kScreenHeight = 500.0f;
constexpr float kZoom = 40.0f;
bool g_painted = false;

// A content's picture: one colour over the whole cell (drawables are authored 51 units a cell).
class ColourView : public View {
public:
    ColourView(Drawable* drawable, bool red) : m_drawable(drawable), m_red(red) {}
    Drawable* getDrawable() override { return m_drawable; }
    void paint(Graphic* graphic) override {
        graphic->setColor(m_red ? 1.0f : 0.0f, 0.0f, m_red ? 0.0f : 1.0f);
        graphic->fillRect(-25.5f, -25.5f, 51.0f, 51.0f);
    }

private:
    Drawable* m_drawable;
    bool m_red;
};

// The first view made is red, the next ones blue: the red content is registered first. (Which
// drawable backs a view does not matter here; the program's own repository is loaded beside the
// test's.)
class ColourFactory : public AbstractPlayerFactory {
public:
    GameElement* createPlayer(Drawable* definition) override { return new ColourView(definition, m_made++ == 0); }
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    void onPlayerCreated(const std::string&, GameElement*) override {}

private:
    int m_made = 0;
};

class EditorLayersState : public GameState {
public:
    ~EditorLayersState() override {
        m_view.reset();
        m_editor.reset();
        m_sprites.reset();
        m_world.reset();
    }

    void paintState(Graphic* graphic) override {
        if (!m_editor) setUp();
        graphic->clear(Color4{kClear[0], kClear[1], kClear[2], 1.0f}, 1, true, true);
        LayerView::paintView(graphic, *m_view, kScreenWidth, kScreenHeight);
        g_painted = true;
    }

private:
    void setUp() {
        m_sprites = std::make_unique<PresentationTest::SpriteRepository>(std::vector<std::string>{"red", "blue"});
        DrawableManager::setViewFactory(&m_factory);
        m_world = std::make_unique<GameWorld>();
        m_editor = std::make_unique<BrovaEditor>();
        m_editor->init(m_world.get());
        m_red.setDrawable("red");
        m_blue.setDrawable("blue");

        m_view = std::make_unique<LevelView>(m_editor.get());
        Level& level = *m_view->getLevel();
        level.cellCountX = 10;
        level.cellCountY = 10;
        for (int32_t type : {kLayerLD, kLayerBG}) {
            level.grids.push_back(new Grid(&level, type));
            level.grids.back()->allocate();
        }
        for (int i = 0; i < 3; ++i) level.palette.push_back(new PaletteElement());
        m_view->createLayerViews();
        m_view->setCurrentLayerIndex(0);
        for (int32_t row = 0; row < 10; ++row) {
            for (int32_t column = 0; column < 10; ++column) {
                if (column <= 5) place(0, column, row, "red", m_red, 1);
                if (column >= 4) place(1, column, row, "blue", m_blue, 2);
            }
        }
        m_editor->getCamera().setPosition({5.0f, 5.0f});
        m_editor->getCamera().setZoom(kZoom);
    }
    void place(int layer, int32_t column, int32_t row, const char* name, const EditorCellCptGD& gd, int paletteIndex) {
        Entity* e = m_world->getEntityMgr().createEmptyEntity(true, false);
        e->setGDHash(HashedName(name).value);
        e->addComponent<EditorCellCpt>(&gd, false)->paletteIndex = static_cast<uint16_t>(paletteIndex);
        *m_view->getLayer(layer)->getCell(column, row) = e;
        m_view->getCellDrawableCache().registerCellDrawables(e);
    }

    ColourFactory m_factory;
    std::unique_ptr<PresentationTest::SpriteRepository> m_sprites;
    std::unique_ptr<GameWorld> m_world;
    std::unique_ptr<BrovaEditor> m_editor;
    std::unique_ptr<LevelView> m_view;
    EditorCellCptGD m_red;
    EditorCellCptGD m_blue;
};

class EditorLayersApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new EditorLayersState() : GAMEApplication::createState(kind);
    }
};

// The screen fraction across of a column's centre.
float columnCentre(int32_t column) { return ((static_cast<float>(column) + 0.5f - 5.0f) * kZoom + kScreenWidth * 0.5f) / kScreenWidth; }

} // namespace

TEST(EditorLayers, WhereTheLayersOverlapLayerZeroIsOnTop) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "editor", "layers.png", "3", services, []() -> GAMEApplication* { return new EditorLayersApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_TRUE(g_painted);
    const int clear = static_cast<int>(255 * kClear[0] + 0.5f);
    std::vector<KestoTest::PixelSample> samples;
    // Across the middle of rows 4 and 5, whichever way the rows run.
    for (float fy : {0.46f, 0.54f}) {
        samples.push_back({"layer 0 alone", columnCentre(2), fy, 255, 0, 0});
        samples.push_back({"layer 0 over layer 1", columnCentre(4), fy, 255, 0, 0});
        samples.push_back({"layer 0 over layer 1, next column", columnCentre(5), fy, 255, 0, 0});
        samples.push_back({"beside the level", 0.1f, fy, clear, clear, clear});
        samples.push_back({"beside the level, right", 0.9f, fy, clear, clear, clear});
    }
    KestoTest::expectPixels(image, samples, 3);
    // Layer 1 alone: its blue at half alpha over the level's background.
    for (float fy : {0.46f, 0.54f}) {
        const unsigned char* p = image.at(columnCentre(8), fy);
        EXPECT_LT(p[0], 40);
        EXPECT_GT(p[2], 110);
        EXPECT_LT(p[2], 200);
    }
}
