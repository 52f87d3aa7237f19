#pragma once
// The flash where a new medal lands after a promotion: the league layout's "badge_win_fx" view,
// painted at the screen point of the medal strip's position after the displayed ranking. The
// league screen starts and stops it.

#include "engine/graphics/GameElementWrapper.h"

class MedalsLeagueMenuSlots;

class BadgeWinFX : public Kesto::GameElementWrapper {
public:
    // The effect's view is owned from now on; the strip is not.
    BadgeWinFX(Kesto::GameElement* effect, const MedalsLeagueMenuSlots* target);

    void setTarget(const MedalsLeagueMenuSlots* target) { m_target = target; }
    // The current transform with its translation moved to the strip's next position.
    void paint(Kesto::Graphic* graphic) override;

private:
    const MedalsLeagueMenuSlots* m_target;
};
