#pragma once

#include "engine/app/GameElementAggregateOf.h"

namespace Kesto {

// A game element that records something every frame (statistics, traces).
class Logger : public GameElement {};

// The application's loggers; adds and removes are applied after the view managers ran.
class LoggersManager : public GameElementAggregateOf<Logger> {
public:
    LoggersManager() : GameElementAggregateOf<Logger>(true) {}
};

} // namespace Kesto
