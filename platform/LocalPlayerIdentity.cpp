#include "platform/LocalPlayerIdentity.h"

#include <cstdio>
#include <random>

namespace Kesto {

DefaultLocalPlayerIdentity::DefaultLocalPlayerIdentity() {
    std::random_device device;
    const uint64_t value = (static_cast<uint64_t>(device()) << 32) ^ device();
    char id[32];
    std::snprintf(id, sizeof(id), "P:%016llx", static_cast<unsigned long long>(value));
    m_player.playerId = id;
    m_player.alias = std::string("Player ") + (id + 14);
}

} // namespace Kesto
