#pragma once
// A front-end menu as the meta state sees it: an element that holds the requests its buttons set
// (a finished flag, a start or back request, a chosen action or slot, a return and a next state),
// which the meta state's rules poll every frame. Start and stop clear the requests. A menu may
// show a picture (the view of a named drawable) until its own layout is drawn.
//
// The menus that lead through start-up set their requests themselves when started; every other
// menu only holds what is written into it.

#include "engine/graphics/GameElement.h"

#include <cstdint>
#include <string>
#include <vector>

class MetaMenu : public Kesto::GameElement {
public:
    // The picture is the view of the drawable of that hash; none for 0, without a repository or
    // for an unknown name.
    explicit MetaMenu(const char* name, uint32_t pictureHash = 0);
    ~MetaMenu() override;
    MetaMenu(const MetaMenu&) = delete;
    MetaMenu& operator=(const MetaMenu&) = delete;

    const std::string& getName() const { return m_name; }
    Kesto::GameElement* getPicture() const { return m_picture; }

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // Clears every request (start and stop do).
    virtual void clearRequests();

    // Names of deleted menus are appended here while set (null: none kept).
    static void setDeletionLog(std::vector<std::string>* log);

    // A change of screen resolution: the menu builds its drawable again for the new size (the
    // picture let go and taken again, started again when it was running). The names of rebuilt
    // menus are appended to the rebuild log while one is set.
    virtual void rebuildDrawable();
    static void setRebuildLog(std::vector<std::string>* log);
    // The customization's list opens on that category (part type 0 arms, 1 legs, 2 hat).
    virtual void selectCategory(int32_t partType) { m_category = partType; }

    bool m_finished = false;
    bool m_startRequested = false;
    bool m_backRequested = false;
    int32_t m_action = 0;
    int32_t m_chosenSlot = 0;
    int32_t m_returnState = 0;
    int32_t m_nextState = -1;

    // Requests of the menus' own buttons.
    bool m_readyRequested = false;
    bool m_controlsRequested = false;
    bool m_helpRequested = false;
    bool m_customizeRequested = false;
    bool m_quitRequested = false;
    bool m_roomRequested = false;
    bool m_accepted = false;
    // The other buttons' requests, one bit each (Flag); start and stop clear them too.
    enum Flag : uint32_t {
        kCreditsFlag = 1u << 0,
        kLanguageFlag = 1u << 1,
        kTutorialFlag = 1u << 2,
        kWhatsNewFlag = 1u << 3,
        kTitleFlag = 1u << 4,
        kLanguageChangedFlag = 1u << 5,
        kContinueFlag = 1u << 6,
        kPlayFlag = 1u << 7,
        kBackToMenuFlag = 1u << 8,
        kBackToLeagueFlag = 1u << 9,
        kPowerUpFlag = 1u << 10,
        kPowerDownFlag = 1u << 11,
        kSkinFlag = 1u << 12,
        kLaunchFlag = 1u << 13,
        kRulesFlag = 1u << 14,
        kSettingsFlag = 1u << 15,
    };
    uint32_t m_flags = 0;
    bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag) { m_flags |= flag; }
    void clearFlag(Flag flag) { m_flags &= ~static_cast<uint32_t>(flag); }

    // Values written by the meta state before it shows the menu; start and stop keep them.
    bool m_firstTime = false;
    // The privacy screen's online mode once accepted: 0 party, 1 battle arena (-1 none).
    int32_t m_nextOnlineMode = -1;
    // The league help opened from the league, the league opened from the main menu.
    bool m_openedFrom = false;
    // The customization's chosen category (-1 none yet).
    int32_t m_category = -1;

private:
    std::string m_name;
    Kesto::GameElement* m_picture = nullptr; // owned
    bool m_pictureLoaded = false;
};
