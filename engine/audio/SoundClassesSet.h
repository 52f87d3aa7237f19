#pragma once
// The class set of the sound classes: built on first use, when it registers every sound class
// description; the game application makes it a child of the default set.

#include "engine/reflection/Reflective.h"

namespace Kesto {

class SoundClassesSet : public ClassesSet {
public:
    SoundClassesSet();
};

SoundClassesSet& getSoundClassesSet();

} // namespace Kesto
