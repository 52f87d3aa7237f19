#pragma once
// The one online manager: players, the local player and the transport to the peers.

class ComMgr;

class OnlineMgr {
public:
    OnlineMgr();
    virtual ~OnlineMgr();

    static OnlineMgr* getInstance() { return s_instance; }
    // Disconnects an open match, when there is one.
    void close();
    bool wasClosed() const { return m_closed; }

private:
    static OnlineMgr* s_instance;
    ComMgr* m_transport = nullptr;
    bool m_closed = false;
};
