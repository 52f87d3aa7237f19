/*
 * Hands out the start-up services of the process: get() answers the installed object, or one
 * shared default while none is installed. The default makes a plain input mapper and takes the
 * debug-tools switch from the configuration.
 */
#include "game/world/GameStartupServices.h"

#include "engine/core/input/InputMapper.h"
#include "game/world/GameParams.h"

const BasicShaderProgram kBasicShaderPrograms[7] = {
    {0, {}, {}},
    {2, {}, {"UNIFORM_COLOR"}},
    {1, {"VERTEX_COLOR"}, {"VERTEX_COLOR"}},
    {4, {"TEXTURE"}, {"TEXTURE"}},
    {13, {"PREMUL_ALPHA", "VERTEX_COLOR", "TEXTURE"}, {"VERTEX_COLOR", "TEXTURE"}},
    {6, {"TEXTURE"}, {"TEXTURE", "UNIFORM_COLOR"}},
    {5, {"TEXTURE", "VERTEX_COLOR"}, {"TEXTURE", "VERTEX_COLOR"}},
};

namespace {
// Not owned: nothing here deletes it, so it must outlive its installation.
GameStartupServices* s_installed = nullptr;
}

GameStartupServices& GameStartupServices::get() {
    static GameStartupServices defaults;
    return s_installed ? *s_installed : defaults;
}

void GameStartupServices::install(GameStartupServices* services) { s_installed = services; }

std::unique_ptr<Kesto::InputMapper> GameStartupServices::createInputMapper() {
    return std::make_unique<Kesto::InputMapper>();
}

bool GameStartupServices::isDebugToolsEnabled() { return getConfig().useDevMenu; }
