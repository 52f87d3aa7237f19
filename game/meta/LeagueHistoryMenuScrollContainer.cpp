/*
 * Measures the row of cards for the list that scrolls it; start() and stop() switch the row active
 * and visible, and its own step does no work.
 */
#include "game/meta/LeagueHistoryMenuScrollContainer.h"

#include "game/meta/LeagueHistoryMenuButtonCardDrawable.h"

#include <algorithm>

using namespace Kesto;

LeagueHistoryMenuScrollContainer::LeagueHistoryMenuScrollContainer(uint16_t gap) : GameElementAggregate(false), m_gap(gap) {}

LeagueHistoryMenuScrollContainer::~LeagueHistoryMenuScrollContainer() { clear(); }

void LeagueHistoryMenuScrollContainer::start() {
    setActive(true);
    setVisible(true);
}

void LeagueHistoryMenuScrollContainer::stop() {
    setActive(false);
    setVisible(false);
}

int32_t LeagueHistoryMenuScrollContainer::execute(int64_t dt) {
    (void)dt;
    return -1;
}

AARectangle LeagueHistoryMenuScrollContainer::getBoundingBox() {
    const uint16_t count = getChildCount();
    if (count == 0) return AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    float width = 0.0f, firstWidth = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (uint16_t i = 0; i < count; ++i) {
        GameElement* child = getChild(i);
        auto* card = dynamic_cast<LeagueHistoryMenuButtonCardDrawable*>(child);
        const AARectangle box = child ? child->getBoundingBox() : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
        // A card is measured by its own width, another child by its bounding box, and a null child
        // counts as zero wide.
        const float w = card ? card->getWidth() : box.getWidth();
        if (i == 0) firstWidth = w;
        width += w;
        minY = i == 0 ? box.minY : std::min(minY, box.minY);
        maxY = i == 0 ? box.maxY : std::max(maxY, box.maxY);
    }
    // Adds a gap for each card, the last included: three cards 400 wide with a gap of 10 give
    // 1230, so the box runs from -390 to 840.
    if (count > 1) width += static_cast<float>(count) * m_gap;
    const float left = -firstWidth / 2.0f - kLeftMargin;
    return AARectangle(left, minY, left + width, maxY);
}
