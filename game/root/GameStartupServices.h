#pragma once
// What the game application's start-up, frame and shutdown ask of the subsystems around it
// (graphics settings and shader programs, profiler, fonts, events, user data and saves, audio,
// the game's input mapper, skins and menu texts). Each call has a small default here; the
// subsystems replace them as they arrive, and tests install a recording one.

#include <cstdint>
#include <memory>

namespace Kesto {
class InputMapper;
}

// One of the game's basic shader programs: its id and the defines of its two stages, in order.
struct BasicShaderProgram {
    int32_t id;
    const char* vertexDefines[3];
    const char* fragmentDefines[3];
};

// The seven basic programs in building order; both stages start from "shaders/Basic_vs.shl" and
// "shaders/Basic_fs.shl".
extern const BasicShaderProgram kBasicShaderPrograms[7];
// Built after them: the textured one-colour program's variant that applies only the colour's alpha,
// which the sprite batches of a colour with red, green and blue at 1 are drawn with.
extern const BasicShaderProgram kAlphaOnlyShaderProgram;

class GameStartupServices {
public:
    virtual ~GameStartupServices() = default;

    // The installed services (the defaults when none is installed); process-wide by nature: one start-up.
    static GameStartupServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(GameStartupServices* services);

    // Start-up, in the order the application calls them.
    // The game's graphics settings: binding-table sizes, two frames in flight, no validation.
    virtual void configureGraphics();
    // Registers the game's resource manager with the application's managers.
    virtual void addGameResourceManager();
    // Creates and starts the profiler (5 frames, 8192 CPU and 1024 GPU events a frame) and the
    // profiler window with its shortcuts F8 (pause), F9 (full screen) and F11 (export).
    virtual void startProfiler();
    // Registers the game's nine fonts with the font registry.
    virtual void registerGameFonts();
    virtual void registerEventTypes() {}
    // Reads the user data's online settings ("data.xml"); a missing or bad file keeps the defaults.
    virtual void loadUserData();
    // The save game listens to the players-data manager's local player.
    virtual void registerPlayersDataListener();
    // The skin manager reads the costume catalogue ("assets3d/SkinsList.json") unless it has.
    virtual void loadSkinCatalogue();
    // The audio manager's volume of a category (1 music, 2 sound effects).
    virtual void setCategoryVolume(int32_t category, float volume);
    // Lets the resource managers that load on the loading thread dispatch to it.
    virtual void dispatchToLoadingThread();
    // Builds the program and installs it under its id; false when none was handed out.
    virtual bool buildShaderProgram(const BasicShaderProgram& program);
    // The game's input mapper with its actions registered and its configuration read.
    // The input mapper with the input map loaded; a map that does not load is reported at
    // start-up as a game that cannot be played.
    virtual std::unique_ptr<Kesto::InputMapper> createInputMapper();
    // The maze's walls come from the wall template and layer files: when either cannot be read,
    // says at start-up that the game cannot be played (matches would have no walls). True when
    // both can be read.
    static bool checkWallFiles();
    static constexpr const char* kWallTemplatePath = "GD/Entities/Maze/Wall.gd";
    static constexpr const char* kWallLayerPath = "LD/Maze/Wall.ld";
    virtual void initSkinRemapTables() {}
    // A slot's language, applied by the save game, refreshes the menu texts.
    virtual void setMenuTextRefresher();

    // Screen changes: drop the drawables' layouts before the new size applies, and rebuild the
    // language-dependent menus afterwards.
    virtual void invalidateDrawableLayouts();
    // The meta state rebuilds its language-dependent menus.
    virtual void refreshMenuTexts();

    // Saved settings and user data.
    // The current save slot's sound switches.
    virtual bool isMusicDisabled();
    virtual bool isSFXDisabled();
    // The debug-tools flag; set with the dev menu by the configuration's "useDevMenu".
    virtual bool isDebugToolsEnabled();
    // The save game's progression load and reset.
    virtual void loadProgression();
    virtual void resetAllSaves();

    // Frame and life cycle.
    virtual void updateProfilerExport();
    virtual void displayProfiler();
    // The debug counters and the texture visualizer.
    virtual void displayDebugWindows();
    virtual void pushAudioPause() {}
    virtual void popAudioPause() {}
    virtual void setEnginePaused(bool paused) { (void)paused; }

    // Shutdown.
    virtual void closeProfiler();
    virtual void removeGameResourceManager();
    // Drops the program installed under the id, when there is one.
    virtual void releaseShaderProgram(int32_t id);
};
