// The credits, the agreement screen and the multiplayer notice drawn by the real program, headless,
// on a fresh documents folder. The credits are reached the way the options screen asks for them
// (its credits flag), and kept mid-scroll as test-data/menus/credits.png: ink only near the band, a
// line in the band's middle at full ink and a line in a fade margin fainter, under the flat menu
// camera they set. The agreement screen and the notice have no way in from the other screens: they
// are entered from the title, and kept as test-data/menus/eula.png and
// test-data/menus/acceptmulti.png.

#include "engine/core/device/DeviceMgr.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/meta/CreditsLines.h"
#include "game/meta/CreditsMenu.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/Scene3DHost.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kHeight = 1080.0f; // the logical screen's height

// Places on the screen in units from its top left corner, as fractions of the picture.
struct Units {
    float w;
    float fx(float x) const { return x / w; }
    float fy(float y) const { return y / kHeight; }
};

Units unitsOf(const KestoTest::ShotImage& image) { return {kHeight * float(image.width) / float(image.height)}; }

int brightness(const unsigned char* c) { return std::max({int(c[0]), int(c[1]), int(c[2])}); }

// The brightest pixel of the box (fractions).
int brightestIn(const KestoTest::ShotImage& image, float x0, float y0, float x1, float y1) {
    int most = 0;
    const unsigned ya = unsigned(std::max(0.0f, y0) * float(image.height)), yb = unsigned(std::min(1.0f, y1) * float(image.height));
    const unsigned xa = unsigned(std::max(0.0f, x0) * float(image.width)), xb = unsigned(std::min(1.0f, x1) * float(image.width));
    for (unsigned y = ya; y < yb; ++y)
        for (unsigned x = xa; x < xb; ++x) most = std::max(most, brightness(&image.rgba[(size_t(y) * image.width + x) * 4]));
    return most;
}

// Pixels of the box (fractions) brighter than the level.
int countBrighter(const KestoTest::ShotImage& image, float x0, float y0, float x1, float y1, int level) {
    int count = 0;
    for (unsigned y = unsigned(y0 * float(image.height)); y < unsigned(y1 * float(image.height)); ++y)
        for (unsigned x = unsigned(x0 * float(image.width)); x < unsigned(x1 * float(image.width)); ++x)
            if (brightness(&image.rgba[(size_t(y) * image.width + x) * 4]) > level) ++count;
    return count;
}

std::string shotFolder() {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    return std::string(binary ? binary : "/tmp") + "/test-data/menus";
}

// Plays the program headless on a fresh folder; from the title (shown half a second, never
// pressed) the script leads on, and the frame is kept once `ready` says so.
KestoTest::ShotImage play(const char* name, std::function<void(MetaStateMgr&)> lead,
                          std::function<bool(MetaStateMgr&)> ready, std::string* log = nullptr) {
    const std::string root = shotFolder();
    const std::string data = root + "/" + name + "-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/" + name + ".png";
    std::filesystem::remove(shot);

    KestoTest::PlayedRoad road;
    road.shotPath = shot;    // frames are captured ...
    road.shotState = 100000; // ... and kept by the script below
    road.titlePressMs = 1000000;
    road.frameLimit = 3000;
    bool written = false;
    road.extra = [&](MetaStateMgr& meta, uint64_t) {
        if (written) return;
        if (meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN && meta.getTimeInState() >= 500) {
            lead(meta);
            return;
        }
        if (!ready(meta)) return;
        written = Kesto::VKGraphicContext::get()->saveScreenshot(shot.c_str());
        KestoTest::PlayedRoad::pushQuit();
    };
    const KestoTest::PlayedRoad::Result result = road.play(KestoTest::headlessOptions(data));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(written) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    if (log) *log = result.log;
    KestoTest::ShotImage image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    return image;
}

// A drawn line of the credits: where and how opaque, and whether it has text.
struct DrawnLine {
    float y, alpha;
    int32_t style;
    bool text;
};

class LineList : public CreditsLinePainter {
public:
    void paintLine(const CreditsLineStyle&, int32_t style, const char* text, float, float y, float alpha) override {
        lines.push_back({y, alpha, style, text && *text});
    }
    std::vector<DrawnLine> lines;
};

