/*
 * Plays scripted input frames through the engine's input manager and writes the resulting
 * callbacks down as text. A test fills in the coming frame; update moves the current frame to the
 * previous one, takes over the new one and only then runs the base class update. The getters
 * answer from those two snapshots, while connections are read directly from the test's map. A
 * separate listener turns each callback into one line, so that a whole sequence can be compared in
 * order.
 */
#pragma once
// An input manager fed by the test: values per (device, code), touch state and connections.

#include "engine/input/InputMgr.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace InputTest {

class FeedInputMgr : public Kesto::InputMgr {
public:
    void init() override {}
    void close() override {}
    // Clears the current values only. What the test left in next stays, so the following update
    // brings it back.
    void reset() override { values.clear(); }
    int32_t update(int64_t dtMs) override {
        // The shift comes before the base update so that getters called from there see the new
        // frame. Since next is not emptied, a value set once to 1 reads previous 0, current 1
        // after the first update and 1, 1 after the second; the test must set it to 0 to let go.
        previous = values;
        values = next;
        previousTouch = touch;
        touch = nextTouch;
        return InputMgr::update(dtMs);
    }
    float getValue(int32_t device, int32_t code) override { return lookup(values, device, code); }
    float getPreviousValue(int32_t device, int32_t code) override { return lookup(previous, device, code); }
    // Having a key is what counts, not the bool stored with it: a device is disconnected by
    // erasing its entry. A change shows at once, without an update.
    bool isDeviceConnected(int32_t device) override { return connected.count(device) != 0; }
    bool isTouching() override { return touch.down; }
    bool wasTouching() override { return previousTouch.down; }
    bool getTouchPosition(int32_t& x, int32_t& y) override {
        x = touch.x, y = touch.y;
        return touch.down;
    }
    bool getPreviousTouchPosition(int32_t& x, int32_t& y) override {
        x = previousTouch.x, y = previousTouch.y;
        return previousTouch.down;
    }

    struct Touch {
        bool down = false;
        int32_t x = 0, y = 0;
    };
    // What the next update shows.
    std::map<std::pair<int32_t, int32_t>, float> next;
    Touch nextTouch;
    std::map<int32_t, bool> connected;

private:
    static float lookup(const std::map<std::pair<int32_t, int32_t>, float>& table, int32_t device, int32_t code) {
        auto it = table.find({device, code});
        return it == table.end() ? 0.0f : it->second;
    }
    std::map<std::pair<int32_t, int32_t>, float> values, previous;
    Touch touch, previousTouch;
};

// Records every event as a line of text.
class EventLog : public Kesto::TouchScreenListener, public Kesto::ControllerListener {
public:
    void onTouchDown(int32_t x, int32_t y) override { add("down " + xy(x, y)); }
    void onTouchMove(int32_t px, int32_t py, int32_t x, int32_t y) override { add("move " + xy(px, py) + " " + xy(x, y)); }
    void onTouchUp(int32_t x, int32_t y) override { add("up " + xy(x, y)); }
    void onButtonDown(int32_t device, int32_t code) override { add("press " + xy(device, code)); }
    void onButtonUp(int32_t device, int32_t code) override { add("release " + xy(device, code)); }
    void onControllerConnection(int32_t device, bool connected) override {
        add((connected ? "connect " : "disconnect ") + std::to_string(device));
    }
    std::vector<std::string> lines;

private:
    void add(const std::string& line) { lines.push_back(line); }
    static std::string xy(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }
};

} // namespace InputTest
