/*
 * Sets up the application and makes its game states by number, passing the other life-cycle calls
 * straight on to IPApplication. Construction also seeds the C random generator from the clock, if
 * a time manager exists by then.
 */
#include "game/world/GAMEApplication.h"

#include "engine/core/time/TimeMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/ReleasedGameState.h"
#include "game/online/ProtoGameCenterState.h"

#include <cstdlib>

GAMEApplication::GAMEApplication() {
    setFrameTimeBounds(16, 32);
    if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton())
        std::srand(static_cast<unsigned>(time->getTimeMs()));
}

GAMEApplication::~GAMEApplication() = default;

void GAMEApplication::init() { IPApplication::init(); }

int32_t GAMEApplication::update(int64_t dt) { return IPApplication::update(dt); }

// The caller receives a new object, or null for a number outside 0 to 2.
Kesto::GameState* GAMEApplication::createState(int32_t kind) {
    switch (kind) {
    case 0: return new MetaStateMgr();
    case 1: return new ReleasedGameState();
    case 2: return new ProtoGameCenterState();
    default: return nullptr;
    }
}

void GAMEApplication::pause() { IPApplication::pause(); }

void GAMEApplication::resume() { IPApplication::resume(); }

// The base class terminates first; the meta state is told afterwards, and only if one exists.
void GAMEApplication::terminate() {
    IPApplication::terminate();
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->onTerminate();
}

void GAMEApplication::onResolutionChange(int32_t screenIndex) { IPApplication::onResolutionChange(screenIndex); }

void GAMEApplication::close() { IPApplication::close(); }
