/*
 * Looks up the shared menu background once, when the wrapper is constructed.
 */
#include "game/meta/BGMenuWrapper.h"

#include "game/meta/MetaStateMgr.h"

BGMenuWrapper::BGMenuWrapper() {
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) m_background = meta->getMenuBackground();
}
