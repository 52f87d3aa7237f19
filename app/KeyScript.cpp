/*
 * Reads a key script into a list of events in frame order and hands them out frame by frame.
 * Loading passes the whole file text to the parser, which stops at the first bad line and drops
 * what it had gathered, so a failed script plays nothing. Playback moves a cursor that only goes
 * forward, so frames must be asked for in rising order; loading or parsing again resets it.
 */
#include "app/KeyScript.h"

#include "platform/IPInputMgr.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// The carriage return counts as blank, so files with Windows line ends parse the same. A text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The next blank-separated word from `at`; `at` moves past it.
std::string nextWord(const std::string& text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const size_t first = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    return text.substr(first, at - first);
}

// A whole number of at least 1 without sign or spaces.
bool parseFrame(const std::string& word, int64_t& frame) {
    // Fifteen digits stay far below the int64_t limit, so the sum below cannot overflow.
    if (word.empty() || word.size() > 15) return false;
    frame = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        frame = frame * 10 + (c - '0');
    }
    return frame >= 1;
}

} // namespace

bool KeyScript::load(const std::string& path, std::string& error) {
    m_events.clear();
    m_next = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Copied first, because building the message may change errno.
        const int why = errno;
        error = "the key script " + path + " cannot be read" + (why ? std::string(" (") + std::strerror(why) + ")" : "");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal; only bad() marks a failed read.
    if (in.bad()) {
        error = "the key script " + path + " cannot be read";
        return false;
    }
    return parse(text, path, error);
}

bool KeyScript::parse(const std::string& text, const std::string& name, std::string& error) {
    m_events.clear();
    m_next = 0;
    // Keys held at the current line, by scancode, so that presses and releases must alternate for
    // each key.
    std::set<int32_t> down;
    int64_t previous = 0;
    std::istringstream lines(text);
    int32_t number = 0;
    // Returns false so that a check can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = "the key script " + name + ", line " + std::to_string(number) + ": " + what;
        m_events.clear();
        return false;
    };
    for (std::string raw; std::getline(lines, raw);) {
        // Counted before blank lines and comments are skipped, so messages give the line an editor
        // shows.
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t at = 0;
        const std::string frameWord = nextWord(line, at);
        const std::string action = nextWord(line, at);
        // The key is the whole rest of the line, which keeps names with a space in them, such as
        // "Left Shift", in one piece.
        const std::string key = trimmed(line.substr(at));
        if (action.empty() || key.empty()) return fail("expected \"<frame> press|release <key name>\", not \"" + line + "\"");
        Event event;
        event.line = number;
        event.key = key;
        if (!parseFrame(frameWord, event.frame)) return fail("the frame \"" + frameWord + "\" is not a whole number of at least 1");
        // Equal frames pass, so several events can share one frame; takeFrame relies on this
        // order.
        if (event.frame < previous)
            return fail("frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(previous) +
                        ": the lines go in frame order");
        if (action == "press") event.press = true;
        else if (action != "release") return fail("\"" + action + "\" is neither press nor release");
        event.scancode = SDL_GetScancodeFromName(key.c_str());
        if (event.scancode == SDL_SCANCODE_UNKNOWN) return fail("\"" + key + "\" names no key");
        if (Kesto::IPInputMgr::keyCodeOfScancode(event.scancode) < 0) return fail("the game reads no key \"" + key + "\"");
        if (event.press && !down.insert(event.scancode).second) return fail("\"" + key + "\" is pressed while it is down");
        if (!event.press && down.erase(event.scancode) == 0) return fail("\"" + key + "\" is released while it is up");
        previous = event.frame;
        m_events.push_back(std::move(event));
    }
    return true;
}

// With events at frames 1, 1 and 4, asking for 1 gives two events, 2 gives none and 4 gives the
// last. Events of frames that were passed over are dropped, not delivered late.
std::vector<KeyScript::Event> KeyScript::takeFrame(int64_t frame) {
    std::vector<Event> events;
    while (m_next < m_events.size() && m_events[m_next].frame < frame) ++m_next; // frames gone by
    while (m_next < m_events.size() && m_events[m_next].frame == frame) events.push_back(m_events[m_next++]);
    return events;
}
