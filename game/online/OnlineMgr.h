#pragma once
// The one online manager: players, the local player and the transport to the peers. Until the
// transport arrives there are no peers: nothing is received, and this device is the host only
// when told so.

#include <cstdint>

class ComMgr;

class OnlineMgr {
public:
    OnlineMgr();
    virtual ~OnlineMgr();

    static OnlineMgr* getInstance() { return s_instance; }
    // Disconnects an open match, when there is one.
    void close();
    bool wasClosed() const { return m_closed; }

    // Whether this device is the host of the online game (false until set).
    bool isHost() const { return m_host; }
    void setHost(bool host) { m_host = host; }
    // The local player's online slot, -1 outside an online game.
    int32_t getLocalPlayerIndex() const { return m_localPlayerIndex; }
    void setLocalPlayerIndex(int32_t index) { m_localPlayerIndex = index; }

    // Moves every record the transport received into the event buffer; once per game frame.
    void manageReceivedData() { ++m_receiveCalls; }
    uint64_t getReceiveCallCount() const { return m_receiveCalls; }

private:
    static OnlineMgr* s_instance;
    ComMgr* m_transport = nullptr;
    bool m_closed = false;
    bool m_host = false;
    int32_t m_localPlayerIndex = -1;
    uint64_t m_receiveCalls = 0;
};
