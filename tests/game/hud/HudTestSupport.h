#pragma once
// What the battle HUD tests share: a drawable repository written for the test, shaped like the
// game's HUD content (four cartridge layouts each with its own background picture, the icon bundle
// of 67 states, three gauge layouts cut from one fill picture, the HUD layout and a countdown whose
// states move on every 100 ms), the sound manager over a bank that notes the effects played,
// haptics that count the medium and heavy impacts, texts that read "?<key>", and a graphic that
// notes every quad with where the current matrix puts its corner.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/HapticMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/menus/MenuFrameSupport.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace HudTest {

using namespace Kesto;

// The gauge fill picture: 64 x 8 texels at (10, 20), anchored at (4, 4), drawn twice as wide and
// three times as high.
inline constexpr float kFillLeft = 10.0f, kFillTop = 20.0f, kFillWidth = 64.0f, kFillHeight = 8.0f;
inline constexpr float kFillAnchorX = 4.0f, kFillAnchorY = 4.0f, kFillScaleX = 2.0f, kFillScaleY = 3.0f;
// Cartridge i's background is the texel column 100 * (i + 1) of the test atlas; the cartridges sit
// at x = 1000 * (i + 1) in the HUD layout.
inline float cartridgeBackgroundU(int i) { return 100.0f * float(i + 1); }
inline float cartridgeX(int i) { return 1000.0f * float(i + 1); }
// The countdown's states last this long in the test layout.
inline constexpr int64_t kCountdownStepMs = 100;

inline std::string boxedRef(const char* ref, const char* name, const std::string& placement, int x1, int y1, int x2, int y2) {
    return std::string("<ELEMENT ref=\"") + ref + "\" name=\"" + name + "\" " + placement +
           " manualBoundingBox=\"true\" manualBBRelativePosition=\"true\" boundingBoxX1=\"" + std::to_string(x1) +
           "\" boundingBoxY1=\"" + std::to_string(y1) + "\" boundingBoxX2=\"" + std::to_string(x2) +
           "\" boundingBoxY2=\"" + std::to_string(y2) + "\"/>";
}

// The pieces of the test repository; a test may leave some out.
struct RepositoryParts {
    bool cartridges = true;
    bool gauges = true;
    bool labels = true;
    // The carried-dot gauge's element as the cartridge's layouts name it.
    std::string dotsElement = "Gulpgum_Gauge";
    int iconStates = 67;
};

