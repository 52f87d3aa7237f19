#pragma once
// A title character's costume: three skin elements (arms, legs and hat), each a part name of the
// skin catalogue and the part type it dresses.

#include "engine/reflection/Reflective.h"

#include <array>
#include <cstdint>
#include <string>

// One costume part: its name as the catalogue lists it ("Default" for the part every character
// starts with) and its part type. Assigning an element copies the name, and the part type only
// into an element that has none (-1), so a costume slot keeps its own part type. Saved as the
// name alone under "skinSet": the slot tells the type.
class SkinElement : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kArms = 0;
    static constexpr int32_t kLegs = 1;
    static constexpr int32_t kHat = 2;
    static constexpr int32_t kNoPart = -1;

    // An empty name and no part type, as the reflection factory makes it.
    SkinElement() = default;
    SkinElement(std::string elementName, int32_t type) : name(std::move(elementName)), partType(type) {}
    SkinElement(const SkinElement&) = default;
    SkinElement& operator=(const SkinElement& other) {
        name = other.name;
        if (partType == kNoPart) partType = other.partType;
        return *this;
    }
    bool operator==(const SkinElement& o) const { return name == o.name && partType == o.partType; }

    // The hashed name (recorded in the name database) of the part word and the name joined:
    // "ARMS", "LEGS" or "HAT" by part type, so the hat "chief" has the id of "HATchief"; any
    // other part type gives the id of "Unknown". The catalogue and the weekly gifts are keyed by it.
    uint32_t getTextId() const;
    // "ARMS", "LEGS", "HAT", or null for another part type.
    static const char* partWord(int32_t type);

    void reflect(Kesto::ReflectiveFunctor& f);

    std::string name;
    int32_t partType = kNoPart;
};

// The three parts a character wears, in the order arms, legs, hat: the slot of a part type is
// elements[part type]. Copied by value; saved as "skinElementArms", "skinElementLegs" and
// "skinElementHat", each holding its "skinSet".
class SkinCostume : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // The part type of the hat: costume elements above part type 1 are applied to the character.
    static constexpr int32_t kHatPart = SkinElement::kHat;
    static constexpr const char* kDefaultName = "Default";

    // Three elements named "Default" of part types 0, 1 and 2.
    SkinCostume();
    bool operator==(const SkinCostume& o) const { return elements == o.elements; }

    SkinElement& skinElementArms() { return elements[SkinElement::kArms]; }
    SkinElement& skinElementLegs() { return elements[SkinElement::kLegs]; }
    SkinElement& skinElementHat() { return elements[SkinElement::kHat]; }
    const SkinElement& skinElementArms() const { return elements[SkinElement::kArms]; }
    const SkinElement& skinElementLegs() const { return elements[SkinElement::kLegs]; }
    const SkinElement& skinElementHat() const { return elements[SkinElement::kHat]; }

    // The element's name into the slot of its part type; another part type changes nothing.
    void setElement(const SkinElement& element);
    // A slot has the element's part type and name.
    bool contains(const SkinElement& element) const;
    // Every slot back to "Default".
    void resetToDefault();

    void reflect(Kesto::ReflectiveFunctor& f);

    std::array<SkinElement, 3> elements;
};

// Enters "SkinElement" and "SkinCostume" into a class set (the default set gets them at start-up).
void registerSkinClasses(Kesto::ClassesSet& set);
