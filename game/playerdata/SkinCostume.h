#pragma once
// A title character's costume: three skin elements (body, face, hat), each a skin name and the
// part type it dresses.

#include <array>
#include <cstdint>
#include <string>

struct SkinElement {
    std::string name = "Default";
    int32_t partType = 0;
    bool operator==(const SkinElement&) const = default;
};

struct SkinCostume {
    // The part type of the hat: costume elements above part type 1 are applied to the character.
    static constexpr int32_t kHatPart = 2;

    // Three elements named "Default" of part types 0, 1 and 2.
    SkinCostume() {
        for (int32_t i = 0; i < 3; ++i) elements[static_cast<size_t>(i)].partType = i;
    }
    bool operator==(const SkinCostume&) const = default;

    std::array<SkinElement, 3> elements;
};
