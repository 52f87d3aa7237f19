#include "game/online/OnlineMgr.h"

OnlineMgr* OnlineMgr::s_instance = nullptr;

OnlineMgr::OnlineMgr() { s_instance = this; }

OnlineMgr::~OnlineMgr() {
    if (s_instance == this) s_instance = nullptr;
}

void OnlineMgr::close() {
    m_closed = true;
    (void)m_transport;
}
