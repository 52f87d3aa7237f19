#pragma once
// The platform's local notifications. The desktop has no notification service the game may use,
// so nothing is scheduled and no permission is ever granted.

#include "engine/services/LocalNotificationMgr.h"

namespace Kesto {

class AppleLocalNotificationMgr : public LocalNotificationMgr {};

} // namespace Kesto
