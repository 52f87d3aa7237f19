#pragma once
// The content of a help slideshow's list (see GhostsHelpMenu.h).

#include "engine/app/GameElementAggregate.h"
#include "game/meta/HelpSlideshowMember.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {
class GameElementWrapper;
} // namespace Kesto

class GhostsHelpMenuButtonCardDrawable;

// The content of the slideshow list: the view of the element "slideshow" (holding the first card)
// followed by the created cards. Its range spans the pages side by side plus the member's margins.
class GhostsHelpMenuScrollContainer : public Kesto::GameElementAggregate {
public:
    GhostsHelpMenuScrollContainer(const HelpSlideshowMember& member, uint16_t gap);
    ~GhostsHelpMenuScrollContainer() override;

    // The first child, owned from then on.
    void setFirstChild(Kesto::GameElement* view);
    void addCard(GhostsHelpMenuButtonCardDrawable* card);
    Kesto::GameElement* getFirstChild() const;
    uint16_t getGap() const { return m_gap; }

    // Only the first child is loaded, started and run here: the cards are the controller's.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    void restart() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    Kesto::AARectangle getBoundingBox() override;

private:
    const HelpSlideshowMember& m_member;
    std::unique_ptr<Kesto::GameElementWrapper> m_first;
    std::vector<GhostsHelpMenuButtonCardDrawable*> m_cards; // not owned
    uint16_t m_gap;
};