inline std::string repositoryText(const RepositoryParts& parts = RepositoryParts()) {
    std::string s = R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
        <ELEMENT name="fill" __type__="Kesto::SubImage" clipX="10" clipY="20" clipWidth="64" clipHeight="8" anchorX="4" anchorY="4" scaleX="2" scaleY="3"/>
        <ELEMENT name="nothing" __type__="Kesto::ImagesAssembly"/>)";
    s += R"(<ELEMENT name="BattleGulperIcon_bun" __type__="Kesto::DrawableBundle"><elements>)";
    for (int i = 0; i < parts.iconStates; ++i) s += "<ELEMENT ref=\"face\" name=\"icon" + std::to_string(i) + "\"/>";
    s += "</elements></ELEMENT>";
    s += R"(<ELEMENT name="EGauge_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="fill" name="Energized_Gauge"/></elements></ELEMENT>
        <ELEMENT name="PGauge_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="fill" name="Powerdown_Gauge"/></elements></ELEMENT>
        <ELEMENT name="DGauge_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="fill" name=")" +
         parts.dotsElement + R"("/></elements></ELEMENT>)";
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        s += "<ELEMENT name=\"bg" + n + "\" __type__=\"Kesto::SubImage\" clipX=\"" + std::to_string(int(cartridgeBackgroundU(i))) +
             "\" clipWidth=\"20\" clipHeight=\"10\"/>";
        s += "<ELEMENT name=\"Cart" + n + "_set\" __type__=\"Kesto::ImagesAssembly\"><elements><ELEMENT ref=\"bg" + n + "\" name=\"bg\"/>";
        if (parts.labels) s += boxedRef("nothing", "PlayerName_Label", "", -100, -20, 100, 20);
        s += R"(<ELEMENT ref="face" name="Gulper_Icon"/>)";
        if (parts.gauges) {
            s += R"(<ELEMENT ref="EGauge_set" name="Energized_Gauge"/><ELEMENT ref="PGauge_set" name="Powerdown_Gauge"/>)";
            s += R"(<ELEMENT ref="DGauge_set" name="Gulpgum_Gauge"/>)";
        }
        s += "</elements></ELEMENT>";
    }
    s += R"(<ELEMENT name="BATTLE_UI_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face" name="snow"/>)";
    if (parts.cartridges)
        for (int i = 0; i < 4; ++i)
            s += "<ELEMENT ref=\"Cart" + std::to_string(i + 1) + "_set\" name=\"Player" + std::to_string(i + 1) + "\" x=\"" +
                 std::to_string(int(cartridgeX(i))) + "\"/>";
    if (parts.labels) s += boxedRef("nothing", "round_text", "y=\"60\"", -225, -30, 225, 30);
    s += boxedRef("face", "BT pause", "x=\"-70\" y=\"70\"", -40, -40, 40, 40);
    s += R"(</elements></ELEMENT>
        <ELEMENT name="Countdown_battle_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face" stateMin="1" stateMax="5"/></elements><states>
            <ELEMENT value="start"/>
            <ELEMENT value="three" durationMax="100" nextState="2"/>
            <ELEMENT value="two" durationMax="100" nextState="3"/>
            <ELEMENT value="one" durationMax="100" nextState="4"/>
            <ELEMENT value="go" durationMax="100" nextState="5"/>
            <ELEMENT value="leave" durationMax="100" nextState="6"/>
            <ELEMENT value="running"/>
            <ELEMENT value="newgame" durationMax="100" nextState="1"/>
        </states></ELEMENT>
    </drawables></DrawableRep>)";
    return s;
}

// Counts the medium and heavy impacts.
class CountingHaptics : public HapticMgr {
public:
    void init() override {}
    void close() override {}
    void prepare() override {}
    void impact() override {}
    void impactLight() override {}
    void impactMedium() override { ++medium; }
    void impactHeavy() override { ++heavy; }
    void selection() override {}
    void notifySuccess() override {}
    void selectionOnce() override {}
    void impactHeavyOnce() override {}
    void poll() override {}
    float getLevel() override { return 1.0f; }
    int medium = 0;
    int heavy = 0;
};

// Notes each quad: the current matrix's translation (where the quad's origin goes), then the
// quad's own corner, size and texel rectangle.
class QuadGraphic : public Graphic {
public:
    struct Quad {
        float tx, ty;
        float x, y, w, h;
        float u0, v0, u1, v1;
    };
    void drawQuad(Texture*, float x, float y, float w, float h, float u0, float v0, float u1, float v1, float) override {
        const Vector3 t = getMatrix().getTranslation();
        quads.push_back({t.x, t.y, x, y, w, h, u0, v0, u1, v1});
    }
    // The quads of the texel column u0.
    std::vector<Quad> at(float u0) const {
        std::vector<Quad> out;
        for (const Quad& q : quads)
            if (q.u0 == u0) out.push_back(q);
        return out;
    }
    std::vector<Quad> quads;
};

// The repository, the sound manager over the noting bank (loaded), the haptics and the texts.
class HudFixture : public SpriteTest::ResourceRoot {
protected:
    virtual RepositoryParts parts() const { return RepositoryParts(); }
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repositoryText(parts()));
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        audio.played.clear();
    }
    void TearDown() override {
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    int played(const char* effect) const {
        const uint32_t id = djb2Hash(effect);
        int n = 0;
        for (uint32_t p : audio.played) n += p == id;
        return n;
    }

    MenuFrameTest::KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    CountingHaptics haptics;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
};

} // namespace HudTest
