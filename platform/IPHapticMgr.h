#pragma once
// The platform haptic manager: each feedback is a short rumble on every connected game
// controller that can rumble; without one it plays nothing.

#include "engine/input/HapticMgr.h"

#include <cstdint>
#include <memory>

namespace Kesto {

// One kind of feedback: the strength of the two rumble motors and how long it lasts.
struct HapticFeedback {
    uint16_t lowFrequency;
    uint16_t highFrequency;
    uint32_t durationMs;
};

class HapticGenerator {
public:
    explicit HapticGenerator(const HapticFeedback& feedback) : m_feedback(feedback) {}
    void prepare() { m_prepared = true; }
    bool isPrepared() const { return m_prepared; }
    // Rumbles the pads; answers how many took the feedback.
    int32_t play() const;
    const HapticFeedback& getFeedback() const { return m_feedback; }

private:
    HapticFeedback m_feedback;
    bool m_prepared = false;
};

class IPHapticMgr : public HapticMgr {
public:
    static constexpr HapticFeedback kHeavy{0xffff, 0xffff, 60};
    static constexpr HapticFeedback kMedium{0xa000, 0xa000, 40};
    static constexpr HapticFeedback kLight{0x5000, 0x5000, 25};
    static constexpr HapticFeedback kSelection{0x0000, 0x3000, 15};
    static constexpr HapticFeedback kSuccess{0x8000, 0xc000, 80};

    void init() override;
    void close() override;
    void prepare() override;
    void impact() override { play(m_heavy.get()); }
    void impactLight() override { play(m_light.get()); }
    void impactMedium() override { play(m_medium.get()); }
    void impactHeavy() override { play(m_heavy.get()); }
    void selection() override { play(m_selection.get()); }
    void notifySuccess() override { playOnce(kSuccess); }
    void selectionOnce() override { playOnce(kSelection); }
    void impactHeavyOnce() override { playOnce(kHeavy); }
    void poll() override {}
    float getLevel() override { return 0.0f; }

    bool hasGenerators() const { return m_heavy != nullptr; }
    // The feedback played last and how many feedbacks were played (whether or not a pad rumbled).
    const HapticFeedback* getLastFeedback() const { return m_played > 0 ? &m_last : nullptr; }
    int32_t getPlayedCount() const { return m_played; }

private:
    void play(const HapticGenerator* generator);
    void playOnce(const HapticFeedback& feedback);

    std::unique_ptr<HapticGenerator> m_heavy, m_medium, m_light, m_selection;
    HapticFeedback m_last{};
    int32_t m_played = 0;
};

} // namespace Kesto
