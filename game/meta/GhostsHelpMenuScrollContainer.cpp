#include "game/meta/GhostsHelpMenuScrollContainer.h"

#include "engine/graphics/GameElementWrapper.h"
#include "game/meta/GhostsHelpMenuButtonCardDrawable.h"

#include <algorithm>

using namespace Kesto;

namespace {
using Card = GhostsHelpMenuButtonCardDrawable;
using Member = HelpSlideshowMember;
} // namespace

GhostsHelpMenuScrollContainer::GhostsHelpMenuScrollContainer(const HelpSlideshowMember& member, uint16_t gap)
    : GameElementAggregate(false), m_member(member), m_gap(gap) {}

GhostsHelpMenuScrollContainer::~GhostsHelpMenuScrollContainer() { clear(); }

void GhostsHelpMenuScrollContainer::setFirstChild(GameElement* view) {
    if (m_first) return;
    m_first = std::make_unique<GameElementWrapper>();
    m_first->setElement(view, GameElementWrapper::kForwardLoad | GameElementWrapper::kOwnsElement);
    insertFront(m_first.get());
}

void GhostsHelpMenuScrollContainer::addCard(Card* card) {
    m_cards.push_back(card);
    add(card);
}

GameElement* GhostsHelpMenuScrollContainer::getFirstChild() const { return m_first.get(); }

void GhostsHelpMenuScrollContainer::load() {
    if (m_first) m_first->load();
}

void GhostsHelpMenuScrollContainer::unload() {
    if (m_first) m_first->unload();
}

void GhostsHelpMenuScrollContainer::start() {
    setActive(true);
    setVisible(true);
    if (m_first) m_first->start();
}

void GhostsHelpMenuScrollContainer::stop() {
    if (m_first) m_first->stop();
}

void GhostsHelpMenuScrollContainer::stopNow() {
    if (m_first) m_first->stopNow();
}

void GhostsHelpMenuScrollContainer::restart() {
    if (m_first) m_first->restart();
}

bool GhostsHelpMenuScrollContainer::isStopped() { return !m_first || m_first->isStopped(); }

int32_t GhostsHelpMenuScrollContainer::execute(int64_t dt) {
    if (m_first) m_first->execute(dt);
    return -1;
}

AARectangle GhostsHelpMenuScrollContainer::getBoundingBox() {
    if (getChildCount() == 0) return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const float firstWidth = m_first ? m_first->getBoundingBox().getWidth() : 0.0f;
    float pages = firstWidth;
    for (Card* card : m_cards) pages += card->getWidth();
    if (getChildCount() > 1) pages += static_cast<float>(getChildCount()) * m_gap;
    // The y range: every child's (the weekly gift's: its cards' only).
    bool any = false;
    float minY = 0.0f, maxY = 0.0f;
    for (uint16_t i = 0; i < getChildCount(); ++i) {
        GameElement* child = getChild(i);
        if (!child || (m_member.kind == Member::kWeeklyGift && child == m_first.get())) continue;
        const AARectangle box = child->getBoundingBox();
        minY = any ? std::min(minY, box.minY) : box.minY;
        maxY = any ? std::max(maxY, box.maxY) : box.maxY;
        any = true;
    }
    // The range is as wide as the pages, the gaps and the member's margins together. The cards are
    // centred on their origins and the first one stands at -W/2 (the weekly gift's further right):
    // the range begins at the first card's left edge, so that the first page fills the view at the
    // start and a page brought to the middle of the view shows whole; the margins are room after
    // the last page.
    const float total = pages + m_member.marginLeft + m_member.marginRight;
    const float left = -total / 2.0f + m_member.firstCardShift - firstWidth / 2.0f;
    return AARectangle(left, minY, left + total, maxY);
}
