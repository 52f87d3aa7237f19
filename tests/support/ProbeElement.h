#pragma once
// A game element for tests: it answers a fixed result, counts what happened to it and, when given a
// counter, counts its own destruction.
#include "engine/graphics/GameElement.h"

#include <cstdint>

namespace KestoTest {

class Probe : public Kesto::GameElement {
public:
    explicit Probe(int32_t result = -1, int* deaths = nullptr) : m_result(result), m_deaths(deaths) {}
    ~Probe() override {
        if (m_deaths) ++*m_deaths;
    }
    int32_t execute(int64_t) override {
        ++executed;
        return m_result;
    }
    void load() override { ++loads; }
    void unload() override { ++unloads; }
    Kesto::AARectangle getBoundingBox() override { return box; }
    int executed = 0, loads = 0, unloads = 0;
    Kesto::AARectangle box;

private:
    int32_t m_result;
    int* m_deaths;
};

} // namespace KestoTest
