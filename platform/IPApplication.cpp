/*
 * Builds the platform managers in the constructor and brings the game up in init: device, then
 * persistence, then graphics, then the base application. The managers are owned here but reached
 * through their singletons, so init, terminate and showAlert also cope with a missing one. Pausing
 * and resuming wrap the base class's work with that of the splash video.
 */
#include "platform/IPApplication.h"
#include "platform/PlatformImageDecoding.h"

#include "engine/core/log/Log.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/files/PersistentMgr.h"
#include "platform/AppleLocalNotificationMgr.h"
#include "platform/AppleTimeMgr.h"
#include "platform/IPAudioMgr.h"
#include "platform/IPBrowserMgr.h"
#include "platform/IPDeviceMgr.h"
#include "platform/IPFileMgr.h"
#include "platform/IPHapticMgr.h"
#include "platform/IPInputMgr.h"
#include "platform/IPTextMgr.h"
#include "platform/shell/SplashVideo.h"

#include <SDL.h>

#include <cstdio>

namespace Kesto {

// Members are destroyed in reverse order of declaration, notifications first and time last;
// reordering them changes the shutdown order.
struct IPApplication::OwnedManagers {
    std::unique_ptr<TimeMgr> time;
    std::unique_ptr<InputMgr> input;
    std::unique_ptr<HapticMgr> haptics;
    std::unique_ptr<IPBrowserMgr> browser;
    std::unique_ptr<FileMgr> files;
    std::unique_ptr<DeviceMgr> device;
    std::unique_ptr<AudioMgr> audio;
    std::unique_ptr<PersistentMgr> persistence;
    std::unique_ptr<TextMgr> text;
    std::unique_ptr<LocalNotificationMgr> notifications;
};

IPApplication::IPApplication(bool createManagers) : m_owned(std::make_unique<OwnedManagers>()) {
    // The owner struct exists even here, with all its pointers null.
    if (!createManagers) return;
    installPlatformImageDecoder();
    // An existing time manager is kept and stays outside this object's ownership.
    if (!TimeMgr::getSingleton()) m_owned->time = std::make_unique<AppleTimeMgr>();
    m_owned->input = std::make_unique<IPInputMgr>();
    m_owned->haptics = std::make_unique<IPHapticMgr>();
    m_owned->haptics->init();
    m_owned->browser = std::make_unique<IPBrowserMgr>();
    m_owned->files = std::make_unique<IPFileMgr>();
    m_owned->device = std::make_unique<IPDeviceMgr>();
    m_owned->audio = std::make_unique<IPAudioMgr>();
    // Audio opens its device during construction, before init() runs.
    m_owned->audio->init();
    m_owned->persistence = std::make_unique<IPPersistentMgr>();
    m_owned->text = std::make_unique<IPTextMgr>();
    m_owned->notifications = std::make_unique<AppleLocalNotificationMgr>();
}

// Defined here because unique_ptr needs the complete OwnedManagers type to delete it, and the
// header only declares it.
IPApplication::~IPApplication() = default;

void IPApplication::init() {
    logMessage("[app] IPApplication::init()\n");
    logMessage("[app] DeviceMgr init\n");
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        // The design size is set first so that the device manager already has it when it
        // initialises.
        device->setDesignSize(static_cast<int32_t>(getDesignWidth()), static_cast<int32_t>(getDesignHeight()));
        device->init();
    }
    logMessage("[app] PersistentMgr init\n");
    if (PersistentMgr* persistence = PersistentMgr::getSingleton()) persistence->init();
    VKGraphicContext* context = VKGraphicContext::get();
    context->recreateSwapchainIfNeeded(1, 1);
    context->init(VKGraphicContext::getGameView(), 0);
    Application::init();
}

void IPApplication::endFrame() { VKGraphicContext::get()->endFrame(); }

void IPApplication::pause() {
    // The video stops before the application pauses and restarts after it has resumed, so the two
    // methods mirror each other.
    pauseSplashVideo();
    Application::pause();
}

void IPApplication::resume() {
    Application::resume();
    resumeSplashVideo();
}

void IPApplication::setIdleTimerEnabled(bool enabled) {
    // The idle timer corresponds to SDL's screen saver setting: disabling it keeps the screen
    // awake.
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void IPApplication::terminate() {
    // Closes the audio device but destroys no manager; those live until this object goes.
    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->close();
}

void IPApplication::showAlert(const char* titleKey, const char* messageKey) {
    // The alert's texts are those of the two keys in the current language.
    char title[1000];
    char message[1000];
    if (TextMgr* text = TextMgr::getSingleton()) {
        text->getString(titleKey, title, sizeof title);
        text->getString(messageKey, message, sizeof message);
    } else {
        // Without a text manager the keys themselves are shown, a null key as an empty string, cut
        // to 999 bytes.
        std::snprintf(title, sizeof title, "%s", titleKey ? titleKey : "");
        std::snprintf(message, sizeof message, "%s", messageKey ? messageKey : "");
    }
    // The alert goes to standard error, and the call returns without waiting for an answer.
    std::fprintf(stderr, "%s: %s [OK]\n", title, message);
}

} // namespace Kesto
