#pragma once
// The device user's online settings kept in the user data: the login, the server address and
// port (saved), and the online flag of the game being played (not saved).

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>

class OnlineData : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kDefaultServerPort = 27011;
    static constexpr const char* kDefaultServerAddress = "192.168.1.2";
    // The longest address the settings field holds (its buffer is 512 bytes with the terminator).
    static constexpr size_t kServerAddressCapacity = 511;

    // "m_login", "m_serverAdress", "m_serverPort". A read address longer than its field is cut; a
    // read port outside 1 to 65535 leaves the port as it was. Each is logged with the source.
    void reflect(Kesto::ReflectiveFunctor& f);
    void reflect(Kesto::ReflectiveFunctor& f, const char* source);

    bool operator==(const OnlineData& o) const {
        return m_login == o.m_login && online == o.online && m_serverAdress == o.m_serverAdress && m_serverPort == o.m_serverPort;
    }

    std::string m_login;
    // 1 for online-party and battle-arena games, 0 for couch games and the tutorial.
    int32_t online = 1;
    std::string m_serverAdress = kDefaultServerAddress;
    int32_t m_serverPort = kDefaultServerPort;
};
