#pragma once
// A time manager with the base class's defaults and a fixed clock.

#include "engine/core/time/TimeMgr.h"

namespace KestoTest {

class FakeTimeMgr : public Kesto::TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override { return 42; }
    int64_t getSystemTimeUs() override { return 7; }
};

} // namespace KestoTest
