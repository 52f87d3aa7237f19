/*
 * Names, compares and stores costume parts. A part type doubles as the index of its slot and of
 * its key, so the three orders must agree.
 */
#include "game/playerdata/SkinCostume.h"

#include "engine/core/hash/HashedName.h"

using Kesto::reflectField;
using Kesto::reflectObject;

KESTO_DEFINE_CLASS_DESC(SkinElement, "SkinElement", nullptr)
KESTO_DEFINE_CLASS_DESC(SkinCostume, "SkinCostume", nullptr)

namespace {

constexpr const char* kCostumeKeys[3] = {"skinElementArms", "skinElementLegs", "skinElementHat"};

// The constant exists for its initialiser, which registers both classes during static
// initialisation.
[[maybe_unused]] const bool s_registered = [] {
    registerSkinClasses(Kesto::ClassesSet::staticDefault());
    return true;
}();

} // namespace

const char* SkinElement::partWord(int32_t type) {
    switch (type) {
    case kArms: return "ARMS";
    case kLegs: return "LEGS";
    case kHat: return "HAT";
    default: return nullptr;
    }
}

// The part word keeps equal names apart: "Default" arms and legs hash "ARMSDefault" and
// "LEGSDefault".
uint32_t SkinElement::getTextId() const {
    const char* word = partWord(partType);
    if (!word) return Kesto::HashedName("Unknown").value;
    return Kesto::HashedName((std::string(word) + name).c_str()).value;
}

// The part type is not stored, so a read element keeps the type it had.
void SkinElement::reflect(Kesto::ReflectiveFunctor& f) { reflectField(f, name, "skinSet"); }

SkinCostume::SkinCostume() {
    // The slots start without a part type, so this assignment also sets it; later ones change the
    // name alone.
    for (int32_t type = 0; type < 3; ++type) elements[static_cast<size_t>(type)] = SkinElement(kDefaultName, type);
}

void SkinCostume::setElement(const SkinElement& element) {
    // Guards the index below: kNoPart (-1) would fall outside the array.
    if (element.partType < SkinElement::kArms || element.partType > SkinElement::kHat) return;
    elements[static_cast<size_t>(element.partType)].name = element.name;
}

bool SkinCostume::contains(const SkinElement& element) const {
    for (const SkinElement& slot : elements)
        if (slot.partType == element.partType && slot.name == element.name) return true;
    return false;
}

void SkinCostume::resetToDefault() {
    for (SkinElement& slot : elements) slot.name = kDefaultName;
}

void SkinCostume::reflect(Kesto::ReflectiveFunctor& f) {
    for (size_t i = 0; i < elements.size(); ++i) reflectObject(f, elements[i], kCostumeKeys[i]);
}

void registerSkinClasses(Kesto::ClassesSet& set) {
    set.registerClass(&SkinElement::classDesc());
    set.registerClass(&SkinCostume::classDesc());
}
