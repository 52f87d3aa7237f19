/*
 * Gives a cube its colour from a table by key, with a random draw that sometimes picks the
 * alternative, and names the small and the large cube by hash.
 */
#include "game/presentation/CubeChristmasSkin.h"

#include "engine/core/hash/HashedName.h"

#include <cmath>
#include <cstdlib>

namespace {

// Main and alternative colour of keys 0..5, in 255ths.
constexpr int kColours[CubeSkinSetting::kVariantCount][2][3] = {
    {{10, 114, 255}, {152, 56, 242}},
    {{245, 144, 0}, {0, 133, 245}},
    {{253, 94, 8}, {191, 99, 81}},
    {{239, 74, 173}, {73, 69, 255}},
    {{37, 73, 254}, {85, 52, 255}},
    {{64, 170, 0}, {0, 170, 44}},
};
constexpr int kOtherKey[3] = {64, 141, 8};

} // namespace

void CubeChristmasSkin::getCubeColor(int32_t key, float rgba[4]) const {
    const int* colour = kOtherKey;
    if (key >= 0 && key < CubeSkinSetting::kVariantCount) {
        const double u = static_cast<double>(std::rand()) / 2147483648.0;
        // With RAND_MAX at 2^31 - 1, u must reach about 0.871 for its fifth power to round to 1:
        // 0.9 gives 0.59 and takes the alternative, 0.8 gives 0.33 and does not. The draw is made
        // anew each time, so asking twice for one key can give two colours.
        const bool alternative = std::round(std::pow(u, 5.0)) == 1.0;
        colour = kColours[key][alternative ? 1 : 0];
    }
    for (int i = 0; i < 3; ++i) rgba[i] = static_cast<float>(colour[i]) / 255.0f;
    rgba[3] = 1.0f;
}

uint32_t CubeChristmasSkin::getSmallCubeName() const {
    static const Kesto::HashedName name("cube_christmas_small");
    return name.value;
}

uint32_t CubeChristmasSkin::getLargeCubeName() const {
    static const Kesto::HashedName name("cube_christmas_large");
    return name.value;
}
