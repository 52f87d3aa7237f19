#pragma once
// What the widget tests share: a drawable repository written for the test (a "controler_set"
// frame of 40 x 20, the check box looks, a two-look bundle, a card layout), a sound bank that notes
// the ids played, haptics that count the medium ticks, and a graphic that notes every quad.

#include "engine/audio/SoundBank.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/HapticMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/RecordingAudio.h"

#include <memory>
#include <string>
#include <vector>

namespace WidgetsTest {

using namespace Kesto;

// Plays nothing: notes each id and answers `handle` (0: no player made).
class NotingBank : public SoundBank {
public:
    NotingBank(std::vector<uint32_t>& played, uint32_t handle) : SoundBank(1), m_played(played), m_handle(handle) {}
    bool load(const char*, int32_t) override { return true; }
    void prepare() override {}
    void unload() override {}
    uint32_t play(uint32_t id) override {
        m_played.push_back(id);
        return m_handle;
    }

private:
    std::vector<uint32_t>& m_played;
    uint32_t m_handle;
};

class NotingAudio : public KestoTest::RecordingAudioMgr {
public:
    SoundBank* createSoundBank() override { return new NotingBank(played, handle); }
    std::vector<uint32_t> played;
    uint32_t handle = 7;
};

class CountingHaptics : public HapticMgr {
public:
    void init() override {}
    void close() override {}
    void prepare() override {}
    void impact() override {}
    void impactLight() override {}
    void impactMedium() override { ++medium; }
    void impactHeavy() override {}
    void selection() override {}
    void notifySuccess() override {}
    void selectionOnce() override {}
    void impactHeavyOnce() override {}
    void poll() override {}
    float getLevel() override { return 1.0f; }
    int medium = 0;
};

// Notes "quad <w>x<h> a<alpha>" for each quad, and what the test adds.
class NotingGraphic : public Graphic {
public:
    void drawQuad(Texture*, float, float, float w, float h, float, float, float, float, float) override {
        ops.push_back("quad " + str(w) + "x" + str(h) + " a" + str(getAlpha()));
    }
    static std::string str(float v) { return UiTest::RecordingGraphic::str(v); }
    std::vector<std::string> ops;
};

inline std::string boxed(const char* name, int x1, int y1, int x2, int y2) {
    return std::string("<ELEMENT ref=\"face\" name=\"") + name +
           "\" manualBoundingBox=\"true\" manualBBRelativePosition=\"true\" boundingBoxX1=\"" + std::to_string(x1) +
           "\" boundingBoxY1=\"" + std::to_string(y1) + "\" boundingBoxX2=\"" + std::to_string(x2) +
           "\" boundingBoxY2=\"" + std::to_string(y2) + "\"/>";
}

// The repository of the test, with or without the focus frame; the sound manager over the noting
// bank, loaded; the counting haptics.
class Widgets : public SpriteTest::ResourceRoot {
protected:
    virtual bool withFrame() const { return true; }
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        const std::string frame = withFrame()
                                      ? R"(<ELEMENT name="controler_set" __type__="Kesto::SubImage" clipWidth="40" clipHeight="20"/>)"
                                      : "";
        write("gfx/sprites.xml",
              std::string(R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
            <ELEMENT name="other" __type__="Kesto::SubImage" clipWidth="50" clipHeight="10"/>
            <ELEMENT name="Option_ON" __type__="Kesto::SubImage" clipWidth="12" clipHeight="12"/>
            <ELEMENT name="Option_OFF" __type__="Kesto::SubImage" clipWidth="14" clipHeight="14"/>
            <ELEMENT name="look" __type__="Kesto::DrawableBundle"><elements>
                <ELEMENT ref="face" name="idle"/><ELEMENT ref="other" name="pressed"/><ELEMENT ref="face" name="won"/>
            </elements></ELEMENT>
            <ELEMENT name="card" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face"/>)") +
                  boxed("text0", -40, -10, 40, 10) + R"(</elements></ELEMENT>)" + frame +
                  R"(</drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
    }
    void TearDown() override {
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    NotingAudio audio;
    CountingHaptics haptics;
    UiTest::Screen screen;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
};

} // namespace WidgetsTest
