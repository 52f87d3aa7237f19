#pragma once
// The league screen's gauge towards the next promotion ("NextGauge"): the animated bar
// ("Next_Medal_Gauge", pulsing while it fills), the victories as "value / total"
// ("txt_Nextpromotion_Number") under the label "txt_Nextpromotion_Label", the next medal in 3D
// ("Next_Medal", swinging, tilted) and the points counter ("medalCounter": states 0 to 2, and
// "2long" for a long count of two or more).

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DynamicDrawableMenu.h"
#include "game/playerdata/LeagueRanking.h"

#include <cstdint>

class MedalMenuSlot;
class MyAnimatedGauge;
namespace MenuUtils {
class MyTextLabel;
}

class LeagueNextMedalGauge : public Kesto::DynamicDrawableMenu {
public:
    static constexpr uint32_t kDefaultLayout = Kesto::djb2Hash("NextGauge");
    // The bar's pulse while it fills: alpha + 0.5 + 0.5 x sin(pi / 2 + 2 pi x 5 Hz x t).
    static constexpr float kPulseAmplitude = 0.5f;
    static constexpr float kPulseFrequency = 5.0f;
    static constexpr double kPulsePhase = 1.5707963705;
    static constexpr float kPulseOffset = 0.5f;
    static constexpr float kNextMedalScale = 1.3f;
    static constexpr float kNextMedalTilt = -15.0f;

    explicit LeagueNextMedalGauge(uint32_t layoutNameHash = kDefaultLayout);

    void setNumberText(const char* text);
    // The bar at once, or ramped over the duration.
    void setFillNow(float fraction);
    void animateFill(int64_t durationMs, float fraction);
    // True without a bar.
    bool isFillDone() const;
    // A new ranking restarts the medal.
    void setNextMedal(const LeagueRanking& ranking);
    // At once, or with the bounce in (and its sound) / the hiding clip.
    void showMedal(bool show, bool animated);
    // clamp(count, 0, 2); "2long" for two or more when allowed.
    void setCounter(int32_t count, bool allowLong);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    void stop() override;
    void paint(Kesto::Graphic* graphic) override;

    MyAnimatedGauge* getGauge() const { return m_gauge; }
    MedalMenuSlot* getNextMedal() const { return m_nextMedal; }
    Kesto::GameElement* getCounter() const { return m_counter; }
    MenuUtils::MyTextLabel* getNumberLabel() const { return m_number; }
    MenuUtils::MyTextLabel* getTitleLabel() const { return m_label; }

private:
    MyAnimatedGauge* m_gauge = nullptr;         // held by the layout
    MenuUtils::MyTextLabel* m_number = nullptr; // held by the layout
    MenuUtils::MyTextLabel* m_label = nullptr;  // held by the layout
    MedalMenuSlot* m_nextMedal = nullptr;       // held by the layout
    Kesto::GameElement* m_counter = nullptr;    // held by the layout
};
