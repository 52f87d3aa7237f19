/*
 * Hands state calls to the background element, fetched anew each time, so no pointer to it is kept
 * here.
 */
#include "game/widgets/MyDrawableLabel.h"

using namespace Kesto;

namespace MenuUtils {

void MyDrawableLabel::setState(int32_t index) {
    if (GameElement* view = getBackgroundElement()) view->setState(index);
}

int32_t MyDrawableLabel::getState() {
    GameElement* view = getBackgroundElement();
    return view ? view->getState() : 0;
}

} // namespace MenuUtils
