#include "engine/audio/SoundClassesSet.h"

namespace Kesto {

// The engine defines no sound class yet: the set starts empty and sound classes register here.
SoundClassesSet::SoundClassesSet() = default;

SoundClassesSet& getSoundClassesSet() {
    static SoundClassesSet set;
    return set;
}

} // namespace Kesto
