// The painting of a level's layers: the grid, the layer order and alpha, the order of the cells by
// view layer, the transforms of one cell, what paints nothing, and the hovered cell under a screen
// point.

#include "tests/editor/EditorTestWorld.h"

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "tests/game/presentation/CountingViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Kesto;
using EditorTest::Content;
using EditorTest::EditorWorld;

namespace {

// Every transform and state call as text, and every rectangle with the alpha it was drawn with.
class RecordingGraphic : public Graphic {
public:
    // The state and transform overrides log the call and then forward it, so the base keeps the
    // real state stack and alpha that the tests read back.
    void pushState() override {
        calls.push_back("push");
        Graphic::pushState();
    }
    void popState() override {
        calls.push_back("pop");
        Graphic::popState();
    }
    void translate(float x, float y, float z) override {
        calls.push_back("translate " + text({x, y, z}));
        Graphic::translate(x, y, z);
    }
    void scale(float x, float y, float z) override {
        calls.push_back("scale " + text({x, y, z}));
        Graphic::scale(x, y, z);
    }
    void rotateZ(float degrees) override {
        calls.push_back("rotateZ " + text({degrees}));
        Graphic::rotateZ(degrees);
    }
    // Nothing is forwarded here. The alpha is read at the moment of the call, because a later
    // popState may change it.
    void drawRect(float x, float y, float w, float h, float) override { rects.push_back({x, y, w, h, getAlpha()}); }

    // Values within 1e-6 of zero become plain 0, so a negated zero compares as "0" and not "-0".
    // The default stream precision of six digits also rounds: 1/51 becomes "0.0196078".
    static std::string text(std::initializer_list<float> values) {
        std::ostringstream out;
        for (float v : values) out << (out.tellp() > 0 ? " " : "") << (std::fabs(v) < 1e-6f ? 0.0f : v);
        return out.str();
    }

    struct Rect {
        float x, y, w, h, alpha;
    };
    std::vector<std::string> calls;
    std::vector<Rect> rects;
};

// What the cell views painted, in order: their drawable and the graphic's alpha then.
struct Painted {
    std::string drawable;
    float alpha;
};
// Shared by the views of a test and only ever appended to, so a test that paints twice clears it
// in between.
std::vector<Painted> g_painted;

class NamedView : public View {
public:
    explicit NamedView(Drawable* drawable) : m_drawable(drawable) {}
    Drawable* getDrawable() override { return m_drawable; }
    void paint(Graphic* graphic) override {
        g_painted.push_back({m_drawable->getName(), graphic->getAlpha()});
        // Only a RecordingGraphic gets this entry. It puts the paint in the same list as the
        // transforms, so a test can check what came before and after it.
        if (auto* recording = dynamic_cast<RecordingGraphic*>(graphic)) recording->calls.push_back("paint " + m_drawable->getName());
    }

private:
    // A bare pointer: the drawable has to outlive the view.
    Drawable* m_drawable;
};

class NamedFactory : public AbstractPlayerFactory {
public:
    GameElement* createPlayer(Drawable* definition) override { return new NamedView(definition); }
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    void onPlayerCreated(const std::string&, GameElement*) override {}
};

class LayerPainting : public EditorWorld {
protected:
    void SetUp() override {
        EditorWorld::SetUp();
        sprites = std::make_unique<PresentationTest::SpriteRepository>(
            std::vector<std::string>{"red", "green", "blue", "first", "second", "third", "fourth", "turned"});
        DrawableManager::setViewFactory(&factory);
        g_painted.clear();
    }
    void TearDown() override {
        EditorWorld::TearDown();
        // The sprites go last, so the world is still torn down while the drawables that the views
        // point to exist.
        sprites.reset();
    }
    std::vector<std::string> paintedNames() const {
        std::vector<std::string> names;
        for (const Painted& p : g_painted) names.push_back(p.drawable);
        return names;
    }

