#pragma once
// The league screen's medal strip: a horizontal row of 3D medals, one per league ranking from
// BRONZE 1 up, laid out around the displayed ranking (drawn large, with the next ranking beside
// it). Position p of a ranking (LeagueMedalIndex::position) lies at x = p x spacing in the strip's
// own space; the strip scrolls along that axis, its position being the x of the strip's centre.
//
// 28 medal slots draw the strip: slots 0 to 17 show BRONZE 1 to LEGENDARY 3, 18 to 25 LEGENDARY 4
// to 11, slot 26 the displayed ranking (large, spinning) and slot 27 the one after it. Slots 15 to
// 25 form a ring of 11 LEGENDARY medals reused for every LEGENDARY position p (slot
// (p - 15) mod 11 + 15); the displayed position is always drawn by slot 26 and the next by 27.
// Only positions up to LEGENDARY 1, or up to the ranking after the player's current one when that
// lies further, are drawn.
//
// The strip appears medal by medal from the left of what is seen, slides by one medal in 1700 ms
// when the player is promoted and, once allowed, is dragged sideways by touch (inside a band 350
// units high around it) or moved by the arrow keys, snapping to a whole medal when let go. The
// medals fan out: each is tilted 10 degrees per position away from the middle of what is seen.

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector3.h"
#include "engine/graphics/GameElement.h"
#include "engine/ui/ScrollableMenu.h"
#include "game/playerdata/LeagueRanking.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kesto {
class Drawable;
}
class MedalMenuSlot;

class MedalsLeagueMenuSlots : public Kesto::GameElement {
public:
    static constexpr int32_t kSlotCount = 28;
    static constexpr int32_t kTableSlots = 26;
    static constexpr int32_t kDisplayedSlot = 26;
    static constexpr int32_t kNextSlot = 27;
    static constexpr int32_t kRingFirst = 15;
    static constexpr int32_t kRingSize = 11;
    static constexpr float kSmallScale = 2.4f;
    static constexpr float kLargeScale = 4.8f;
    static constexpr int64_t kPromotionDurationMs = 1700;
    static constexpr int32_t kAppearStepMs = 100;
    static constexpr float kTiltStep = -10.0f;
    static constexpr float kTouchBandHeight = 350.0f;
    // The axis's top speed while coasting (list units per ms).
    static constexpr float kAxisTopSpeed = 2.3f;
    // The spacing used when the layout gives none (fewer than two children, or both at one x).
    static constexpr float kFallbackSpacing = 220.0f;
    // The most positions one paint walks through, whatever the transform makes of the screen.
    static constexpr int32_t kMaxVisibleSpan = 64;

    // The spacing of the "slots" element's definition: the x of its second child minus the x of
    // its first; 0 when it has fewer than two children or is no assembly.
    static float spacingOf(Kesto::Drawable* definition);
    // The ranking a slot 0 to 25 shows (BRONZE 1 to LEGENDARY 11); NONE for any other index.
    static LeagueRanking tableRanking(int32_t slot);
    // The slot that draws position p when the displayed ranking stands at `displayed`.
    static int32_t slotForPosition(int32_t p, int32_t displayed);

    // The spacing is taken from the definition (the fallback, said once, when it gives none).
    explicit MedalsLeagueMenuSlots(Kesto::Drawable* definition);
    ~MedalsLeagueMenuSlots() override;
    MedalsLeagueMenuSlots(const MedalsLeagueMenuSlots&) = delete;
    MedalsLeagueMenuSlots& operator=(const MedalsLeagueMenuSlots&) = delete;

    // The displayed ranking: the axis moves to it and every slot gets its ranking, scale and clips.
    void setRanking(const LeagueRanking& ranking);
    const LeagueRanking& getRanking() const { return m_ranking; }
    // Every slot at once, or medal by medal (hiding: each plays its hiding clip).
    void showSlots(bool show, bool animated);
    // The displayed medal shrinks and the next one grows, then the strip slides by one medal.
    void startPromotion();
    // The slide stops where it is.
    void finishPromotionScroll() { m_promotionDone = true; }
    // Dragging allowed until the next start.
    void enableScrolling() { m_scrollEnabled = true; }
    // Where the position after the displayed ranking shows on the screen (through the transform
    // of the last paint, with the perspective divide).
    Kesto::Vector3 getNextPositionOnScreen() const;
    void computeVisibleRange();

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    MedalMenuSlot* getSlot(int32_t index) const;
    float getSpacing() const { return m_spacing; }
    int32_t getFirstVisible() const { return m_firstVisible; }
    int32_t getLastVisible() const { return m_lastVisible; }
    float getAxisPosition() const;
    float getAxisExtent() const;
    const Kesto::ScrollableMenu::Motion& getAxis() const;
    bool isScrollEnabled() const { return m_scrollEnabled; }
    bool isPromoting() const { return m_promoting; }
    bool isPromotionDone() const { return m_promotionDone; }
    bool isTransformValid() const { return m_transformValid; }
    const Kesto::Matrix44& getTransform() const { return m_transform; }
    // What the last paint drew: (position, slot) pairs from left to right.
    const std::vector<std::pair<int32_t, int32_t>>& getLastPainted() const { return m_painted; }

private:
    class Axis;

    // The ranking a slot shows now: its table ranking, the displayed one, or the next one.
    LeagueRanking rankingOfSlot(int32_t slot) const;
    // The player's current ranking, from the league model.
    static LeagueRanking currentRanking();
    void handleInput(Kesto::Graphic* graphic);

    std::array<std::unique_ptr<MedalMenuSlot>, kSlotCount> m_slots;
    std::unique_ptr<Axis> m_axis;
    LeagueRanking m_ranking;
    int32_t m_firstVisible = -1;
    int32_t m_lastVisible = -1;
    bool m_scrollEnabled = false;
    float m_spacing = kFallbackSpacing;
    int64_t m_promotionElapsedMs = 0;
    bool m_promoting = false;
    bool m_promotionDone = false;
    Kesto::Matrix44 m_transform;
    bool m_transformValid = false;
    std::vector<std::pair<int32_t, int32_t>> m_painted;
};
