/*
 * Passes the user's online settings through a reflection functor, one field list serving both
 * reading and writing; after a read, the address and the port are brought back within their
 * limits.
 */
#include "game/playerdata/OnlineData.h"

#include "engine/core/log/Log.h"

using Kesto::printText;

KESTO_DEFINE_CLASS_DESC(OnlineData, "OnlineData", nullptr)

void OnlineData::reflect(Kesto::ReflectiveFunctor& f) { reflect(f, nullptr); }

void OnlineData::reflect(Kesto::ReflectiveFunctor& f, const char* source) {
    using Kesto::reflectField;
    const char* from = source && *source ? source : "online data";
    // Taken before the fields are reflected, as a read may overwrite m_serverPort: with 27011 held
    // and 70000 read, 27011 is put back.
    const int32_t port = m_serverPort;
    reflectField(f, m_login, "m_login");
    reflectField(f, m_serverAdress, "m_serverAdress");
    reflectField(f, m_serverPort, "m_serverPort");
    if (!f.isReading()) return;
    if (m_serverAdress.size() > kServerAddressCapacity) {
        printText("[data] %s: m_serverAdress holds %zu characters; cut to %zu\n", from, m_serverAdress.size(), kServerAddressCapacity);
        m_serverAdress.resize(kServerAddressCapacity);
    }
    if (m_serverPort < 1 || m_serverPort > 65535) {
        printText("[data] %s: m_serverPort %d is not a port; %d is kept\n", from, m_serverPort, port);
        m_serverPort = port;
    }
}
