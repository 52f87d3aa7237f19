#pragma once
// In-memory stand-ins for the two stores of the save files: the device's persistent store and the
// players-data (cloud) store of the signed-in player. Each publishes itself as the singleton while
// it lives. Names can be made to fail, to tell the save code's failure paths apart.

#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/PlayersDataMgr.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace KestoTest {

class MemoryPersistentMgr : public Kesto::PersistentMgr {
public:
    int32_t load(const char* name, uint8_t** data, uint32_t* size, int32_t = 1, Container* = nullptr) override {
        ++loads;
        if (unreadable.count(name)) return kFailed;
        auto found = files.find(name);
        if (found == files.end()) return kNotFound;
        *data = new uint8_t[found->second.size() + 1];
        std::memcpy(*data, found->second.data(), found->second.size());
        *size = static_cast<uint32_t>(found->second.size());
        return kOk;
    }
    int32_t save(const char* name, const void* data, uint32_t size, int32_t = 1, Container* = nullptr) override {
        if (failingSaves.count(name) || failAllSaves) return kFailed;
        files[name] = std::string(static_cast<const char*>(data), size);
        ++saves[name];
        return kOk;
    }
    bool has(const std::string& name) const { return files.count(name) > 0; }
    // The names that start with prefix.
    std::set<std::string> namesStartingWith(const std::string& prefix) const {
        std::set<std::string> names;
        for (const auto& [name, bytes] : files)
            if (name.rfind(prefix, 0) == 0) names.insert(name);
        return names;
    }

    std::map<std::string, std::string> files;
    std::map<std::string, int> saves;
    std::set<std::string> unreadable;
    std::set<std::string> failingSaves;
    bool failAllSaves = false;
    int loads = 0;
};

class MemoryPlayersDataMgr : public Kesto::PlayersDataMgr {
public:
    MemoryPlayersDataMgr() {
        player.playerId = "G:1234";
        player.connected = true;
    }

    Kesto::Player* getLocalPlayer() override { return &player; }
    bool readCloudData(const char* key, uint8_t** data, uint32_t* length) override {
        if (offline) return false; // outputs untouched: the store could not synchronise
        *data = nullptr;
        *length = 0;
        auto found = values.find(key);
        if (found == values.end() || found->second.empty()) return false;
        *data = static_cast<uint8_t*>(std::malloc(found->second.size()));
        std::memcpy(*data, found->second.data(), found->second.size());
        *length = static_cast<uint32_t>(found->second.size());
        return true;
    }
    bool writeCloudData(const char* key, const uint8_t* data, uint32_t length) override {
        if (length == 0 || offline) return false;
        values[key] = std::string(reinterpret_cast<const char*>(data), length);
        ++writes[key];
        return true;
    }
    void reportAchievement(const char*, float) override {}
    void showPlayerUi(int32_t) override {}
    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    Kesto::AARectangle getAccessPointFrame() override { return Kesto::AARectangle(0, 0, 0, 0); }
    Kesto::Vector2 getPresentingViewSize() override { return Kesto::Vector2(0, 0); }

    Kesto::Player player;
    std::map<std::string, std::string> values;
    std::map<std::string, int> writes;
    bool offline = false;
};

// Both stores and the file manager the players-data copies wait for.
struct MemorySaveStores {
    Kesto::FileMgr fileMgr;
    MemoryPersistentMgr local;
    MemoryPlayersDataMgr cloud;
};

} // namespace KestoTest
