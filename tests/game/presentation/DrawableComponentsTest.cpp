// The entities' drawable components: the per-frame step of an own view, painting a tinted view
// and a flat rectangle over the collision box, and copies that never share a view.

#include "support/GameTestWorld.h"
#include "tests/game/presentation/CountingViews.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/DrawableSystem.h"
#include "game/presentation/FillRectViewCpt.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;
using namespace PresentationTest;

namespace {

constexpr const char* kSprite = "fx_sprite";

// Records the calls a component makes on the graphic.
class RecordingGraphic : public Graphic {
public:
    struct Call {
        std::string op;
        std::vector<float> args;
    };
    void pushState() override {
        calls.push_back({"push", {}});
        Graphic::pushState();
    }
    void popState() override {
        calls.push_back({"pop", {}});
        Graphic::popState();
    }
    void setColor(float r, float g, float b) override { calls.push_back({"color", {r, g, b}}); }
    void setRGB(float r, float g, float b) override { calls.push_back({"color", {r, g, b}}); }
    void setAlpha(float alpha) override {
        calls.push_back({"alpha", {alpha}});
        Graphic::setAlpha(alpha);
    }
    void multiplyAlpha(float factor) override {
        calls.push_back({"alpha*", {factor}});
        Graphic::multiplyAlpha(factor);
    }
    void drawRect(float x, float y, float w, float h, float z) override { calls.push_back({"rect", {x, y, w, h, z}}); }

    std::vector<Call> calls;
};

void expectCalls(const std::vector<RecordingGraphic::Call>& actual, const std::vector<RecordingGraphic::Call>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].op, expected[i].op) << "call " << i;
        ASSERT_EQ(actual[i].args.size(), expected[i].args.size()) << "call " << i;
        for (size_t a = 0; a < expected[i].args.size(); ++a) EXPECT_FLOAT_EQ(actual[i].args[a], expected[i].args[a]) << "call " << i;
    }
}

class DrawableComponents : public testing::Test {
protected:
    DrawableComponents() {
        game.world().activateAll();
        own.setName(kSprite);
        pooled.setName(kSprite);
        pooled.useSharedPool = true;
        pooled.poolSize = 2;
        Entity* fx = game.makeLayout("fx");
        fx->addComponent<TransformCpt>(nullptr, false);
        fx->addComponent<DrawableCpt>(&own, false);
        Entity* deco = game.makeLayout("deco");
        deco->addComponent<TransformCpt>(nullptr, false);
        deco->addComponent<DrawableCpt>(&pooled, false);
        deco->addTag(kTagDecoration, false);
        DrawableSystem::preparePooledDrawable(deco, *game.engine->getDrawableManager());
    }
    static CountingView* counted(GameElement* view) { return dynamic_cast<CountingView*>(view); }

    DrawableCptGD own;
    DrawableCptGD pooled;
    GameTestWorld game;
    SpriteRepository sprites{{kSprite}};
};

struct StepCase {
    const char* name;
    const char* layout;
    bool dead;
    bool finished;
    bool withView;
    bool destroyed;
    bool executed;
};

class DrawableStep : public DrawableComponents, public testing::WithParamInterface<StepCase> {};

