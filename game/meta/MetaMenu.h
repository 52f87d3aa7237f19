#pragma once
// A front-end menu as the meta state sees it: an element that holds the requests its buttons set
// (a finished flag, a start or back request, a chosen action or slot, a return and a next state),
// which the meta state's rules poll every frame. Start and stop clear the requests. A menu may
// show a picture (the view of a named drawable) until its own layout is drawn.
//
// The menus that lead through start-up set their requests themselves when started; every other
// menu only holds what is written into it.

#include "engine/app/GameElement.h"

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

    bool m_finished = false;
    bool m_startRequested = false;
    bool m_backRequested = false;
    int32_t m_action = 0;
    int32_t m_chosenSlot = 0;
    int32_t m_returnState = 0;
    int32_t m_nextState = -1;

private:
    std::string m_name;
    Kesto::GameElement* m_picture = nullptr; // owned
    bool m_pictureLoaded = false;
};
