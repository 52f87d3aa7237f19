// The view components: definitions read from templates, view boxes oriented with the transform,
// their JSON form, the view transform applied to a graphic, and the layer panel's clamp.

#include "support/FakeManagers.h"

#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "engine/reflection/JReflect.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Kesto;

namespace {

// Checks the view components in a bare GameWorld, without an engine or a battle. Values enter from
// Lua templates through definitions, or from JSON through reflect, and leave as JSON text or as
// changes to a graphic. View boxes are the exception: the bounding box system fills or turns them
// in its update, after an entity has gained its layer. A fake time manager is created before each
// world.
TEST(ViewComponentsTest, DefinitionsAreReadFromTemplatesAndAppliedToNewComponents) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    ReadLua reader;
    // Each table fills one definition by its global name; the empty d shows what a definition
    // holds when the template says nothing.
    ASSERT_TRUE(reader.loadBuffer(
        "l = { layerType = 2, delta = -0.5 } o = { offset = { 0.25, -1 } } "
        "t = { inclination = 15, billboard = true, billboardOffset = 0.3, z = 0.7 } d = { }",
        0));
    ViewLayerCptGD layer, defaults;
    ViewOffsetCptGD offset;
    ViewTransformCptGD transform;
    reflectTop(reader, layer, "l");
    reflectTop(reader, offset, "o");
    reflectTop(reader, transform, "t");
    reflectTop(reader, defaults, "d");
    Entity* e = world.createEntity(false);
    const ViewLayerCpt* l = e->addComponent<ViewLayerCpt>(&layer, false);
    EXPECT_EQ(l->layerType, 2);
    EXPECT_EQ(l->delta, -0.5f);
    EXPECT_EQ(e->addComponent<ViewOffsetCpt>(&offset, false)->offset, Vector2(0.25f, -1.0f));
    const ViewTransformCpt* t = e->addComponent<ViewTransformCpt>(&transform, false);
    EXPECT_FLOAT_EQ(t->z, 0.7f);
    // The template has no scale, so the component keeps its starting value of 1.
    EXPECT_EQ(t->scale, 1.0f);
    // These three are checked on the definition, not on the component; z, in contrast, was carried
    // over to the component above.
    EXPECT_TRUE(transform.billboard);
    EXPECT_FLOAT_EQ(transform.inclination, 15.0f);
    EXPECT_FLOAT_EQ(transform.billboardOffset, 0.3f);
    EXPECT_EQ(defaults.layerType, GPE);
    EXPECT_EQ(defaults.delta, 0.0f);
}

TEST(ViewComponentsTest, LayerNamesAndLevelLayers) {
    // 3 and -1 lie outside the known layers: they have no name, are not decoration, and fall back
    // to index 1, the same as GPE.
    const struct {
        int32_t value;
        const char* name;
        bool decoration;
        int32_t index;
    } rows[] = {{0, "DECO_FG", true, 0}, {1, "GPE", false, 1}, {2, "DECO_BG", true, 2}, {3, nullptr, false, 1}, {-1, nullptr, false, 1}};
    for (const auto& row : rows) {
        const char* name = viewLayerTypeName(row.value);
        // A null name is swapped for a dash, because building a std::string from a null pointer is
        // undefined.
        EXPECT_EQ(name ? std::string(name) : std::string("-"), row.name ? std::string(row.name) : std::string("-")) << row.value;
        EXPECT_EQ(isDecorationLevelLayer(row.value), row.decoration) << row.value;
        EXPECT_EQ(levelLayerToIndex(row.value), row.index) << row.value;
    }
}

TEST(ViewComponentsTest, TheLayerPanelClampsDelta) {
    // The range is -100 to 100 with both ends allowed. NaN compares false with everything, so a
    // plain pair of limit checks would let it through; it must become 0.
    const struct {
        float edited, kept;
    } rows[] = {{0.25f, 0.25f}, {-100.0f, -100.0f}, {100.5f, 100.0f}, {-250.0f, -100.0f}, {NAN, 0.0f}};
    for (const auto& row : rows) EXPECT_EQ(ViewLayerCpt::clampDelta(row.edited), row.kept) << row.edited;
}

class ViewBoxTest : public testing::Test {
protected:
    void SetUp() override {
        world.activateAll();
        system = world.m_viewBoundingBoxSystem;
    }
    // Makes an entity with only a transform. Tests add the boxes they need and then the view layer
    // last, so that everything is in place when the system first handles the entity.
    Entity* make(float orientation, bool flipped) {
        Entity* e = world.createEntity(true);
        TransformCpt* t = e->addComponent<TransformCpt>(nullptr, false);
        t->orientation = orientation;
        t->horizontalFlipped = flipped;
        return e;
    }
    // Members are built in this order and destroyed in reverse, so the time manager exists before
    // the world and outlives it.
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    ViewBoundingBoxSystem* system = nullptr;
};

