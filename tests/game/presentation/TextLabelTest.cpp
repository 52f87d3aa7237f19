// Text labels in the world: the layout's "text" parts share one label widget, a label that joins
// mid-level is started at the next update, and every entity of a template keeps views of its own.

#include "support/GameTestWorld.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "engine/ui/TextLabel.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Builds label entities in a test world from a small sprite file written to disk and checks how
// their views are assembled, owned and started. The repository has to exist before the world makes
// any label and must outlive it, so setup creates it first and teardown frees it last. The tests
// go through the component to its label and view, and one drives the label system by hand to
// follow a late addition from waiting to running.
class TextLabelTest : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // Elements 0 and 2 of the assembly share the name "text" with "frame" between them, so a
        // test can tell replaced parts from one that is left alone by index.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="digit" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="EnergiseTimer_set" __type__="Kesto::ImagesAssembly">
                <elements>
                    <ELEMENT ref="digit" name="text"/>
                    <ELEMENT ref="digit" name="frame"/>
                    <ELEMENT ref="digit" name="text"/>
                </elements>
            </ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        Entity* prototype = game->makeLayout("label");
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<TextLabelCpt>(nullptr, false);
        game->makeLayout("plain")->addComponent<TransformCpt>(nullptr, false);
    }
    void TearDown() override {
        game.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<GameTestWorld> game;
};

// The first text part is replaced by the label itself. The second holds a wrapper whose element is
// that same label, so setting the text once changes what both parts show.
TEST_F(TextLabelTest, TwoTextPartsShowOneLabel) {
    Entity* e = game->spawnActive("label", 1.0f, 1.0f);
    TextLabelCpt* cpt = e->getComponent<TextLabelCpt>();
    ASSERT_NE(cpt->getLabel(), nullptr);
    auto* view = dynamic_cast<AssemblyView*>(cpt->getView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSubElement(0), cpt->getLabel());
    auto* second = dynamic_cast<DrawableMultiComponent*>(view->getSubElement(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getElement(), cpt->getLabel());
    cpt->setText("12");
    ASSERT_NE(cpt->getLabel()->getTextView(), nullptr);
    EXPECT_STREQ(cpt->getLabel()->getTextView()->getText(), "12");
}

TEST_F(TextLabelTest, EveryEntityOfATemplateKeepsViewsOfItsOwn) {
    Entity* a = game->spawnActive("label", 1.0f, 1.0f);
    Entity* b = game->spawnActive("label", 2.0f, 1.0f);
    TextLabelCpt* ca = a->getComponent<TextLabelCpt>();
    TextLabelCpt* cb = b->getComponent<TextLabelCpt>();
    ASSERT_NE(ca->getLabel(), nullptr);
    ASSERT_NE(cb->getLabel(), nullptr);
    EXPECT_NE(ca->getLabel(), cb->getLabel());
    EXPECT_NE(ca->getView(), cb->getView());
    ca->setText("3");
    // Set after the first label's text, so a shared label would make the next check read "4".
    cb->setText("4");
    EXPECT_STREQ(ca->getLabel()->getTextView()->getText(), "3");
    // An explicit copy changes nothing either: both are freed once each with the world.
    cb->copyFrom(*ca);
    EXPECT_NE(ca->getLabel(), cb->getLabel());
}

// The entity starts without a label and has already been through a frame when the label is added.
// The component then waits in the filter's just-added list; the first update starts its view and
// empties the list.
TEST_F(TextLabelTest, ALabelAddedMidLevelStartsAtTheNextUpdateAndRunsEveryFrame) {
    Entity* e = game->spawnActive("plain", 1.0f, 1.0f);
    game->frame();
    TextLabelCpt* cpt = e->addComponent<TextLabelCpt>(nullptr, true);
    ASSERT_NE(cpt, nullptr);
    EXPECT_FALSE(cpt->isViewStarted());
    TextLabelSystem* system = game->world().m_textLabelSystem;
    system->update(16);
    EXPECT_TRUE(cpt->isViewStarted());
    EXPECT_TRUE(system->getFilter()->getJustAdded().empty());
    // Taken after the starting update, so the growth seen below comes from the ordinary updates
    // that follow it.
    const int64_t before = cpt->getView()->getTime();
    system->update(16);
    system->update(16);
    EXPECT_GT(cpt->getView()->getTime(), before);
}

} // namespace