// The credits' lines for that scroll position on a screen of that width.
std::vector<DrawnLine> creditsLinesAt(float scroll, float width) {
    CreditsScroller scroller(CreditsLines::creditsParams(), CreditsLines::creditsStyles(), CreditsLines::kCreditsStyleCount,
                             CreditsLines::creditsLines(), CreditsLines::kCreditsLineCount);
    scroller.reset(kHeight);
    // From the start position the list is moved to the scroll position (2 s past the start delay).
    while (scroller.getScrollPosition() < scroll - 0.01f) scroller.update(1, false);
    LineList list;
    scroller.paint(width, kHeight, list);
    return list.lines;
}

TEST(InformationScreensScreenshot, TheOptionsCreditsFlagShowsTheCreditsScrollingThroughTheirBand) {
    float scroll = 0.0f, width = 0.0f;
    std::vector<DrawnLine> drawn;
    Kesto::Camera3D camera;
    bool cameraSeen = false;
    std::string log;
    const KestoTest::ShotImage image = play(
        "credits",
        [](MetaStateMgr& meta) {
            if (MetaMenu* options = meta.getMenu(MetaStateMgr::kOptionsMenu)) options->m_returnState = MetaStateMgr::TITLE_SCREEN;
            meta.setNextState(MetaStateMgr::OPTIONS);
        },
        [&](MetaStateMgr& meta) {
            // What the options screen's credits button does: the meta state's own rule goes on.
            if (meta.getCurrentState() == MetaStateMgr::OPTIONS && meta.getTimeInState() >= 300) {
                if (MetaMenu* options = meta.getMenu(MetaStateMgr::kOptionsMenu)) options->setFlag(MetaMenu::kCreditsFlag);
                return false;
            }
            if (meta.getCurrentState() != MetaStateMgr::CREDITS || meta.getTimeInState() < 3000) return false;
            auto* credits = dynamic_cast<CreditsMenu*>(meta.getMenu(MetaStateMgr::kCreditsMenu));
            if (!credits) return false;
            Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
            width = float(device->getLogicalWidth());
            scroll = credits->getScroller().getScrollPosition();
            if (Scene3DHost* scene = Scene3DHost::getCurrent()) {
                camera = scene->getMenuCamera();
                cameraSeen = true;
            }
            drawn = creditsLinesAt(scroll, width);
            // Mid-scroll: a line with text at full ink near the middle and one fading at an edge.
            bool middle = false, fading = false;
            for (const DrawnLine& line : drawn) {
                if (!line.text || line.style != 2) continue;
                middle = middle || (line.alpha == 1.0f && std::abs(line.y - kHeight / 2) < 150.0f);
                fading = fading || (line.alpha > 0.25f && line.alpha < 0.6f);
            }
            return middle && fading;
        },
        &log);
    ASSERT_GT(image.width, 0u);
    EXPECT_NE(log.find("\nCREDITS\n"), std::string::npos);
    // The menu camera the credits set: 1.5 units from the origin it looks at, with a proper view
    // (an up along the viewing direction would leave it without one).
    ASSERT_TRUE(cameraSeen);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(camera.view.m[i])) << "view " << i;
    const float* eye = camera.cameraToWorld.m;
    EXPECT_NEAR(std::sqrt(eye[3] * eye[3] + eye[7] * eye[7] + eye[11] * eye[11]), 1.5f, 1e-4f);
    const Units u = unitsOf(image);
    const float top = (kHeight - 850.0f) / 2.0f, bottom = (kHeight + 850.0f) / 2.0f;
    // The column of the lines, clear of the buttons at the bottom corners and of the focus frame
    // around the fast-forward button.
    const float x0 = u.fx(width / 2 - 350.0f), x1 = u.fx(width / 2 + 350.0f);
    const int background = brightestIn(image, u.fx(width / 2 - 600.0f), 0.0f, u.fx(width / 2 - 560.0f), 1.0f);
    EXPECT_LT(background, 120) << "the backdrop is dark";
    // No ink beyond the fade margins.
    EXPECT_EQ(countBrighter(image, x0, 0.0f, x1, u.fy(top - 100.0f), background + 60), 0);
    EXPECT_EQ(countBrighter(image, x0, u.fy(bottom + 100.0f), x1, 1.0f, background + 60), 0);
    // The name lines (style 2): full ink in the middle, fainter in a fade margin.
    int checkedMiddle = 0, checkedFading = 0;
    for (const DrawnLine& line : drawn) {
        if (!line.text || line.style != 2) continue;
        const int ink = brightestIn(image, x0, u.fy(line.y - 8.0f), x1, u.fy(line.y + 8.0f));
        if (line.alpha == 1.0f && std::abs(line.y - kHeight / 2) < 150.0f) {
            EXPECT_GT(ink, 230) << "a line at y " << line.y << " in the middle";
            ++checkedMiddle;
        } else if (line.alpha > 0.25f && line.alpha < 0.6f) {
            const int expected = background + int(line.alpha * float(255 - background));
            EXPECT_GT(ink, background + 15) << "a fading line at y " << line.y << " still shows";
            EXPECT_LT(ink, expected + 40) << "a fading line at y " << line.y << " (alpha " << line.alpha << ")";
            ++checkedFading;
        }
    }
    EXPECT_GT(checkedMiddle, 0);
    EXPECT_GT(checkedFading, 0);
}

