#include "game/presentation/GAMEDrawableRepository.h"

#include <memory>

namespace {
// The sprites read from the data folder: read once for the process, every game draws the same.
std::unique_ptr<GAMEDrawableRepository> s_repository;
}

GAMEDrawableRepository::GAMEDrawableRepository(const char* folder)
    : DrawableRepository(folder, "sprites.xml", kModeXml) {}

GAMEDrawableRepository* GAMEDrawableRepository::create(const char* folder) {
    // The old one goes first, so that its drawables give their indices back to the manager.
    s_repository.reset();
    s_repository = std::make_unique<GAMEDrawableRepository>(folder);
    return s_repository.get();
}

void GAMEDrawableRepository::destroy() { s_repository.reset(); }
