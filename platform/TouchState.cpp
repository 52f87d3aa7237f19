#include "platform/TouchState.h"

namespace Kesto {

SharedTouchState& sharedTouch() {
    static SharedTouchState state;
    return state;
}

void toLogicalTouch(float x, float y, int32_t& logicalX, int32_t& logicalY) {
    logicalX = static_cast<int32_t>(x);
    logicalY = static_cast<int32_t>(y);
}

} // namespace Kesto