TEST(InformationScreensScreenshot, TheAgreementScrollsItsThreeLinesWithItsBackButton) {
    std::string log;
    const KestoTest::ShotImage image = play(
        "eula",
        [](MetaStateMgr& meta) {
            if (MetaMenu* eula = meta.getMenu(MetaStateMgr::kEulaMenu)) eula->m_returnState = MetaStateMgr::TITLE_SCREEN;
            // Outside an online session: the meta state keeps the screen while no session is lost.
            UserData::get().m_online.online = 0;
            meta.setNextState(MetaStateMgr::EULA);
        },
        [](MetaStateMgr& meta) { return meta.getCurrentState() == MetaStateMgr::EULA && meta.getTimeInState() >= 6000; },
        &log);
    ASSERT_GT(image.width, 0u);
    EXPECT_NE(log.find("\nEULA\n"), std::string::npos);
    EXPECT_EQ(log.find("\nGENERIC ERROR\n"), std::string::npos);
    const Units u = unitsOf(image);
    const float top = (kHeight - 650.0f) / 2.0f, bottom = (kHeight + 650.0f) / 2.0f;
    const float x0 = 0.3f, x1 = 0.7f;
    // After 6 s the text has moved 150 units: its three lines stand in the band.
    EXPECT_GT(countBrighter(image, x0, u.fy(top), x1, u.fy(bottom), 200), 300);
    EXPECT_EQ(countBrighter(image, x0, 0.0f, x1, u.fy(top - 100.0f), 200), 0);
    EXPECT_EQ(countBrighter(image, x0, u.fy(bottom + 100.0f), x1, 0.85f, 200), 0);
    // The back button (red) at the bottom left; nothing where the credits have fast-forward.
    const float buttonY = kHeight / 2 + 0.42f * kHeight;
    KestoTest::expectPixels(image,
                            {
                                {"back button", u.fx(0.1f * u.w), u.fy(buttonY), 230, 40, 40},
                                {"no fast-forward button", u.fx(0.9f * u.w), u.fy(buttonY), 21, 62, 74},
                            },
                            30);
}

TEST(InformationScreensScreenshot, TheNoticeShowsItsTwoButtonsTitleAndDescription) {
    std::string log;
    const KestoTest::ShotImage image = play(
        "acceptmulti", [](MetaStateMgr& meta) { meta.setNextState(MetaStateMgr::ACCEPT_MULTI); },
        [](MetaStateMgr& meta) { return meta.getCurrentState() == MetaStateMgr::ACCEPT_MULTI && meta.getTimeInState() >= 1500; },
        &log);
    ASSERT_GT(image.width, 0u);
    EXPECT_NE(log.find("\nACCEPT MULTI\n"), std::string::npos);
    const Units u = unitsOf(image);
    const float w = u.w, buttonY = kHeight / 2 + 0.28f * kHeight;
    // Accept (green) left of the middle, refuse (red) right of it, 288 x 120 units each, sampled
    // near their left ends, clear of their texts.
    KestoTest::expectPixels(image,
                            {
                                {"accept button", u.fx(w / 2 - 0.15f * w - 130.0f), u.fy(buttonY), 40, 200, 60},
                                {"refuse button", u.fx(w / 2 + 0.15f * w - 130.0f), u.fy(buttonY), 230, 40, 40},
                            },
                            30);
    // The title and the description have their ink above the buttons.
    const float titleY = kHeight / 2 - 0.38f * kHeight, descY = kHeight / 2 - 0.2f * kHeight;
    EXPECT_GT(countBrighter(image, 0.0f, u.fy(titleY - 60.0f), 1.0f, u.fy(titleY + 60.0f), 200), 200);
    EXPECT_GT(countBrighter(image, 0.0f, u.fy(descY), 1.0f, u.fy(descY + 200.0f), 200), 200);
}

} // namespace
