/*
 * These tests drive the entity debugger through real ImGui frames without showing a window. Labels
 * are built when the debugger is updated between beginFrame and endFrame, so a test draws a frame
 * before it reads them. The debugger is either updated directly or run by the world's debug entity
 * system, which gets it from a static factory. Filters, selection and window lookups are then
 * checked against the entities the test made. The last test needs no frame, as it checks the rule
 * for new names alone.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "ImGuiTestContext.h"
#include "engine/debugui/EntityDebugger.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"

using namespace Kesto;

namespace {

// Carries no data, so the copy functions do nothing. It exists to give the filters a component
// type to match, and SpeedCpt below serves as the second type.
class HealthCpt : public Component<HealthCpt> {
public:
    using Component<HealthCpt>::Component;
    static const char* GetName() { return "HealthCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};

class SpeedCpt : public Component<SpeedCpt> {
public:
    using Component<SpeedCpt>::Component;
    static const char* GetName() { return "SpeedCpt"; }
    void copyFrom(const ComponentBase&) override {}
    void applyFrom(const ComponentBase&) override {}
};

// The smallest world the tests can create: it registers the two component types and leaves the
// level and update hooks empty.
class DebugWorld : public World {
public:
    DebugWorld() {
        registerComponent<HealthCpt>();
        registerComponent<SpeedCpt>();
    }
    void activateAll() override {}
    void startLevel() override {}
    void endLevel() override {}
    void deactivateAll() override {}
    void updateSystems(float) override {}
};

TEST(EntityDebugger, LabelsSelectionAndFilters) {
    KestoTest::ImGuiTestContext imgui;
    DebugWorld world;
    EntityDebugger debugger(&world);
    Entity* a = world.createEntity();
    Entity* b = world.createEntity();
    Entity* c = world.createEntity();
    a->addComponent<HealthCpt>();
    b->addComponent<HealthCpt>();
    b->addComponent<SpeedCpt>();
    b->addTag(7, true);
    imgui.beginFrame();
    debugger.update();
    imgui.endFrame();
    ASSERT_EQ(debugger.getLabels().size(), 3u);
    EXPECT_EQ(debugger.getLabels()[0].text, "Entity 0");
    EXPECT_EQ(debugger.getLabels()[2].text, "Entity 2");

    // Collects the entities that pass, in label order, so the comparisons below check the order as
    // well as the membership.
    auto passing = [&] {
        std::vector<Entity*> out;
        for (const EntityDebugger::Label& label : debugger.getLabels())
            if (debugger.passesFilters(label)) out.push_back(label.entity);
        return out;
    };
    debugger.setComponentFilter(Component<HealthCpt>::GetTypeId(), true);
    EXPECT_EQ(passing(), (std::vector<Entity*>{a, b}));
    // Filters combine: with both component types required, a drops out because it has only
    // HealthCpt.
    debugger.setComponentFilter(Component<SpeedCpt>::GetTypeId(), true);
    EXPECT_EQ(passing(), (std::vector<Entity*>{b}));
    debugger.setComponentFilter(Component<SpeedCpt>::GetTypeId(), false);
    debugger.setComponentFilter(Component<HealthCpt>::GetTypeId(), false);
    // Only b carries tag 7. The component filters were switched off first, so the tag alone
    // decides here.
    debugger.setTagFilter(7, true);
    EXPECT_EQ(passing(), (std::vector<Entity*>{b}));
    debugger.setTagFilter(7, false);
    debugger.setNameFilter("Entity 2");
    EXPECT_EQ(passing(), (std::vector<Entity*>{c}));
    debugger.setNameFilter("");

    // Destroying the selected entity clears the selection and its label.
    debugger.select(b);
    imgui.beginFrame();
    debugger.update(); // draws the inspector of b
    imgui.endFrame();
    world.getEntityMgr().destroyEntity(b, true);
    // Checked before another update, so the destruction itself must clear the selection and remove
    // the label, or the debugger would hold a pointer to a dead entity.
    EXPECT_EQ(debugger.getSelection(), nullptr);
    EXPECT_EQ(debugger.getLabels().size(), 2u);
    // One more frame shows that drawing works after the inspected entity has gone.
    imgui.beginFrame();
    debugger.update();
    imgui.endFrame();
    world.getEntityMgr().destroyEntity(a, true);
    world.getEntityMgr().destroyEntity(c, true);
}

TEST(EntityDebugger, TheWorldsDebugSystemRunsItAndLabelsRestartAtLevelStart) {
    KestoTest::ImGuiTestContext imgui;
    DebugWorld world;
    // The factory and the shown flag are static, so they are set before the system that uses them
    // is created and are reset at the end for later tests.
    DebugEntitySystem::setWindowsFactory(&EntityDebugger::create);
    DebugEntitySystem::setWindowsShown(true);
    world.createDebugEntitySystem();
    world.getScheduler().activateAll(); // the test world's activateAll does nothing
    auto frame = [&] {
        imgui.beginFrame();
        world.update(16.0f);
        imgui.endFrame();
    };
    // A frame is run before the windows are fetched, and their pointer is then checked before use.
    frame();
    // The cast relies on the factory set above, which makes the windows object an EntityDebugger.
    auto* debugger = static_cast<EntityDebugger*>(world.getDebugEntitySystem()->getWindows());
    ASSERT_NE(debugger, nullptr);
    Entity* a = world.createEntity();
    Entity* b = world.createEntity();
    frame();
    ASSERT_EQ(debugger->getLabels().size(), 2u);
    debugger->select(a);
    // Starting a level empties the labels and the selection although a and b still exist in the
    // world.
    world.getScheduler().startLevelAll();
    EXPECT_TRUE(debugger->getLabels().empty());
    EXPECT_EQ(debugger->getSelection(), nullptr);
    Entity* c = world.createEntity();
    frame();
    // Only c, created after the level start, has a label. The two older entities are not listed
    // again, and numbering restarts at 0.
    ASSERT_EQ(debugger->getLabels().size(), 1u);
    EXPECT_EQ(debugger->getLabels()[0].text, "Entity 0") << "the numbers start again";
    DebugEntitySystem::setWindowsShown(false);
    DebugEntitySystem::setWindowsFactory(nullptr);
    // Destroys all three, including a and b, which lost their labels but still belong to the
    // world.
    for (Entity* e : {a, b, c}) world.destroyEntity(e);
}

TEST(EntityDebugger, LibraryWindowsWithoutLibrariesDrawNothing) {
    KestoTest::ImGuiTestContext imgui;
    DebugWorld world;
    EntityDebugger debugger(&world);
    // Opens all the optional windows, so the two library windows are missing for want of a library
    // and not because they are closed.
    debugger.templatesOpen = debugger.layersOpen = debugger.systemsOpen = debugger.filtersOpen = true;
    imgui.beginFrame();
    debugger.update();
    // The lookups come before endFrame, while the frame that update drew into is still open.
    EXPECT_EQ(ImGui::FindWindowByName("GDs library"), nullptr);
    EXPECT_EQ(ImGui::FindWindowByName("LDs library"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("Entity list"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("Systems'methods"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("Filters debug"), nullptr);
    imgui.endFrame();
}

TEST(EntityDebugger, NewNamesThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // Letters, digits, an underscore and a dot inside the name pass. Refused are the empty name,
    // either kind of slash, a leading pair of dots, control characters and a space.
    const Case cases[] = {{"Wall", true}, {"wall_2.v1", true}, {"", false}, {"a/b", false}, {"/Wall", false}, {"a\\b", false}, {"..", false}, {"..Wall", false}, {"Wall\nNext", false}, {"Tab\tName", false}, {"Bell\x07", false}, {"two words", false}};
    for (const Case& c : cases) {
        // Made anew for each name, so text from an earlier refusal can't be mistaken for this
        // one's.
        std::string message;
        EXPECT_EQ(EntityDebugger::isValidNewName(c.name, message), c.accepted) << "\"" << c.name << "\"";
        // The message must be empty exactly when the name is accepted.
        EXPECT_EQ(message.empty(), c.accepted) << "\"" << c.name << "\": a refusal says why";
    }
}

} // namespace
