#pragma once
// A key script: timed key presses and releases that a headless run plays through the keyboard's
// own path (the window system's key events), so that a run without anybody at the keyboard can
// still go where keys lead.
//
// The file holds one event a line:
//
//     <frame> press|release <key name>
//
// The frame counts from 1 (the run's first frame); the event goes in before that frame's events
// are read, so a press on frame n is seen by frame n (the first frame builds the game, which reads
// keys from the second on). Lines come in frame order. A key name is the
// window system's name of the key (case does not matter): Escape, Return, Space, Left, Right, Up,
// Down, A to Z, 0 to 9, F1 to F12, "Left Shift" and so on; the name runs to the end of the line.
// A key is pressed only while it is up and released only while it is down. Blank lines and lines
// starting with # are skipped.

#include <cstdint>
#include <string>
#include <vector>

class KeyScript {
public:
    struct Event {
        int64_t frame = 0;
        bool press = false;
        int32_t scancode = 0; // the window system's scancode
        std::string key;      // the name as the file writes it
        int32_t line = 0;
    };

    // Reads the file. False, with "the key script <path>, line <n>: <what is wrong>" (or why the
    // file cannot be read), when it is not a key script; the script is then empty.
    bool load(const std::string& path, std::string& error);
    // The same for a text; `name` stands for the file in the message.
    bool parse(const std::string& text, const std::string& name, std::string& error);

    bool empty() const { return m_events.empty(); }
    const std::vector<Event>& getEvents() const { return m_events; }
    // The events of a frame, in the file's order. Frames are asked for in increasing order.
    std::vector<Event> takeFrame(int64_t frame);

private:
    std::vector<Event> m_events;
    size_t m_next = 0;
};
