#pragma once
// Shared pieces of the actor, button and label tests: a screen of 1920 x 1080 logical units
// (drawn at twice that in pixels), the input feed, an image element with fixed bounds, state views
// that play for a set time, a listener that notes each call with the view current at that moment,
// and a graphic that records the transform calls.

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/resources/Resource.h"
#include "engine/ui/Button.h"

#include "tests/support/InputFeed.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace UiTest {

using namespace Kesto;

constexpr int32_t kScreenW = 1920, kScreenH = 1080;
constexpr int64_t kStepMs = 16;

// An image: fixed bounds, notes its loads and paints the alpha it is drawn at.
class Image : public GameElement {
public:
    explicit Image(const AARectangle& bounds = AARectangle(-50.0f, -50.0f, 50.0f, 50.0f)) : m_bounds(bounds) {}
    void load() override { ++loads; }
    void unload() override { --loads; }
    int32_t execute(int64_t) override {
        ++executes;
        return -1;
    }
    bool isFinished() override { return finishes || !isActive(); }
    void paint(Graphic* graphic) override { painted.push_back(graphic->getAlpha()); }
    AARectangle getBoundingBox() override { return m_bounds; }

    int loads = 0;
    int executes = 0;
    bool finishes = false;
    std::vector<float> painted;

private:
    AARectangle m_bounds;
};

// A new element with one use through the default memory manager, which the caller gives back.
template <class T, class... Args>
T* used(Args&&... args) {
    T* element = new T(std::forward<Args>(args)...);
    Resource::memUseOrDefault(element);
    return element;
}

// A state view that plays for `length` ms once started (forever for a negative length).
class TimedView : public GameElementWrapper {
public:
    explicit TimedView(int64_t length = -1) : GameElementWrapper(nullptr), m_length(length) {}
    void start() override {
        setActive(true);
        setVisible(true);
        elapsed = 0;
    }
    void stop() override {
        setActive(false);
        setVisible(false);
    }
    bool isFinished() override { return !isActive() || (m_length >= 0 && elapsed >= m_length); }
    int32_t execute(int64_t dt) override {
        elapsed += dt;
        return isFinished() ? 0 : -1;
    }
    int64_t elapsed = 0;

private:
    int64_t m_length;
};

// Notes "call@view" for each listener call.
class Listener : public ButtonListener {
public:
    void buttonClicked(Button* b) override { note("clicked", b); }
    void buttonClickFinished(Button* b) override { note("clickFinished", b); }
    void buttonPressed(Button* b) override { note("pressed", b); }
    void buttonReleased(Button* b) override { note("released", b); }
    void buttonFocused(Button* b) override { note("focused", b); }
    void buttonUnfocused(Button* b) override { note("unfocused", b); }

    std::map<const GameElementWrapper*, std::string> viewNames;
    std::vector<std::string> calls;

private:
    void note(const char* what, Button* b) {
        const GameElementWrapper* view = b->getCurrentView();
        auto it = viewNames.find(view);
        calls.push_back(std::string(what) + "@" + (view ? (it != viewNames.end() ? it->second : "?") : "normal"));
    }
};

// Records the transform calls.
class RecordingGraphic : public Graphic {
public:
    void translate(float x, float y, float z) override {
        ops.push_back("translate " + str(x) + " " + str(y) + " " + str(z));
        Graphic::translate(x, y, z);
    }
    void scale(float x, float y, float z) override {
        ops.push_back("scale " + str(x) + " " + str(y) + " " + str(z));
        Graphic::scale(x, y, z);
    }
    void multMatrix(const Matrix44& m) override {
        ops.push_back("multMatrix");
        Graphic::multMatrix(m);
    }
    static std::string str(float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", double(v));
        return buffer;
    }
    std::vector<std::string> ops;
};

// The screen, the input feed and a graphic with the screen's projection.
class Screen {
public:
    Screen() {
        device.setLandscape(true);
        device.setLogicalSize(kScreenW, kScreenH);
        device.setPhysicalSize(0, 2 * kScreenW, 2 * kScreenH);
        graphic.setProjection(Matrix44::makeOrtho(0.0f, float(kScreenW), float(kScreenH), 0.0f, -1.0f, 1.0f));
    }

    // One frame: the input takes the touch (none for down = false), then every button executes
    // and is painted, in the order given.
    void frame(bool down, int32_t x, int32_t y, const std::vector<Button*>& buttons) {
        input.nextTouch = {down, x, y};
        input.update(kStepMs);
        for (Button* b : buttons) b->execute(kStepMs);
        for (Button* b : buttons) b->paint(&graphic);
    }
    void lift(const std::vector<Button*>& buttons) { frame(false, lastX(), lastY(), buttons); }
    int32_t lastX() const { return input.nextTouch.x; }
    int32_t lastY() const { return input.nextTouch.y; }

    DeviceMgr device;
    InputTest::FeedInputMgr input;
    RecordingGraphic graphic;
};

} // namespace UiTest
