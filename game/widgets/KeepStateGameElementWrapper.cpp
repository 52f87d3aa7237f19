/*
 * Reapplies the kept state after each start, through the base setter because the override here
 * would drop it.
 */
#include "game/widgets/KeepStateGameElementWrapper.h"

void KeepStateGameElementWrapper::start() {
    GameElementWrapper::start();
    if (keptState >= 0) GameElementWrapper::setState(keptState);
}

void KeepStateGameElementWrapper::setState(int32_t index) {
    if (keptState < 0) GameElementWrapper::setState(index);
}
