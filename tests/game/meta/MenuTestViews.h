#pragma once
// Views and a graphic that write what they are asked into one shared log, for the meta state's tests.

#include "engine/graphics/GameElement.h"
#include "engine/graphics/Graphic.h"

#include <string>
#include <vector>

namespace MetaTest {

using Log = std::vector<std::string>;

// Counts its starts, stops, frames and paintings, and logs them as "<name> <call>".
class RecordingView : public Kesto::GameElement {
public:
    RecordingView(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}

    void start() override {
        ++starts;
        GameElement::start();
        note("start");
    }
    void stop() override {
        ++stops;
        GameElement::stop();
        note("stop");
    }
    int32_t execute(int64_t) override {
        ++executes;
        note("execute");
        return -1;
    }
    void paint(Kesto::Graphic*) override {
        ++paints;
        note("paint");
    }

    int starts = 0, stops = 0, executes = 0, paints = 0;

private:
    void note(const char* call) {
        if (m_log) m_log->push_back(m_name + " " + call);
    }
    std::string m_name;
    Log* m_log;
};

// Logs its state pushes and pops.
class RecordingGraphic : public Kesto::Graphic {
public:
    explicit RecordingGraphic(Log* log) : m_log(log) {}
    void pushState() override {
        m_log->push_back("push");
        Graphic::pushState();
    }
    void popState() override {
        m_log->push_back("pop");
        Graphic::popState();
    }

private:
    Log* m_log;
};

} // namespace MetaTest
