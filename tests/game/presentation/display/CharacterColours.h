#pragma once
// The title characters' colours on a battle picture: each player's colour (the players' colours of
// the 3D scene, which the characters' bodies and trails carry), lit or in shade, and how many pixels
// of each player's colour lie where the scene camera projects a character's body.

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector3.h"
#include "engine/ecs/Entity.h"
#include "engine/graphics/Camera.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "tests/support/ScreenProjection.h"
#include "tests/support/ShellScreenshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace GulperTest {

constexpr int kPlayerCount = 4;

// A title character's body as the scene places it.
struct CharacterBody {
    int32_t player;
    Kesto::Vector3 centre; // the body's origin in the world
    float radius;          // the radius of the body's ball in the world
};

// The body of an entity that is a title character with a 3D body; none otherwise.
inline std::optional<CharacterBody> characterBody(const Kesto::Entity& e) {
    const GulperCpt* gulper = e.getComponent<GulperCpt>();
    const Skinned3DObjectCpt* body = e.getComponent<Skinned3DObjectCpt>();
    if (!gulper || !body) return std::nullopt;
    const Kesto::Matrix44 world = body->getWorldMatrix();
    // The generated body is a ball of radius 0.5 around the model's origin.
    return CharacterBody{gulper->playerIndex, Kesto::Vector3{world.m[3], world.m[7], world.m[11]}, 0.5f * world.getScale().x};
}

// Whether the pixel shows the player's colour, lit or in shade: bright enough, and of the colour's
// hue and saturation (the light scales the three channels alike).
inline bool isPlayerColour(const unsigned char* p, int32_t player) {
    if (player < 0 || player >= kPlayerCount) return false;
    const int brightest = std::max({int(p[0]), int(p[1]), int(p[2])});
    if (brightest < 110) return false;
    const Float4& colour = kPlayerColors[player];
    const float top = std::max({colour.x, colour.y, colour.z});
    const float wanted[3] = {colour.x / top, colour.y / top, colour.z / top};
    float distance = 0.0f;
    for (int c = 0; c < 3; ++c) distance += std::fabs(float(p[c]) / float(brightest) - wanted[c]);
    return distance < 0.3f;
}

// The pixels of each player's colour within the disc that the body's ball covers on the picture
// (the ball's radius projected beside its centre), and the disc's size in pixels.
struct DiscColours {
    std::array<int, kPlayerCount> counts{};
    int pixels = 0;
};

inline DiscColours coloursOnBody(const KestoTest::ShotImage& image, const Kesto::Camera3D& camera, const CharacterBody& body) {
    const KestoTest::ScreenPoint centre = KestoTest::project(camera, body.centre.x, body.centre.y, body.centre.z);
    const KestoTest::ScreenPoint side = KestoTest::project(camera, body.centre.x + body.radius, body.centre.y, body.centre.z);
    const float cx = centre.fx * float(image.width), cy = centre.fy * float(image.height);
    const float r = std::fabs(side.fx - centre.fx) * float(image.width);
    DiscColours out;
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy > r * r) continue;
            ++out.pixels;
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            for (int player = 0; player < kPlayerCount; ++player) out.counts[size_t(player)] += isPlayerColour(p, player) ? 1 : 0;
        }
    return out;
}

// Whether the body shows at least `least` pixels of its own player's colour, and more than four
// times as many as of any other player's.
inline bool showsOwnColour(const DiscColours& seen, int32_t player, int least) {
    if (player < 0 || player >= kPlayerCount) return false;
    const int own = seen.counts[size_t(player)];
    if (own < least) return false;
    for (int other = 0; other < kPlayerCount; ++other)
        if (other != player && own <= 4 * seen.counts[size_t(other)]) return false;
    return true;
}

} // namespace GulperTest
