#pragma once
// What the menu frame tests share: a drawable repository with the test screen's layout
// "MENU_Test_set" ("BT Go", "BT Back", "title" and an element no screen knows, "decor"), a test
// screen over it that counts its backs and launches, and texts that answer "?<key>".

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextMgr.h"
#include "game/menus/MenuActorScreen.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/online/ComMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <cstring>
#include <string>

namespace MenuFrameTest {

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

inline constexpr uint32_t kTestLayout = djb2Hash("MENU_Test_set");

inline std::string boxedElement(const char* name, int x1, int y1, int x2, int y2) {
    return std::string("<ELEMENT ref=\"face\" name=\"") + name +
           "\" manualBoundingBox=\"true\" manualBBRelativePosition=\"true\" boundingBoxX1=\"" + std::to_string(x1) +
           "\" boundingBoxY1=\"" + std::to_string(y1) + "\" boundingBoxX2=\"" + std::to_string(x2) +
           "\" boundingBoxY2=\"" + std::to_string(y2) + "\"/>";
}

// The repository text: the test layout opens in state 0 and closes through state 2.
inline std::string repositoryText() {
    return std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
        <ELEMENT name="MENU_Test_set" __type__="Kesto::ImagesAssembly" stopState="2"><elements>)") +
           boxedElement("BT Go", -200, -50, 200, 50) + boxedElement("BT Back", -100, -40, 100, 40) +
           boxedElement("title", -300, -60, 300, 60) + boxedElement("decor", -20, -20, 20, 20) +
           R"(</elements><states>
            <ELEMENT value="start"/><ELEMENT value="idle"/>
            <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/>
        </states></ELEMENT>
    </drawables></DrawableRep>)";
}

// Every key reads "?<key>".
class KeyTexts : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = std::string("?") + key;
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

class TestScreenDrawable : public MenuScreenDrawable {
public:
    TestScreenDrawable(ButtonListener* owner, uint32_t layout, bool navigation = true)
        : MenuScreenDrawable(owner), m_navigation(navigation) {
        buildLayout(layout);
        setUpMainButton(go);
        setUpBackButton(back);
        setUpTitle(title);
    }
    void createElement(Drawable* drawable, uint32_t hash, GameElement*& out) override {
        asked.push_back(hash);
        MenuUtils::createButtonIfNamed(this, hash, drawable, "BT Go", go, MenuUtils::kLightFont, "STR_GO", getOwner(),
                                       out, m_navigation);
        MenuUtils::createButtonIfNamed(this, hash, drawable, "BT Back", back, MenuUtils::kLightFont, "STR_BACK",
                                       getOwner(), out, m_navigation);
        MenuUtils::createTextLabelIfNamed(this, hash, drawable, "title", title, MenuUtils::kTitleFont, "STR_TITLE", out);
    }
    Button* getDefaultButton() override { return go; }
    Button* getBackButton() override { return back; }
    // Another view of the same layout, built through this drawable (the caller deletes it before
    // the drawable).
    GameElement* buildAgain() { return createDrawableView(getLayoutHash(), this); }

    MyButton* go = nullptr;
    MyButton* back = nullptr;
    MyTextLabel* title = nullptr;
    std::vector<uint32_t> asked;

private:
    bool m_navigation;
};

// "BT Go" asks for a launch, "BT Back" and the back input leave.
class TestScreen : public MenuScreen, public ComMgr::ComMgrListener {
public:
    explicit TestScreen(uint32_t layout = kTestLayout, ComMgr* transport = nullptr) {
        setDrawable(new TestScreenDrawable(this, layout));
        listenToTransport(transport, this);
    }
    TestScreenDrawable* drawable() const { return static_cast<TestScreenDrawable*>(getDrawable()); }
    void buttonClickFinished(Button* button) override {
        if (button == drawable()->go) requestLaunch();
        else if (button == drawable()->back) onBack();
    }
    void onBack() override {
        ++backs;
        leaving = true;
    }
    void resetFlags() override { leaving = false; }
    void onMatchRequestFailed() override {}
    void onMatchRequestCanceled() override {}
    void onMatchRequestSucceed() override {}

    int backs = 0;
    bool leaving = false;
};

// The same screen on the actor menu: its own navigator drives the drawable's buttons.
class TestActorScreen : public MenuActorScreen {
public:
    TestActorScreen() { setDrawable(new TestScreenDrawable(this, kTestLayout, false)); }
    TestScreenDrawable* drawable() const { return static_cast<TestScreenDrawable*>(getDrawable()); }
    void buttonClickFinished(Button* button) override {
        if (button == drawable()->go) requestLaunch();
        else if (button == drawable()->back) onBack();
    }
    void onBack() override { ++backs; }

    int backs = 0;
};

} // namespace MenuFrameTest