TEST_F(ViewBoxTest, AViewBoxIsTurnedAndMirroredWithTheTransformWhenItJoins) {
    // A quarter turn takes (x, y) to (-y, x), so the corner (2, 1) lands on (-1, 2) and the box
    // becomes (-1, 0, 0, 2). When flipped, x is mirrored before the turn: (-2, 0, 0, 1) turns into
    // (-1, -2, 0, 0). Turning first would give (0, 0, 1, 2) instead. An angle that is not a
    // multiple of 90 leaves an empty box.
    const struct {
        const char* name;
        float orientation;
        bool flipped;
        AARectangle box;
    } rows[] = {
        {"Upright", 0.0f, false, {0, 0, 2, 1}},
        {"Quarter", 90.0f, false, {-1, 0, 0, 2}},
        {"QuarterFlipped", 90.0f, true, {-1, -2, 0, 0}},
        {"Half", 180.0f, false, {-2, -1, 0, 0}},
        {"ThreeQuarters", 270.0f, false, {0, -2, 1, 0}},
        {"NotARightAngle", 45.0f, false, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        Entity* e = make(row.orientation, row.flipped);
        e->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(0, 0, 2, 1);
        e->addComponent<ViewLayerCpt>(nullptr, true);
        system->update();
        EXPECT_EQ(e->getComponent<ViewBoundingBoxCpt>()->box, row.box) << row.name;
        // A second turn would show: the Quarter box (-1, 0, 0, 2) would become (-2, -1, 0, 0).
        system->update(); // once per joining only
        EXPECT_EQ(e->getComponent<ViewBoundingBoxCpt>()->box, row.box) << row.name;
    }
}

TEST_F(ViewBoxTest, AnEntityWithoutAViewBoxGetsItsCollisionBox) {
    Entity* boxed = make(90.0f, false);
    // The box is deliberately uneven in height. Turned by the entity's 90 degrees it would read
    // (-1.5, -0.5, 0.5, 0.5), so a copy that was turned by mistake cannot pass.
    boxed->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.5f, -0.5f, 0.5f, 1.5f);
    boxed->addComponent<ViewLayerCpt>(nullptr, true);
    // Has a layer but neither kind of box, so the system has nothing to copy and must not add an
    // empty view box.
    Entity* bare = make(0.0f, false);
    bare->addComponent<ViewLayerCpt>(nullptr, true);
    system->update();
    ASSERT_NE(boxed->getComponent<ViewBoundingBoxCpt>(), nullptr);
    EXPECT_EQ(boxed->getComponent<ViewBoundingBoxCpt>()->box, AARectangle(-0.5f, -0.5f, 0.5f, 1.5f)); // not turned
    EXPECT_EQ(bare->getComponent<ViewBoundingBoxCpt>(), nullptr);
}

// Returns the component's JSON as text. The base has to be set before reflect, which leaves out
// keys whose values the base already holds; a null base gives nothing to compare with.
std::string write(ComponentBase& component, const rapidjson::Value* base) {
    JWriter writer;
    writer.setBase(base);
    component.reflect(writer);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    return text;
}

TEST(ViewComponentsJsonTest, ViewBoxesTravelAsStartAndSizeLeavingOutWhatTheBaseHas) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* e = world.createEntity(false);
    ViewBoundingBoxCpt* box = e->addComponent<ViewBoundingBoxCpt>(nullptr, false);
    box->box = AARectangle(-0.5f, -1.0f, 1.5f, 2.0f);
    const std::string text = write(*box, nullptr);
    // The size is the far corner minus the start: 1.5 - (-0.5) = 2 and 2 - (-1) = 3. Reading adds
    // it back to the start, which the round trip below confirms.
    EXPECT_EQ(text, R"({"boundingBoxStart":{"x":-0.5,"y":-1.0},"size":{"x":2.0,"y":3.0}})");

    Entity* read = world.createEntity(false);
    ViewBoundingBoxCpt* back = read->addComponent<ViewBoundingBoxCpt>(nullptr, false);
    JReader reader(text.c_str(), text.size());
    ASSERT_TRUE(reader.parsed());
    back->reflect(reader);
    EXPECT_EQ(back->box, box->box);

    // Against a base with the same start only the size is written.
    rapidjson::Document base;
    base.Parse(R"({"boundingBoxStart":{"x":-0.5,"y":-1.0},"size":{"x":1.0,"y":1.0}})");
    EXPECT_EQ(write(*box, &base), R"({"size":{"x":2.0,"y":3.0}})");
    // The component's own output now serves as the base, so no key differs and an empty object
    // remains.
    base.Parse(text.c_str());
    EXPECT_EQ(write(*box, &base), "{}");
}

