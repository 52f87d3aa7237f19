#pragma once
// A stand-alone state for trying matches without the game (the application's state of kind 2).
// It owns a match layer without a listener, so whatever arrives is read as the layer's test
// messages, and shows one debug window: create or join a party, add players, start the match,
// send periodic texts and pings and read the ping times. The window's buttons call the actions
// below, which headless runs call directly.

#include "engine/app/GameState.h"
#include "platform/ProtoGameCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {
class TextDrawer;
}

class ProtoGameCenterState : public Kesto::GameState {
public:
    // The joiners' and the creator's attribute masks: only together do they cover every bit.
    static constexpr uint32_t kJoinerAttributes = 0xFFFFu;
    static constexpr uint32_t kCreatorAttributes = 0xFFFF0000u;

    explicit ProtoGameCenterState(const Kesto::MatchLayerSettings& settings = Kesto::MatchLayerSettings(),
                                  Kesto::TimeMgr* clock = nullptr, const Kesto::LocalPlayerIdentity* identity = nullptr);
    ~ProtoGameCenterState() override;

    void load() override;
    void unload() override;
    void start() override;
    int32_t update(int64_t dt) override;
    void render() override;

    // The window's actions.
    void setPartyId(int32_t id);
    void create();
    void join();
    // The creator asks for one more player (at most three others).
    void addPlayer();
    void cancel();
    void startMatch();
    void quit();
    void setAutoMessages(bool on);
    void setAutoPing(bool on);
    void setReliable(bool on) { m_layer->setReliable(on); }
    void setMessageSize(int32_t size) { m_messageSize = size < 1 ? 1 : size; }
    void setMessagePeriod(int32_t ms) { m_messagePeriodMs = ms < 1 ? 1 : ms; }
    void setPingPeriod(int32_t ms) { m_pingPeriodMs = ms < 1 ? 1 : ms; }

    // What the window shows.
    int32_t getMode() const { return m_mode; }
    int32_t getPartyId() const { return m_partyId; }
    bool isCreator() const { return m_creator; }
    bool canAddPlayer() const;
    bool canStartMatch() const;
    // "%s Last Ping : %d" per player alias, once a ping has been measured.
    std::vector<std::string> pingLines() const;
    // The last received text block, as the window prints it.
    std::vector<std::string> lastTextLines() const;
    Kesto::ProtoGameCenter& layer() { return *m_layer; }
    Kesto::TextDrawer* getTitleDrawer() const { return m_title.get(); }

private:
    int64_t wallClockMs() const;
    void drawWindow();

    std::unique_ptr<Kesto::ProtoGameCenter> m_layer;
    Kesto::TimeMgr* m_clock = nullptr;
    std::unique_ptr<Kesto::TextDrawer> m_title;
    int32_t m_mode = 0;
    int32_t m_partyId = 1;
    bool m_creator = false;
    bool m_autoMessages = false;
    int32_t m_messageSize = 100;
    int32_t m_messagePeriodMs = 30;
    int64_t m_lastMessageMs = 0;
    bool m_autoPing = false;
    int32_t m_pingPeriodMs = 500;
    int64_t m_lastPingMs = 0;
};
