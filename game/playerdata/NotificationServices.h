#pragma once
// What the notification rules and the notification popups ask of the rest of the game: whether the
// network date is known, the meta state's current state, whether every achievement is done, and
// the pre-permission popup the notifications manager lends to the main menus. The meta state
// installs the real ones; the defaults take the leagues' network date, know no state (-1), count
// the achievements as not all done (the platform's achievements manager answers when there is one)
// and make no popup.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class NotificationServices {
public:
    virtual ~NotificationServices() = default;

    // The installed services (the defaults when none is installed).
    static NotificationServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(NotificationServices* services);

    virtual bool isNetworkDateValid();
    // The meta state's current state (19 the save-slot screen); -1 without one.
    virtual int32_t getMetaState() { return -1; }
    // True only when the achievement list is not empty and every entry is completed.
    virtual bool areAllAchievementsCompleted();
    // A new pre-permission popup (owned by the caller), or null.
    virtual Kesto::GameElement* createPrePermissionPopup() { return nullptr; }
};
