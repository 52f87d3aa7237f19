// The battle HUD in frames, headless, three ways:
// - alone: the program runs from its own resource tree with a state that starts the HUD on the
//   shipped layout "BATTLE_UI_set" for four players over a cleared frame; the picture holds the four
//   cartridges' colours where the layout puts them and the round label's ink in its box
//   (test-data/hud/battle.png);
// - over a bot battle: a shipped battle level played by four bots and painted through the game
//   engine, loaded as the game's view manager loads it (test-data/hud/battle_frame.png);
// - in the program: the played road through the first lesson into a quick-play battle, its frames
//   taken through the countdown and the play (test-data/hud/road_<n>.png).
// Every frame of a battle is checked alike: the HUD draws its images (no solid pure-white block,
// the look of a part drawn without its picture), every text shown is a text and not a text key
// (the cartridges name the players by their colours' texts), and the maze, as the scene camera
// projects it, lies in the picture clear of the HUD's cartridges, round label and pause button.
// The played battle logs no missing content.

#include "support/GameEngineOf.h"
#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/hud/Battle321Drawable.h"
#include "game/hud/GameUI.h"
#include "game/hud/GameUIBattle.h"
#include "game/hud/PlayerCartridge.h"
#include "game/presentation/Display3DSystem.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/root/GameWorld.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyTextLabel.h"
#include "game/root/GameEngine.h"
#include "game/world/LevelLayout.h"

#include "support/BattleShellState.h"
#include "support/PlayedRoad.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// ---- What a frame is checked for ------------------------------------------------------------------

// A rectangle in fractions of the picture (x right, y down).
struct Area {
    std::string what;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool overlaps(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string describe(const Area& a) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%.3f, %.3f)-(%.3f, %.3f)", a.what.c_str(), a.x0, a.y0, a.x1, a.y1);
    return text;
}

// What a frame showed besides its picture.
struct FrameFacts {
    std::string name;
    // The texts of the live text views that were shown (loaded, visible and running).
    std::vector<std::string> texts;
    // The players' colour names in the current language, as the text manager gives them.
    std::vector<std::string> colourNames;
    // The maze's box (its floor up to its wall tops) as the scene camera projects it.
    Area maze;
    // The HUD's elements that cover the screen's top and bottom, as its layout places them.
    std::vector<Area> hud;
};

// The texts shown by the live text views.
std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    if (TextViewRegistry* registry = TextViewRegistry::getInstance()) {
        for (TextView* view : registry->getViews())
            if (view->isLoaded() && view->isVisible() && !view->isStopped() && view->getText()) texts.push_back(view->getText());
    }
    return texts;
}

// The box of a level of width x height cells, up to its wall tops, through the camera.
Area projectMaze(const Camera3D& camera, float width, float height) {
    Area box{"the maze", 2.0f, 2.0f, -2.0f, -2.0f};
    for (float x : {0.0f, width})
        for (float y : {0.0f, height})
            for (float z : {0.0f, Display3DSystem::kMazeTop}) {
                const KestoTest::ScreenPoint p = KestoTest::project(camera, x, y, z);
                box.x0 = std::min(box.x0, p.fx), box.x1 = std::max(box.x1, p.fx);
                box.y0 = std::min(box.y0, p.fy), box.y1 = std::max(box.y1, p.fy);
            }
    return box;
}

// The cartridges, the round label and the pause button where the shipped layout places them on
// the current logical screen (four players: no cartridge is shifted).
std::vector<Area> hudAreas() {
    std::vector<Area> areas;
    const uint32_t layoutHash = djb2Hash("BATTLE_UI_set");
    auto* layout = dynamic_cast<ImagesAssembly*>(getDrawableByHash(layoutHash));
    const Vector2 screen = DeviceMgr::getSingleton() ? DeviceMgr::getSingleton()->getLogicalSize() : Vector2();
    if (layout && screen.x > 0.0f && screen.y > 0.0f) {
        for (int32_t i = 0; i < layout->getElementCount(); ++i) {
            const ImagesAssembly::AssemblyElement& element = *layout->getElement(i);
            const std::string& name = element.name;
            if (name != "round_text" && name != "BT pause" && name.rfind("Player", 0) != 0) continue;
            Drawable* drawable = element.getDrawable();
            if (!drawable) continue;
            const AARectangle b = drawable->getBounds();
            const float x = element.resolveX(), y = element.resolveY();
            areas.push_back({name, (b.minX + x) / screen.x, (b.minY + y) / screen.y, (b.maxX + x) / screen.x, (b.maxY + y) / screen.y});
        }
    }
    if (layout) releaseDrawableByHash(layoutHash);
    return areas;
}

