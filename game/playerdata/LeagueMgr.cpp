#include "game/playerdata/LeagueMgr.h"

LeagueMgr& LeagueMgr::get() {
    static LeagueMgr leagues;
    return leagues;
}
