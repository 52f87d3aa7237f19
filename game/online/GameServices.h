#pragma once
// The online services created at launch: achievements and the players' cloud data.

class AchievementManager {
public:
    AchievementManager();
    virtual ~AchievementManager();
    static AchievementManager* getInstance() { return s_instance; }
    virtual void init() {}
    virtual void close() {}

private:
    static AchievementManager* s_instance;
};

class GameCenterPlayersDataMgr {
public:
    GameCenterPlayersDataMgr();
    virtual ~GameCenterPlayersDataMgr();
    static GameCenterPlayersDataMgr* getInstance() { return s_instance; }
    virtual void init() { m_observing = true; }
    void setPresentingViewController(void* controller) { m_presenter = controller; }
    bool isObserving() const { return m_observing; }

private:
    static GameCenterPlayersDataMgr* s_instance;
    void* m_presenter = nullptr;
    bool m_observing = false;
};

// The configuration record read from the Lua configuration on the first tick.
struct ConfigEntry {
    bool ignoreAssert = false;
    bool useDevMenu = false;
    bool debugLogin = false;
    bool loaded = false;
};

ConfigEntry& getConfigEntry();
void loadConfigEntry(ConfigEntry& entry);
