#pragma once
// One battle of bots on a shipped level, played by a host and one or two clients joined by the
// loopback transport, each with its own game engine: the host simulates the bots and decides the
// outcome, the clients follow through the events they receive. The game tests and the events fuzz target
// play it. The resource root must be set (FileMgr) before start.

#include "game/online/LoopbackMatch.h"
#include "game/rules/MatchEventServices.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "game/root/BotsOnlyOnlineMatch.h"
#include "game/world/MatchServices.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class HostClientBattle {
public:
    static constexpr int16_t kHost = 0;
    static constexpr int16_t kClient = 1;
    static constexpr int16_t kSecondClient = 2;

    // A host and one client, or with secondClient a host and two clients.
    explicit HostClientBattle(bool secondClient = false)
        : session(secondClient ? std::initializer_list<int16_t>{kHost, kClient, kSecondClient}
                               : std::initializer_list<int16_t>{kHost, kClient},
                  kHost) {}
    ~HostClientBattle() { stop(); }
    HostClientBattle(const HostClientBattle&) = delete;
    HostClientBattle& operator=(const HostClientBattle&) = delete;

    // Host and client battles of the options made, the setup posted by the host and received by
    // the client, and the level loaded and the match started on both. clientEvents (not owned,
    // null for the battle's own) handles the client's events. False with the reason on failure.
    bool start(const BotBattleOptions& options, std::string& error, MatchEventServices* clientEvents = nullptr) {
        BotBattleOptions hostOptions = options, clientOptions = options;
        hostOptions.online = &session.online(kHost);
        clientOptions.online = &session.online(kClient);
        clientOptions.postSetupEvents = false;
        host = std::make_unique<BotBattle>(hostOptions);
        if (!host->prepare()) return failed(*host, error);
        session.attachGame(kHost, host->engine(), &hostMatch, &host->events());
        client = std::make_unique<BotBattle>(clientOptions);
        if (!client->prepare()) return failed(*client, error);
        session.attachGame(kClient, client->engine(), &clientMatch, &client->events());
        if (clientEvents) client->events().setServices(clientEvents);
        if (hasSecondClient()) {
            BotBattleOptions secondOptions = clientOptions;
            secondOptions.online = &session.online(kSecondClient);
            secondClient = std::make_unique<BotBattle>(secondOptions);
            if (!secondClient->prepare()) return failed(*secondClient, error);
            session.attachGame(kSecondClient, secondClient->engine(), &secondClientMatch, &secondClient->events());
        }

        // The host posts the setup and the next game's parameters; the clients receive them.
        if (!host->postMatchStart()) return failed(*host, error);
        for (auto [slot, battle] : devices()) {
            if (slot == kHost) continue;
            auto running = session.run(slot);
            session.online(slot).manageReceivedData();
        }
        for (auto [slot, battle] : devices()) {
            if (!battle->loadLevel() || !battle->startMatch()) return failed(*battle, error);
        }
        return true;
    }

    bool hasSecondClient() { return session.hub().find(kSecondClient) != nullptr; }
    // The started devices in slot order.
    std::vector<std::pair<int16_t, BotBattle*>> devices() {
        std::vector<std::pair<int16_t, BotBattle*>> all;
        for (auto [slot, battle] : {std::pair{kHost, host.get()}, std::pair{kClient, client.get()},
                                    std::pair{kSecondClient, secondClient.get()}})
            if (battle) all.emplace_back(slot, battle);
        return all;
    }

    // One frame on the host, then one on each client.
    void stepBoth() {
        for (auto [slot, battle] : devices()) battle->step();
    }

    // Each battle leaves its device and goes, the client first, before the session.
    void stop() {
        for (auto [slot, battle] : {std::pair{kSecondClient, &secondClient}, std::pair{kClient, &client}, std::pair{kHost, &host}}) {
            if (!*battle) continue;
            session.detachGame(slot);
            battle->reset();
        }
    }

    LoopbackMatch session;
    BotsOnlyOnlineMatch hostMatch{1}, clientMatch{1}, secondClientMatch{1};
    std::unique_ptr<BotBattle> host, client, secondClient;

private:
    static bool failed(BotBattle& battle, std::string& error) {
        error = battle.result().error;
        return false;
    }
};
