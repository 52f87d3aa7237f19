/*
 * Reads and writes the record shared by the save slots through the SaveCopies helpers, whose bool
 * argument chooses the players-data copy or the local file. Merging takes maxima, so the order in
 * which copies are merged does not change the result.
 */
#include "game/playerdata/SaveExtra.h"

#include <algorithm>

using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(SaveExtra, "SaveExtra", nullptr)

void SaveExtra::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_version, "m_version");
    reflectField(f, m_lastSaveSlotUsedBeforeACrash, "m_lastSaveSlotUsedBeforeACrash");
}

void SaveExtra::mergeWith(const SaveExtra& other) {
    m_version = std::max(m_version, other.m_version);
    m_lastSaveSlotUsedBeforeACrash = std::max(m_lastSaveSlotUsedBeforeACrash, other.m_lastSaveSlotUsedBeforeACrash);
}

bool SaveExtra::loadAndMerge(const char* name) {
    SaveExtra scratch;
    scratch.m_lastSaveSlotUsedBeforeACrash = 0;
    bool read = false;
    if (readLocal(scratch, name)) {
        mergeWith(scratch);
        read = true;
    }
    // scratch may still hold values from the local file here, and a field missing from the
    // players-data copy can keep them; merging a value twice changes nothing, as the maximum stays
    // the same.
    if (readPlayersDataCopy(scratch, name)) {
        mergeWith(scratch);
        read = true;
    }
    return read;
}

bool SaveExtra::readLocal(SaveExtra& record, const char* name, SaveCopies::Status* status) {
    return SaveCopies::readRecord(record, name, false, status);
}

bool SaveExtra::readPlayersDataCopy(SaveExtra& record, const char* name, SaveCopies::Status* status) {
    return SaveCopies::readRecord(record, name, true, status);
}

bool SaveExtra::writeLocal(SaveExtra& record, const char* name) { return SaveCopies::writeRecord(record, name, false); }

bool SaveExtra::writePlayersDataCopy(SaveExtra& record, const char* name) { return SaveCopies::writeRecord(record, name, true); }
