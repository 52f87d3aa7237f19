/*
 * Maps the options of a slot to their stored keys, resets them, and reads or writes the local
 * file. Nothing is merged here, unlike the progression.
 */
#include "game/playerdata/SaveSettings.h"

using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(SaveSettings, "SaveSettings", nullptr)

void SaveSettings::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_version, "m_version");
    reflectField(f, m_isMusicDisabled, "m_isMusicDisabled");
    reflectField(f, m_isSFXDisabled, "m_isSFXDisabled");
    reflectField(f, m_isSnowEffectDisabled, "m_isSnowEffectDisabled");
    reflectField(f, m_isNotificationsDisabled, "m_isNotificationsDisabled");
    reflectField(f, m_hasSeenCustomNotificationPrompt, "m_hasSeenCustomNotificationPrompt");
    reflectField(f, m_hasSeenSystemNotificationPrompt, "m_hasSeenSystemNotificationPrompt");
    reflectField(f, m_language, "m_language");
}

// Repeats the member initialisers of the header, so a changed default must be changed in both
// places. The snow effect is the one switch that starts disabled.
void SaveSettings::resetOptions() {
    m_language = kDeviceLanguage;
    m_isSFXDisabled = false;
    m_isMusicDisabled = false;
    m_isSnowEffectDisabled = true;
    m_hasSeenCustomNotificationPrompt = false;
    m_hasSeenSystemNotificationPrompt = false;
}

// The false here and in writeLocal selects the local file.
bool SaveSettings::readLocal(SaveSettings& record, const char* name, SaveCopies::Status* status) {
    return SaveCopies::readRecord(record, name, false, status);
}

bool SaveSettings::writeLocal(SaveSettings& record, const char* name) { return SaveCopies::writeRecord(record, name, false); }