FrameFacts factsOf(const std::string& name, GameEngine& engine) {
    FrameFacts facts;
    facts.name = name;
    facts.texts = shownTexts();
    if (TextMgr* texts = TextMgr::getSingleton())
        for (const char* key : {"STR_GULPERPLAYER_YELLOW", "STR_GULPERPLAYER_GREEN", "STR_GULPERPLAYER_PINK", "STR_GULPERPLAYER_BLUE"})
            facts.colourNames.push_back(texts->getStringValue(key));
    const Camera3D* camera = engine.getWorld().m_display3DSystem->getSceneCamera();
    const LevelLayout* level = engine.getLevel();
    if (camera && level) facts.maze = projectMaze(*camera, float(level->getWidth()), float(level->getHeight()));
    facts.hud = hudAreas();
    return facts;
}

// Solid pure-white axis-aligned blocks: 4-connected regions of pure white that fill at least 90%
// of their bounding box and count at least minPixels pixels. Text ink and the small white parts of
// the pictures stay below that.
std::vector<std::string> whiteBlocks(const KestoTest::ShotImage& image, size_t minPixels = 400) {
    std::vector<std::string> found;
    const size_t w = image.width, h = image.height;
    auto white = [&](size_t i) { return image.rgba[i * 4] == 255 && image.rgba[i * 4 + 1] == 255 && image.rgba[i * 4 + 2] == 255; };
    std::vector<uint8_t> seen(w * h, 0);
    std::vector<size_t> stack;
    for (size_t start = 0; start < w * h; ++start) {
        if (seen[start] || !white(start)) continue;
        size_t count = 0, x0 = w, y0 = h, x1 = 0, y1 = 0;
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            ++count;
            const size_t x = i % w, y = i / w;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            const size_t next[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i};
            for (size_t n : next)
                if (!seen[n] && white(n)) seen[n] = 1, stack.push_back(n);
        }
        const size_t box = (x1 - x0 + 1) * (y1 - y0 + 1);
        if (count >= minPixels && count * 10 >= box * 9) {
            char text[128];
            std::snprintf(text, sizeof text, "%zu white pixels in (%zu, %zu)-(%zu, %zu)", count, x0, y0, x1, y1);
            found.push_back(text);
        }
    }
    return found;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void checkFrame(const KestoTest::ShotImage& image, const FrameFacts& facts) {
    SCOPED_TRACE(facts.name);
    ASSERT_GT(image.width, 0u);
    for (const std::string& block : whiteBlocks(image)) ADD_FAILURE() << "a HUD part drawn without its picture: " << block;
    for (const std::string& text : facts.texts) EXPECT_NE(text.rfind("STR_", 0), 0u) << "a text key is shown: " << text;
    // The cartridges name the four players by their colours' texts.
    ASSERT_EQ(facts.colourNames.size(), 4u);
    for (const std::string& name : facts.colourNames) EXPECT_TRUE(contains(facts.texts, name)) << name;
    // The whole maze is in the picture, clear of the HUD along the top and the bottom.
    EXPECT_GE(facts.maze.x0, 0.0f) << describe(facts.maze);
    EXPECT_LE(facts.maze.x1, 1.0f) << describe(facts.maze);
    EXPECT_GE(facts.maze.y0, 0.0f) << describe(facts.maze);
    EXPECT_LE(facts.maze.y1, 1.0f) << describe(facts.maze);
    ASSERT_EQ(facts.hud.size(), 6u) << "four cartridges, the round label and the pause button";
    for (const Area& part : facts.hud) EXPECT_FALSE(part.overlaps(facts.maze)) << describe(part) << " covers " << describe(facts.maze);
}

// ---- The HUD alone ----------------------------------------------------------------------------------

struct Seen {
    bool built = false;
    int cartridges = 0;
    float pixelsPerUnit = 1.0f;
    float logicalWidth = 1920.0f;
    std::string round;
    std::vector<std::string> texts;
};
Seen g_seen;

class HudState : public GameState {
public:
    ~HudState() override {
        if (!m_hud) return;
        m_hud->stopNow();
        m_hud->unload();
    }

    int32_t update(int64_t) override {
        if (!m_hud) build();
        if (!m_hud) return -1;
        m_hud->execute(16);
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_hud) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_hud->paint(batcher);
        batcher->endPaint();
        const TextView* text = m_hud->getRoundLabel() ? m_hud->getRoundLabel()->getTextView() : nullptr;
        g_seen.round = text && text->getText() ? text->getText() : "";
        g_seen.texts = shownTexts();
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        g_seen.logicalWidth = float(device->getLogicalWidth());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        PlayerSlots& slots = PlayerSlots::get();
        for (int32_t s = 0; s < PlayerSlots::kSlotCount; ++s) {
            slots[s].connectionState = PlayerSlot::kConnected;
            slots[s].kind = PlayerSlot::kLocalHuman;
            slots[s].name = "Player " + std::to_string(s + 1);
        }
        slots.roundCounter = 2;
        m_hud = std::make_unique<GameUIBattle>();
        ASSERT_NE(m_hud->getShownElement(), nullptr) << "the repository holds \"BATTLE_UI_set\"";
        m_hud->load();
        m_hud->start();
        for (int32_t i = 0; i < GameUIBattle::kCartridgeCount; ++i)
            if (m_hud->getCartridge(i) && m_hud->getCartridge(i)->getSlot() == i) ++g_seen.cartridges;
        g_seen.built = true;
    }

    std::unique_ptr<GameUIBattle> m_hud;
};

class HudApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new HudState() : GAMEApplication::createState(kind); }
};

// Bright pixels: the label's ink; the label's panel and the clear colour are dark.
bool isBright(const unsigned char* p) { return p[0] > 110 && p[1] > 110 && p[2] > 110; }

// ---- The HUD over a bot battle ------------------------------------------------------------------------

// Long enough for the countdown to show its first digit over the maze.
constexpr int kBattleFrames = 130;

struct BattleSeen {
    bool started = false;
    std::string error;
    FrameFacts facts;
    int32_t countdownState = -1;
    std::vector<std::string> names;
};
BattleSeen g_battle;

class HudBattleState : public GulperTest::BattleShellState {
public:
    HudBattleState() : BattleShellState(3, g_battle.started, g_battle.error) {}

private:
    // The level camera as the level load framed it, level "A" (21 x 21 cells).
    bool keepsLevelCamera() const override { return true; }
    int32_t levelIndex() const override { return 1; }
    // In English.
    void beforeLoad() override {
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
    }
    void record(GameEngine& engine) override {
        auto running = engine.run();
        g_battle.facts = factsOf("a bot battle", engine);
        if (GameUI* ui = engine.getGameUI()) g_battle.countdownState = ui->getCountdown()->getState();
        g_battle.names.clear();
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) g_battle.names.push_back(PlayerSlots::get()[slot].name);
    }
};

using HudBattleApplication = GulperTest::BattleShellApplication<HudBattleState>;

// ---- The HUD in the program -----------------------------------------------------------------------------

// The lines a run logs for content it asked for and did not find.
std::vector<std::string> missingContentLines(const std::string& log) {
    static const char* const kMarks[] = {"no drawable is named", "names no drawable", "is no sub-image", "could not be read",
                                         "could not be loaded", "could not read", "could not create", "is missing"};
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos) {
                lines.push_back(line);
                break;
            }
    return lines;
}

} // namespace

TEST(BattleHudScreenshot, TheFourCartridgeColoursAtTheirPlacesAndTheRoundLabelsInk) {
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "hud", "battle.png", "30", services, []() -> GAMEApplication* { return new HudApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_seen.cartridges, 4);
    EXPECT_EQ(g_seen.round, "Round 2");
    for (const char* name : {"Player 1", "Player 2", "Player 3", "Player 4", "Round 2"}) EXPECT_TRUE(contains(g_seen.texts, name)) << name;
    for (const std::string& block : whiteBlocks(image)) ADD_FAILURE() << "a HUD part drawn without its picture: " << block;

    // The cartridges (360 x 120 units) are centred 80 units above the bottom, 615 and 175 units left
    // and 265 and 705 units right of the middle; each is sampled 150 units right of and 30 units
    // below its centre, clear of its icon, name and gauges.
    const float w = g_seen.logicalWidth, h = 1080.0f;
    auto at = [w](float dx) { return (w * 0.5f + dx + 150.0f) / w; };
    const float y = (h - 80.0f + 30.0f) / h;
    KestoTest::expectPixels(image,
                            {
                                {"cartridge 1, red", at(-615.0f), y, 220, 50, 50},
                                {"cartridge 2, green", at(-175.0f), y, 50, 190, 70},
                                {"cartridge 3, blue", at(265.0f), y, 50, 90, 220},
                                {"cartridge 4, yellow", at(705.0f), y, 235, 200, 40},
                                {"clear above the cartridges", 0.5f, 0.5f, 0, 0, 0},
                            },
                            10);

    // The round label's box: 450 x 60 units, 60 units below the top, in the middle.
    const float ppu = g_seen.pixelsPerUnit;
    const long x0 = long(std::floor((w * 0.5f - 225.0f) * ppu)), x1 = long(std::ceil((w * 0.5f + 225.0f) * ppu));
    const long y0 = long(std::floor(30.0f * ppu)), y1 = long(std::ceil(90.0f * ppu));
    size_t ink = 0;
    for (long py = y0; py < y1 && py < long(image.height); ++py)
        for (long px = x0; px < x1 && px < long(image.width); ++px)
            if (isBright(&image.rgba[(size_t(py) * image.width + size_t(px)) * 4])) ++ink;
    std::printf("round label ink: %zu pixels\n", ink);
    EXPECT_GT(ink, 100u) << "\"Round 2\" is written in its box";
}

