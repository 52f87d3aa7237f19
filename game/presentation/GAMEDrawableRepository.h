#pragma once
// The game's drawable repository: the file "sprites.xml" of a folder ("gfx" for the game) and the
// files it includes, in the XML form. The shell creates it on the first frame, before the
// application starts, and it lives for the whole run.

#include "engine/sprites/DrawableRepository.h"

class GAMEDrawableRepository : public Kesto::DrawableRepository {
public:
    explicit GAMEDrawableRepository(const char* folder);

    // The repository over the folder (replacing an earlier one), kept until destroy.
    static GAMEDrawableRepository* create(const char* folder);
    static void destroy();
};
