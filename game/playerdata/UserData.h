#pragma once
// The device user's small global record: the online settings, saved in "data.xml" of the
// persistent container "User" (local only), and three run-time parts used while a game is set up
// and played: the game kind, the player index pool and the current game's setup.

#include "game/playerdata/BattleGameSetup.h"
#include "game/playerdata/OnlineData.h"
#include "game/playerdata/PlayerIndexPool.h"

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>

class UserData : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Game kinds.
    static constexpr int32_t kKindTutorial = 0;
    static constexpr int32_t kKindOnlineParty = 1;
    static constexpr int32_t kKindCouch = 2;
    static constexpr int32_t kKindBattleArena = 3;

    static constexpr const char* kContainer = "User";
    static constexpr const char* kFileName = "data.xml";
    // The memory file the record is written through: the text and one zero byte must fit.
    static constexpr uint32_t kBufferSize = 131072;

    // The device user's record (process-wide by nature: built at start-up). A game that plays as a
    // device of its own (one device of a match played inside one process) may keep a record of
    // its own: the lookup, set once by the game's services, answers it while that game runs.
    static UserData& get();
    static void setGameRecordLookup(UserData* (*lookup)());
    // Registers "NetworkableBattleGameSetupInfo", "BattleGameSetup", "OnlineData" and "UserData".
    static void registerClasses(Kesto::ClassesSet& set);

    // Reads "data.xml" of the container "User" into the online settings. A missing, unparsable or
    // foreign file (another root than "data") leaves them as they were and is logged. True when read.
    bool load();
    // Writes the online settings to "data.xml" of the container "User". False (logged) when there is
    // no persistent store, the text does not fit the memory file or the store fails.
    bool save();
    // The record as the file holds it: the root object "data", then one zero byte.
    std::string toXml();
    // Reads a file's bytes as load does; source names the file in the log.
    bool fromXml(const char* bytes, size_t length, const char* source);

    // "m_online".
    void reflect(Kesto::ReflectiveFunctor& f);

    // The record as constructed (the online settings included).
    void reset();

    OnlineData m_online;
    // 0 tutorial, 1 online party, 2 couch, 3 battle arena; written when a game is chosen.
    int32_t gameKind = kKindTutorial;
    PlayerIndexPool playerIndexPool;
    // The setup the current game is played with.
    BattleGameSetup currentSetup;

private:
    const char* m_source = nullptr;
};