// The step of an entity's view from the view system's execution.
TEST_P(DrawableStep, DeadFinishedViewsEndTheirActorOthersRun) {
    const StepCase& c = GetParam();
    Entity* e = game.spawnActive(c.layout, 2.5f, 2.5f);
    ASSERT_NE(e, nullptr);
    DrawableCpt* drawable = e->getComponent<DrawableCpt>();
    if (!c.withView) game.views.releaseEntityView(e);
    CountingView* view = counted(drawable->view);
    ASSERT_EQ(view != nullptr, c.withView);
    const size_t before = view ? view->executed.size() : 0;
    if (view) view->finished = c.finished;
    if (c.dead) e->addComponent<DeadCpt>(nullptr, true);
    DrawableCpt::execute(e, 33);
    EXPECT_EQ(e->getComponent<DestroyEntityCpt>() != nullptr, c.destroyed);
    EXPECT_EQ(e->hasTag(kTagActive), !c.destroyed);
    if (c.destroyed) {
        // Taken off the active actors, its own view released with it.
        EXPECT_EQ(drawable->view, nullptr);
    } else if (view) {
        EXPECT_EQ(view->executed.size(), before + (c.executed ? 1 : 0));
        if (c.executed) {
            EXPECT_EQ(view->executed.back(), 33);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawableStep,
    testing::Values(StepCase{"DeadWithFinishedViewIsDestroyed", "fx", true, true, true, true, false},
                    StepCase{"DeadWithRunningViewKeepsAnimating", "fx", true, false, true, false, true},
                    StepCase{"AliveWithFinishedViewRuns", "fx", false, true, true, false, true},
                    StepCase{"PooledViewIsLeftToItsPool", "deco", true, true, true, false, false},
                    StepCase{"NoViewDoesNothing", "fx", true, true, false, false, false}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(DrawableComponents, StepWithoutComponentOrEntityDoesNothing) {
    Entity* bare = game.world().getEntityMgr().createEmptyEntity(false, false);
    DrawableCpt::execute(bare, 16);
    DrawableCpt::execute(nullptr, 16);
    EXPECT_EQ(bare->getComponent<DestroyEntityCpt>(), nullptr);
}

// Painting: the colour's r, g, b set and its alpha multiplied around the view's paint; alpha 0
// paints nothing at all.
TEST_F(DrawableComponents, ViewIsPaintedTintedAndSkippedAtAlphaZero) {
    Entity* e = game.spawnActive("fx", 2.5f, 2.5f);
    DrawableCpt* drawable = e->getComponent<DrawableCpt>();
    CountingView* view = counted(drawable->view);
    ASSERT_NE(view, nullptr);
    const float tint[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    std::copy(std::begin(tint), std::end(tint), std::begin(drawable->color));
    RecordingGraphic graphic;
    drawable->paint(&graphic);
    expectCalls(graphic.calls, {{"push", {}}, {"color", {0.5f, 0.25f, 1.0f}}, {"alpha*", {0.75f}}, {"pop", {}}});
    EXPECT_EQ(view->paints, 1);
    EXPECT_EQ(graphic.getStateDepth(), 0);

    graphic.calls.clear();
    drawable->color[3] = 0.0f;
    drawable->paint(&graphic);
    EXPECT_TRUE(graphic.calls.empty());
    EXPECT_EQ(view->paints, 1);
}

// The flat rectangle fills the collision box from its min corner at depth 0 in the colour's r, g,
// b, the drawing alpha left alone; without a collision box nothing is drawn.
TEST_F(DrawableComponents, FillRectCoversTheCollisionBoxInItsColour) {
    Entity* e = game.world().getEntityMgr().createEmptyEntity(false, false);
    FillRectViewCpt* fill = e->addComponent<FillRectViewCpt>(nullptr, false);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.1f};
    std::copy(std::begin(colour), std::end(colour), std::begin(fill->color));
    RecordingGraphic graphic;
    fill->paint(&graphic);
    EXPECT_TRUE(graphic.calls.empty());

    e->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.4f, -0.3f, 0.6f, 0.5f);
    graphic.setAlpha(0.8f);
    graphic.calls.clear();
    fill->paint(&graphic);
    expectCalls(graphic.calls, {{"push", {}}, {"color", {0.2f, 0.4f, 0.6f}}, {"rect", {-0.4f, -0.3f, 1.0f, 0.8f, 0.0f}}, {"pop", {}}});
    EXPECT_FLOAT_EQ(graphic.getAlpha(), 0.8f);
}

// A copy of a component never takes its view: a copy of an entity with a live own view gets
// none and makes its own at activation; a borrowed view is not copied either. Both entities end
// without any view deleted twice.
TEST_F(DrawableComponents, CopiesNeverShareAView) {
    Entity* source = game.spawnActive("fx", 2.5f, 2.5f);
    GameElement* sourceView = source->getComponent<DrawableCpt>()->view;
    ASSERT_NE(sourceView, nullptr);
    source->getComponent<DrawableCpt>()->color[1] = 0.5f;
    const int live = CountingView::live();

    Entity* copy = game.world().getEntityMgr().createEntityFrom(*source, false, true);
    const DrawableCpt* copied = copy->getComponent<DrawableCpt>();
    EXPECT_EQ(copied->view, nullptr);
    EXPECT_FALSE(copied->pooled);
    EXPECT_FLOAT_EQ(copied->color[1], 0.5f);
    EXPECT_EQ(CountingView::live(), live);
    ASSERT_TRUE(game.engine->activateActor(copy, true));
    EXPECT_NE(copied->view, nullptr);
    EXPECT_NE(copied->view, sourceView);
    EXPECT_EQ(CountingView::live(), live + 1);

    // Copying onto a component that has its own view keeps that view.
    GameElement* kept = copied->view;
    copy->getComponent<DrawableCpt>()->copyFrom(*source->getComponent<DrawableCpt>());
    EXPECT_EQ(copied->view, kept);

    Entity* deco = game.spawnActive("deco", 3.5f, 3.5f);
    ASSERT_NE(deco->getComponent<DrawableCpt>()->view, nullptr);
    Entity* decoCopy = game.world().getEntityMgr().createEntityFrom(*deco, false, true);
    EXPECT_EQ(decoCopy->getComponent<DrawableCpt>()->view, nullptr);
    EXPECT_TRUE(decoCopy->getComponent<DrawableCpt>()->pooled);

    game.world().getEntityMgr().destroyEntity(copy, false);
    game.world().getEntityMgr().destroyEntity(source, false);
    EXPECT_EQ(CountingView::live(), live - 1);
}

// Named drawable views made for an entity belong to its component, which releases the former one.
TEST_F(DrawableComponents, NamedViewReplacesTheComponentsOwnView) {
    Entity* e = game.spawnActive("fx", 2.5f, 2.5f);
    const int live = CountingView::live();
    GameElement* made = game.views.createDrawableView(e, HashedName(kSprite).value);
    ASSERT_NE(counted(made), nullptr);
    EXPECT_EQ(e->getComponent<DrawableCpt>()->view, made);
    EXPECT_EQ(game.views.getEntityView(e), made);
    EXPECT_EQ(counted(made)->loads, 1);
    EXPECT_EQ(CountingView::live(), live);
}

} // namespace
