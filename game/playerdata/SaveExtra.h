#pragma once
// The record shared by all save slots ("saveExtra.xml"): the slot in use when the program last
// stopped without an orderly exit. Kept in both copies and merged by taking the larger values.

#include "game/playerdata/SaveCopies.h"

#include "engine/reflection/Reflective.h"

#include <cstdint>

class SaveExtra : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kCurrentVersion = 9;
    static constexpr const char* kFileName = "saveExtra.xml";

    // The stored fields, in the order and under the keys of the file.
    void reflect(Kesto::ReflectiveFunctor& f);

    // Each field becomes the larger of its own and the other's.
    void mergeWith(const SaveExtra& other);
    // Reads the local file, then the players-data copy, merging each one read in; true when either was.
    bool loadAndMerge(const char* name = kFileName);

    static bool readLocal(SaveExtra& record, const char* name, SaveCopies::Status* status = nullptr);
    static bool readPlayersDataCopy(SaveExtra& record, const char* name, SaveCopies::Status* status = nullptr);
    static bool writeLocal(SaveExtra& record, const char* name);
    static bool writePlayersDataCopy(SaveExtra& record, const char* name);

    int32_t m_version = kCurrentVersion;
    // 1 to 3 while a slot is in use, 0 after an orderly stop.
    int32_t m_lastSaveSlotUsedBeforeACrash = 0;
};
