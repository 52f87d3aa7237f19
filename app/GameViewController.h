#pragma once
// Owns the game view (the window, or none when headless) and the display link, and runs the
// render loop: the first tick builds and initialises the game's application, every tick runs
// one frame of it.

#include "app/CommandLine.h"
#include "platform/shell/DisplayLink.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
class GAMEApplication;

class GameViewController {
public:
    using ApplicationFactory = std::function<GAMEApplication*()>;

    explicit GameViewController(const ShellOptions& options);
    ~GameViewController();

    // Creates the view (a resizable window unless headless) and the display link. False, with the
    // reason, when a window was wanted and none with a Vulkan surface can be made.
    bool loadView(std::string& error);
    void renderLoop();
    void pause();
    void resume();

    void setApplicationFactory(ApplicationFactory factory) { m_factory = std::move(factory); }
    // The application object built on the first tick (null before it).
    static GAMEApplication* getApplication();
    static void destroyApplication();
    bool isFirstTickDone() const { return m_firstTickDone; }
    Kesto::DisplayLink* getDisplayLink() { return m_displayLink.get(); }
    SDL_Window* getView() const { return m_view; }
    bool isHeadless() const { return m_view == nullptr; }
    const ShellOptions& getOptions() const { return m_options; }

private:
    ShellOptions m_options;
    SDL_Window* m_view = nullptr;
    std::unique_ptr<Kesto::DisplayLink> m_displayLink;
    ApplicationFactory m_factory;
    bool m_firstTickDone = false;
};