// Four bots on a shipped level, the HUD drawn by the engine over the maze while the countdown shows
// its first digit: the HUD's pictures (no white block in their place), the players' colour names
// from the English texts, and the maze framed between the round label and the cartridges.
TEST(BattleHudScreenshot, OverABotBattleTheHudDrawsItsPicturesAndNamesAndLeavesTheMazeClear) {
    g_battle = BattleSeen{};
    GameStartupServices services;
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "hud", "battle_frame.png", std::to_string(kBattleFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new HudBattleApplication(); });
    ASSERT_TRUE(g_battle.started) << g_battle.error;
    EXPECT_GE(g_battle.countdownState, 1) << "a digit of the countdown is shown";
    EXPECT_LE(g_battle.countdownState, 5) << "a digit of the countdown is shown";
    EXPECT_EQ(g_battle.names, (std::vector<std::string>{"Yellow", "Green", "Pink", "Blue"}));
    for (const char* name : {"Yellow", "Green", "Pink", "Blue", "Round 1"}) EXPECT_TRUE(contains(g_battle.facts.texts, name)) << name;
    checkFrame(image, g_battle.facts);
}

// The program played into a quick-play battle (the lesson left through its pause menu), frames
// taken at each step of the countdown, every 2 s of play and when the hurry-up banner comes up,
// until the battle is over: each frame checked as above, and nothing the battle asked for missing.
TEST(BattleHudScreenshot, InTheProgramsBattleEveryFrameShowsTheHudsPicturesAndTextsClearOfTheMaze) {
    const std::string root = KestoTest::binaryRoot() + "/test-data/hud";
    const std::string data = root + "/road-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    ASSERT_EQ(parseCommandLine(2, argv, options, error), CommandLineResult::Run) << error;
    options.data = data;

    struct Shot {
        std::string path;
        FrameFacts facts;
    };
    std::vector<Shot> shots;
    int32_t lastCountdown = -1;
    int64_t nextPlayShot = 0;
    bool hurryUpSeen = false;
    KestoTest::PlayedRoad road;
    road.loseFocusInBattle = false;
    road.frameLimit = 15000;
    // Frames are kept for the screenshots.
    road.shotPath = root + "/road_last.png";
    road.shotAtMs = 1000000;
    road.extra = [&](MetaStateMgr& meta, uint64_t) {
        if (meta.getCurrentState() != MetaStateMgr::PLAYING_SOLO || UserData::get().gameKind == UserData::kKindTutorial) return;
        GameEngine& engine = KestoTest::gameEngineOf(meta.getGameViewMgr());
        GameUI* ui = engine.getGameUI();
        if (!ui || engine.isGameOver()) return;
        std::string why;
        const int32_t countdown = ui->getCountdown()->getState();
        if (countdown != lastCountdown && countdown >= 1 && countdown <= 5) why = "countdown state " + std::to_string(countdown);
        lastCountdown = countdown;
        if (engine.isGameStarted() && engine.getPlayTime() >= nextPlayShot) {
            why = "play at " + std::to_string(engine.getPlayTime()) + " ms";
            nextPlayShot = engine.getPlayTime() + 2000;
        }
        GameElement* hurryUp = ui->getHurryUpView();
        if (hurryUp && !hurryUp->isStopped() && !hurryUpSeen) {
            hurryUpSeen = true;
            why = "the hurry-up banner";
        }
        if (why.empty() || (engine.getUIState() & 1u) != 0) return;
        Shot shot{root + "/road_" + std::to_string(shots.size()) + ".png", factsOf(why, engine)};
        std::filesystem::remove(shot.path);
        if (VKGraphicContext::get()->saveScreenshot(shot.path.c_str())) shots.push_back(shot);
    };
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.ends.size(), 1u) << "the battle was played to its end";

    int countdownShots = 0;
    for (const Shot& shot : shots) {
        countdownShots += shot.facts.name.rfind("countdown", 0) == 0;
        KestoTest::ShotImage image;
        ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot.path), 0u) << shot.path;
        SCOPED_TRACE(shot.path);
        checkFrame(image, shot.facts);
    }
    EXPECT_GE(countdownShots, 3) << "the countdown's digits were pictured";
    EXPECT_GE(shots.size(), size_t(countdownShots) + 5) << "the play was pictured";
    std::printf("%zu frames pictured, the hurry-up banner %s\n", shots.size(), hurryUpSeen ? "among them" : "not shown");

    std::string missing;
    for (const std::string& line : missingContentLines(result.log)) missing += line + "\n";
    EXPECT_EQ(missing, "") << "content the battle asked for is missing";
}
