#pragma once
// How the menu view manager goes from the shown view to the next one: a cut, a cross-fade, or a
// slide in which the views move right, left, down (+y) or up. The value is the view manager's
// number for the kind (MenuViewMgr::setTransitionKind).

#include <cstdint>

enum class MenuTransition : int32_t {
    kCut = -1,
    kFade = 0,
    kSlideRight = 1,
    kSlideLeft = 2,
    kSlideDown = 4,
    kSlideUp = 8,
};