TEST(ViewComponentsJsonTest, LayersOffsetsAndTransformsTravelByTheirKeys) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* e = world.createEntity(false);
    ViewLayerCpt* layer = e->addComponent<ViewLayerCpt>(nullptr, false);
    layer->layerType = DECO_BG;
    layer->delta = 0.25f;
    EXPECT_EQ(write(*layer, nullptr), R"({"layerType":2,"delta":0.25})");
    ViewOffsetCpt* offset = e->addComponent<ViewOffsetCpt>(nullptr, false);
    offset->offset = Vector2(1.0f, -2.0f);
    EXPECT_EQ(write(*offset, nullptr), R"({"offset":{"x":1.0,"y":-2.0}})");
    ViewTransformCpt* transform = e->addComponent<ViewTransformCpt>(nullptr, false);
    // Scale is written even at its starting value, while an untouched colour is left out although
    // there is no base.
    EXPECT_EQ(write(*transform, nullptr), R"({"scale":1.0})");
    transform->color[0] = 0.5f;
    const std::string text = write(*transform, nullptr);
    // Changing one channel writes all four, so the reader gets a complete colour.
    EXPECT_EQ(text, R"({"scale":1.0,"color":[0.5,1.0,1.0,1.0]})");
    Entity* read = world.createEntity(false);
    ViewTransformCpt* back = read->addComponent<ViewTransformCpt>(nullptr, false);
    JReader reader(text.c_str(), text.size());
    back->reflect(reader);
    EXPECT_EQ(back->color[0], 0.5f);
    EXPECT_EQ(back->color[3], 1.0f);
}

class ViewTransformApplyTest : public testing::Test {
protected:
    // The entity can be created here because the world is declared before it and is therefore
    // already built.
    ViewTransformApplyTest() : entity(world.createEntity(false)) {}
    // A null definition is allowed and gives a view that is not a billboard.
    ViewTransformCpt* make(const ViewTransformCptGD* gd) { return entity->addComponent<ViewTransformCpt>(gd, false); }
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* entity;
    Graphic graphic;
};

TEST_F(ViewTransformApplyTest, ABillboardKeepsItsScaleFacesTheEyeAndComesCloserByItsOffset) {
    ViewTransformCptGD gd;
    gd.billboard = true;
    gd.billboardOffset = 0.3f;
    ViewTransformCpt* view = make(&gd);
    // A camera turned about y and x, the sprite scaled by 2 and 3, 10 units away.
    graphic.loadMatrix(Matrix44::makeTranslation({0.0f, 0.0f, -10.0f}) * Matrix44::makeRotationY(30.0f) * Matrix44::makeRotationX(20.0f) *
                       Matrix44::makeScaleXYZ(2.0f, 3.0f, 1.0f));
    // Copied beforehand because apply changes the graphic's own matrix.
    const Matrix44 before = graphic.getMatrix();
    ViewTransformCpt::apply(&graphic, *view);
    const Matrix44 m = graphic.getMatrix();
    // No rotation left: diagonal scale 2, 3, 1.
    const float expected[3][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r * 4 + c], expected[r][c], 1e-4f) << r << "," << c;
    }
    // 0.3 closer to the eye along the line of sight.
    const float d0 = std::sqrt(before[3] * before[3] + before[7] * before[7] + before[11] * before[11]);
    const float d1 = std::sqrt(m[3] * m[3] + m[7] * m[7] + m[11] * m[11]);
    EXPECT_NEAR(d0 - d1, 0.3f, 1e-4f);
    // The same share of z in both distances means that the sprite moved along the line to the eye
    // and not sideways.
    EXPECT_NEAR(m[11] / d1, before[11] / d0, 1e-5f);
}

TEST_F(ViewTransformApplyTest, ColourReplacesTheCurrentOneAndScaleAndZApply) {
    ViewTransformCpt* view = make(nullptr);
    view->color[0] = 1.0f;
    view->color[1] = 0.0f;
    view->color[2] = 0.0f;
    view->color[3] = 0.5f;
    view->scale = 2.0f;
    view->z = 0.75f;
    // Starting from a colour that is not white tells replacing from multiplying: a product would
    // leave red at 0.2 and alpha at 0.05.
    graphic.setColor(0.2f, 0.9f, 0.4f);
    graphic.setAlpha(0.1f);
    ViewTransformCpt::apply(&graphic, *view);
    const Color4 colour = graphic.getColor();
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_EQ(colour.b, 0.0f);
    EXPECT_EQ(graphic.getAlpha(), 0.5f);
    const Matrix44 m = graphic.getMatrix();
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[5], 2.0f);
    // Scale acts on x and y only; depth keeps its factor of 1.
    EXPECT_EQ(m[10], 1.0f);
    // The z is added as it stands. Had the scale reached it, this would be 1.5.
    EXPECT_EQ(m[11], 0.75f);
}

} // namespace
