#pragma once
// The player's options of one save slot ("saveSettings.xml" or its slot variant): the sound
// switches, the snow effect, the notifications and their two prompts, and the chosen language.
// Kept as a local file only: a second device never receives them.

#include "game/playerdata/SaveCopies.h"

#include "engine/reflection/Reflective.h"

#include <cstdint>

class SaveSettings : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kCurrentVersion = 9;
    // No language chosen: the device's language is used.
    static constexpr int32_t kDeviceLanguage = -1;

    // The stored fields, in the order and under the keys of the file.
    void reflect(Kesto::ReflectiveFunctor& f);

    // The options of a fresh slot; the version and the notifications switch keep their values.
    void resetOptions();

    static bool readLocal(SaveSettings& record, const char* name, SaveCopies::Status* status = nullptr);
    static bool writeLocal(SaveSettings& record, const char* name);

    int32_t m_version = kCurrentVersion;
    int32_t m_language = kDeviceLanguage;
    bool m_isSFXDisabled = false;
    bool m_isMusicDisabled = false;
    bool m_isSnowEffectDisabled = true;
    bool m_hasSeenCustomNotificationPrompt = false;
    bool m_hasSeenSystemNotificationPrompt = false;
    bool m_isNotificationsDisabled = false;
};
