// The game's own HUD drawables: the icon bundle holds a look for every icon state, the countdown's
// states move on by themselves at about a second each to the game state, the new-game state leads
// into the first digit, the HUD and cartridge layouts name the elements the HUD binds, each over a
// picture of the HUD atlas, and the hurry-up banner shows for a while and then is done.

#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/SubImage.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

class HudContent : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        m_repository.reset();
        FileMgr::setRoot(m_savedRoot.c_str());
    }
    template <class T>
    T* find(const char* name) {
        const int32_t index = m_repository->findIndex(djb2Hash(name));
        return index < 0 ? nullptr : dynamic_cast<T*>(m_repository->getDrawable(index));
    }
    // The names of the assembly's elements.
    static std::vector<std::string> names(const ImagesAssembly& assembly) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < assembly.getElementCount(); ++i) out.push_back(assembly.getElement(i)->name);
        return out;
    }
    static bool has(const std::vector<std::string>& list, const char* name) {
        for (const std::string& s : list)
            if (s == name) return true;
        return false;
    }

    IPFileMgr files;
    std::string m_savedRoot;
    std::unique_ptr<DrawableRepository> m_repository;
};

TEST_F(HudContent, TheIconBundleHasALookForEveryIconState) {
    DrawableBundle* icons = find<DrawableBundle>("BattleGulperIcon_bun");
    ASSERT_NE(icons, nullptr);
    ASSERT_GE(icons->getElementCount(), 67);
    for (int32_t i = 0; i < icons->getElementCount(); ++i)
        EXPECT_NE(dynamic_cast<SubImage*>(icons->getElementDrawable(i)), nullptr) << "state " << i;
}

TEST_F(HudContent, TheCountdownRunsThroughItsStatesByItself) {
    ImagesAssembly* countdown = find<ImagesAssembly>("Countdown_battle_set");
    ASSERT_NE(countdown, nullptr);
    ASSERT_EQ(countdown->getStateCount(), 8);
    for (int32_t state = 1; state <= 5; ++state) {
        const ImagesAssembly::State* s = countdown->getStateAt(state);
        EXPECT_GE(s->durationMax, 800) << state;
        EXPECT_LE(s->durationMax, 1200) << state;
        EXPECT_EQ(s->nextState, state + 1);
    }
    EXPECT_LT(countdown->getStateAt(6)->durationMax, 1) << "the game state stays";
    EXPECT_LT(countdown->getStateAt(0)->durationMax, 1) << "the waiting state stays";
    EXPECT_GE(countdown->getStateAt(7)->durationMax, 1);
    EXPECT_EQ(countdown->getStateAt(7)->nextState, 1);
}

TEST_F(HudContent, TheLayoutsNameTheElementsTheHudBinds) {
    ImagesAssembly* hud = find<ImagesAssembly>("BATTLE_UI_set");
    ASSERT_NE(hud, nullptr);
    for (const char* name : {"BT pause", "snow", "round_text", "Player1", "Player2", "Player3", "Player4"})
        EXPECT_TRUE(has(names(*hud), name)) << name;
    for (int i = 1; i <= 4; ++i) {
        ImagesAssembly* cartridge = find<ImagesAssembly>(("BATTLE_UI_Player" + std::to_string(i) + "_set").c_str());
        ASSERT_NE(cartridge, nullptr) << i;
        for (const char* name : {"PlayerName_Label", "Gulper_Icon", "Energized_Gauge", "Powerdown_Gauge", "Gulpgum_Gauge"})
            EXPECT_TRUE(has(names(*cartridge), name)) << name << " of cartridge " << i;
    }
    for (const char* gauge : {"BATTLE_UI_EnergizedGauge", "BATTLE_UI_PowerdownGauge", "BATTLE_UI_GulpgumGauge"}) {
        SubImage* fill = find<SubImage>(gauge);
        ASSERT_NE(fill, nullptr) << gauge;
        EXPECT_NE(fill->getImageName().find("battle"), std::string::npos) << fill->getImageName() << ": cut from the HUD atlas";
    }
}

// The banner the glitch brings up: a picture of the HUD atlas shown in the assembly's first state,
// which moves on by itself after two to three seconds to the finished state (a view of it then
// stops by itself) where nothing is shown.
TEST_F(HudContent, TheHurryUpBannerShowsForAWhileThenIsDone) {
    ImagesAssembly* banner = find<ImagesAssembly>("hurryup_set");
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(banner->getStateCount(), 2);
    EXPECT_EQ(banner->getStartState(), 0);
    EXPECT_EQ(banner->getFinishedState(), 1);
    EXPECT_GE(banner->getStateAt(0)->durationMax, 2000);
    EXPECT_LE(banner->getStateAt(0)->durationMax, 3000);
    EXPECT_EQ(banner->getStateAt(0)->nextState, 1);
    ASSERT_EQ(banner->getElementCount(), 1);
    const ImagesAssembly::AssemblyElement& element = *banner->getElement(0);
    EXPECT_EQ(element.stateMin, 0);
    EXPECT_EQ(element.stateMax, 0);
    const SubImage* picture = dynamic_cast<SubImage*>(element.getDrawable());
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->getImageName().find("battle"), std::string::npos) << picture->getImageName() << ": cut from the HUD atlas";
}

} // namespace