    NamedFactory factory;
    std::unique_ptr<PresentationTest::SpriteRepository> sprites;
};

TEST_F(LayerPainting, GridBarsCrossEveryBoundaryAFewHundredthsOfACellThick) {
    LevelView& view = open("Grid", 4, 3);
    RecordingGraphic graphic;
    const Matrix44 projection = Matrix44::makeOrtho(0, 10, 0, 10, -1, 1);
    // Set before painting and unlike the 640 by 480 view, so that the last check shows the
    // projection was put back rather than never touched.
    graphic.setProjection(projection);
    LayerView::paintView(&graphic, view, 640.0f, 480.0f);
    int horizontal = 0, vertical = 0;
    for (const RecordingGraphic::Rect& r : graphic.rects) {
        // A bar is recognised by its size alone: 4 wide and 0.05 high is horizontal. The running
        // count is also the expected boundary, so the bars must come in order, centred on y = 0,
        // -1, -2 and -3.
        if (std::fabs(r.h - 0.05f) < 1e-6f && std::fabs(r.w - 4.0f) < 1e-6f) {
            EXPECT_NEAR(r.y + r.h * 0.5f, -static_cast<float>(horizontal), 1e-5f);
            ++horizontal;
        }
        if (std::fabs(r.w - 0.05f) < 1e-6f && std::fabs(r.h - 3.0f) < 1e-6f) {
            EXPECT_NEAR(r.x + r.w * 0.5f, static_cast<float>(vertical), 1e-5f);
            ++vertical;
        }
    }
    EXPECT_EQ(horizontal, 4); // Y + 1
    EXPECT_EQ(vertical, 5);   // X + 1
    // The level's background first, under the grid.
    ASSERT_FALSE(graphic.rects.empty());
    EXPECT_FLOAT_EQ(graphic.rects[0].w, 4.0f);
    EXPECT_FLOAT_EQ(graphic.rects[0].h, 3.0f);
    // Rows grow towards negative y, so a level of 3 rows spans from y = -3 up to 0.
    EXPECT_FLOAT_EQ(graphic.rects[0].y, -3.0f);
    // The graphic is given back as it was.
    EXPECT_EQ(graphic.getStateDepth(), 0);
    EXPECT_EQ(graphic.getProjection(), projection);
}

TEST_F(LayerPainting, LayersArePaintedLastToFirstWithTheOthersAtHalfAlpha) {
    LevelView& view = open("Order", 10, 10, {0, 1, 2});
    place(view, 0, 5, 5, {"red"});
    place(view, 1, 5, 5, {"green"});
    place(view, 2, 5, 5, {"blue"});
    RecordingGraphic graphic;
    LayerView::paintView(&graphic, view, 640.0f, 480.0f);
    ASSERT_EQ(g_painted.size(), 3u);
    // Layer 0 is painted last and so ends up on top of the others.
    EXPECT_EQ(paintedNames(), (std::vector<std::string>{"blue", "green", "red"}));
    EXPECT_FLOAT_EQ(g_painted[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(g_painted[1].alpha, 1.0f); // layer 1, the layout layer, is current
    EXPECT_FLOAT_EQ(g_painted[2].alpha, 0.5f);

    // A hidden layer is not painted; another current layer is the opaque one.
    g_painted.clear();
    view.getLayerViews()[2]->setVisible(false);
    view.setCurrentLayerIndex(0);
    LayerView::paintView(&graphic, view, 640.0f, 480.0f);
    ASSERT_EQ(g_painted.size(), 2u);
    EXPECT_EQ(paintedNames(), (std::vector<std::string>{"green", "red"}));
    EXPECT_FLOAT_EQ(g_painted[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(g_painted[1].alpha, 1.0f);
}

TEST_F(LayerPainting, CellsAreSortedByViewLayerTypeThenDeltaThoseWithoutLast) {
    // The cells stand in the reverse of the expected order, so painting them by column would fail.
    // Type outranks delta: "second" with type 0 and delta 5 comes before "third" with type 2 and
    // delta 0. "fourth" has no view layer state and goes last although its column is first.
    LevelView& view = open("Sort", 10, 10, {1});
    place(view, 0, 1, 1, {"fourth"});
    place(view, 0, 2, 1, {"third", ViewLayerState{2, 0.0f}});
    place(view, 0, 3, 1, {"second", ViewLayerState{0, 5.0f}});
    place(view, 0, 4, 1, {"first", ViewLayerState{0, -1.0f}});
    RecordingGraphic graphic;
    LayerView::paintCells(&graphic, view, *view.getLayer(0), 0, 0, 10, 10);
    EXPECT_EQ(paintedNames(), (std::vector<std::string>{"first", "second", "third", "fourth"}));

    // Only the range asked for: [x0, x1) × [y0, y1).
    g_painted.clear();
    // Columns 2 and 3 of row 1 are in range. "fourth" in column 1 lies before it and "first" in
    // column 4 is on the excluded end.
    LayerView::paintCells(&graphic, view, *view.getLayer(0), 2, 1, 4, 2);
    EXPECT_EQ(paintedNames(), (std::vector<std::string>{"second", "third"}));
}

TEST_F(LayerPainting, ATurnedAndMirroredCellIsPaintedAboutItsCentre) {
    LevelView& view = open("Turned", 10, 10, {1});
    Content turned{"turned"};
    turned.orientation = 90.0f;
    turned.flipped = true;
    turned.offset = Vector2{3.0f, 4.0f};
    // Column 2, row 1 has its centre at (2.5, -1.5). The turn and the mirroring follow that move,
    // so they act about the centre. The offset (3, 4) comes next with its y negated, and before
    // the 1/51 scale, so it is not shrunk by it.
    Entity* cell = place(view, 0, 2, 1, turned);
    RecordingGraphic graphic;
    LayerView::paintCell(&graphic, view, 2, 1, cell, false);
    const float unit = 1.0f / 51.0f;
    EXPECT_EQ(graphic.calls, (std::vector<std::string>{"push", "translate 2.5 -1.5 0", "rotateZ 90", "scale -1 1 1",
                                                       "translate 3 -4 0", "scale " + RecordingGraphic::text({unit, unit, 1}),
                                                       "paint turned", "pop"}));

    // Without a transform or an offset: the centre and the scale only.
    Entity* plain = place(view, 0, 0, 0, {"red"});
    graphic.calls.clear();
    LayerView::paintCell(&graphic, view, 0, 0, plain, false);
    EXPECT_EQ(graphic.calls, (std::vector<std::string>{"push", "translate 0.5 -0.5 0",
                                                       "scale " + RecordingGraphic::text({unit, unit, 1}), "paint red", "pop"}));
}

TEST_F(LayerPainting, AnEmptyCellOrAMissingPaletteElementPaintsNothing) {
    LevelView& view = open("Nothing", 10, 10, {1});
    Entity* orphan = place(view, 0, 3, 3, {"red"}, 9); // a palette of 3 elements
    RecordingGraphic graphic;
    LayerView::paintCell(&graphic, view, 3, 3, nullptr, false);
    LayerView::paintCell(&graphic, view, 3, 3, orphan, false);
    // The orphan still stands in the layer at 3, 3, so this pass reaches it too. The empty call
    // list shows that not even a pushState is made for it.
    LayerView::paintCells(&graphic, view, *view.getLayer(0), 0, 0, 10, 10);
    EXPECT_TRUE(graphic.calls.empty());
    EXPECT_TRUE(g_painted.empty());
}

struct HoverCase {
    const char* name;
    float sx, sy;
    Vector2i cell;
};

class HoveredCell : public LayerPainting, public testing::WithParamInterface<HoverCase> {};

TEST_P(HoveredCell, IsTheCellUnderTheScreenPointThroughTheEditorCamera) {
    LevelView& view = open("Hover", 10, 10, {1});
    editor->getCamera().setPosition({5.0f, 5.0f});
    editor->getCamera().setZoom(10.0f);
    RecordingGraphic graphic;
    // This paint is the only place where the test gives the 200 by 100 screen size, and the
    // expected cells are measured from its middle, so it has to come before updateHoveredCell.
    LayerView::paintView(&graphic, view, 200.0f, 100.0f);
    LayerView& layer = *view.getLayerViews()[0];
    // No point of the table leads to 7, 7, so finding it afterwards means the update left the
    // hovered cell alone.
    layer.setHoveredCell({7, 7});
    layer.updateHoveredCell({GetParam().sx, GetParam().sy});
    EXPECT_EQ(layer.getHoveredCell(), GetParam().cell);
}

// With zoom 10 a cell is 10 screen units wide, and the camera's 5, 5 is at screen 100, 50. So 115
// gives 5 + 15 / 10 = 6.5, column 6, and 0, 0 gives 5 - 10 = -5 and 5 - 5 = 0. Cells outside the
// level are still reported; only negative screen coordinates are ignored. GoogleTest needs the
// case names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Points, HoveredCell,
                         testing::Values(HoverCase{"Centre", 100.0f, 50.0f, {5, 5}},
                                         HoverCase{"OneAndAHalfCellsRight", 115.0f, 50.0f, {6, 5}},
                                         HoverCase{"HalfACellLeftAndDown", 95.0f, 55.0f, {4, 5}},
                                         HoverCase{"TopLeftCorner", 0.0f, 0.0f, {-5, 0}},
                                         HoverCase{"NegativeXIgnored", -1.0f, 50.0f, {7, 7}},
                                         HoverCase{"NegativeYIgnored", 100.0f, -0.5f, {7, 7}}),
                         [](const testing::TestParamInfo<HoverCase>& info) { return info.param.name; });

} // namespace
