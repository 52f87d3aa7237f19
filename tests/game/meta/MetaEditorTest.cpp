// The editor the meta state keeps: the installed factory's, else a default that opens nothing and
// still moves the load progress to its end.

#include "game/meta/MetaEditor.h"

#include "engine/ecs/World.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/root/GameEngine.h"

#include <gtest/gtest.h>

namespace {

// Finishes the whole load in one call and remembers it in a flag, so the factory test can tell it
// from the default editor by type, by openLevel's result and by the progress value.
class OneLevelEditor : public MetaEditor {
public:
    static std::unique_ptr<MetaEditor> make() { return std::make_unique<OneLevelEditor>(); }
    bool openLevel(const std::string&, std::atomic<uint32_t>* progress, float weight) override {
        finishProgress(progress, 0, weight);
        open = true;
        return true;
    }
    bool hasOpenLevels() const override { return open; }
    bool open = false;
};

// Progress counts in thousandths: a weight of 0.66 from 200 adds 660 and ends at 860. A weight of
// zero or less adds nothing, and a sum past the 32-bit range stops at 4294967295, where plain
// wrapping from 4294967000 would give 704.
struct DefaultCase {
    const char* name;
    uint32_t start;
    float weight;
    uint32_t end;
};

class DefaultEditor : public testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultEditor, OpensNothingAndEndsTheProgress) {
    // The factory is shared by the whole process, so it is cleared here rather than relying on the
    // test that ran before.
    MetaEditor::setFactory(nullptr);
    std::unique_ptr<MetaEditor> editor = MetaEditor::create();
    editor->init(nullptr);
    std::atomic<uint32_t> progress{GetParam().start};
    EXPECT_FALSE(editor->openLevel("Levels/GameModes/Battle_Royal/2p/A.lvl", &progress, GetParam().weight));
    EXPECT_EQ(progress.load(), GetParam().end);
    EXPECT_FALSE(editor->openLevel("Levels/A.lvl", nullptr, 1.0f));
    EXPECT_FALSE(editor->hasOpenLevels());
    EXPECT_EQ(editor->getCurrentEditorLevel(), nullptr);
    // Nothing is open, so these calls have no result to compare; they only have to return.
    editor->closeCurrentLevel();
    editor->closeAllLevels();
    editor->update();
}

INSTANTIATE_TEST_SUITE_P(Progress, DefaultEditor,
                         testing::Values(DefaultCase{"Whole", 0, 1.0f, 1000}, DefaultCase{"Share", 200, 0.66f, 860},
                                         DefaultCase{"NoWeight", 70, 0.0f, 70}, DefaultCase{"NegativeWeight", 70, -1.0f, 70},
                                         DefaultCase{"NearTheTop", 4294967000u, 1.0f, 4294967295u}),
                         [](const testing::TestParamInfo<DefaultCase>& info) { return info.param.name; });

TEST(MetaEditorFactory, TheInstalledFactoryMakesTheEditor) {
    MetaEditor::setFactory(&OneLevelEditor::make);
    std::unique_ptr<MetaEditor> editor = MetaEditor::create();
    // Cleared before the first ASSERT, which could leave the test early and hand the factory on to
    // later tests. The editor already made is unaffected.
    MetaEditor::setFactory(nullptr);
    ASSERT_NE(dynamic_cast<OneLevelEditor*>(editor.get()), nullptr);
    std::atomic<uint32_t> progress{0};
    EXPECT_TRUE(editor->openLevel("Levels/A.lvl", &progress, 0.5f));
    EXPECT_EQ(progress.load(), 500u);
    EXPECT_TRUE(editor->hasOpenLevels());
    EXPECT_EQ(dynamic_cast<OneLevelEditor*>(MetaEditor::create().get()), nullptr);
}

// Notes the world it is given and that it went.
class NotingEditor : public MetaEditor {
public:
    static std::unique_ptr<MetaEditor> make() { return std::make_unique<NotingEditor>(); }
    ~NotingEditor() override { ++s_deleted; }
    void init(Kesto::World* world) override { s_world = world; }
    // Static, since the instance is made inside the meta state and its deletion is read after it
    // is gone.
    static inline Kesto::World* s_world = nullptr;
    static inline int s_deleted = 0;
};

TEST(MetaStateEditor, IsMadeWithTheMetaStateOverTheGameWorldAndGoesWithIt) {
    MetaEditor::setFactory(&NotingEditor::make);
    {
        MetaStateMgr meta;
        // The meta state has made its editor by now, so clearing the factory does not change which
        // one it keeps.
        MetaEditor::setFactory(nullptr);
        EXPECT_NE(dynamic_cast<NotingEditor*>(&meta.getEditor()), nullptr);
        EXPECT_EQ(NotingEditor::s_world, &meta.getGameViewMgr().getEngine().getEntityWorld());
        EXPECT_EQ(NotingEditor::s_deleted, 0);
    }
    EXPECT_EQ(NotingEditor::s_deleted, 1);
}

} // namespace
