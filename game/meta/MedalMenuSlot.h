#pragma once
// One animated 3D league medal inside a menu, standing at the "icon" element of the layout
// "3DMedalSlot". The medal plays two clip layers: layer 0 one-shot clips (a bounce in, a
// scale-up on a promotion, a hiding clip), each going on with its follow-up once finished, and
// layer 1 a loop (idle, swing, spin). A clip may be asked for with a delay, the slot may be shown
// or hidden after a delay, and the medal is drawn at a scale and turned by a tilt about the view
// axis. A ranking of material NONE has no medal: the slot then draws nothing.
//
// Steps are the frame's milliseconds; nothing here reads a clock. A model or clip missing from the
// resource tree leaves a medal that draws nothing; the slot goes on without it.

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DynamicDrawableMenu.h"
#include "game/playerdata/LeagueRanking.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class MedalMenu;

class MedalMenuSlot : public Kesto::DynamicDrawableMenu {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("3DMedalSlot");
    static constexpr uint32_t kIcon = Kesto::djb2Hash("icon");
    // The medal's clips.
    static constexpr uint32_t kAppearBounce = Kesto::djb2Hash("appear bounce");
    static constexpr uint32_t kDisappearAnticipation = Kesto::djb2Hash("disappear anticipation");
    static constexpr uint32_t kScaleUp = Kesto::djb2Hash("scale up");
    static constexpr uint32_t kScaleDown = Kesto::djb2Hash("scale down");
    static constexpr uint32_t kIdle = Kesto::djb2Hash("Idle");
    static constexpr uint32_t kIdleScaleX2 = Kesto::djb2Hash("Idle scalex2");
    static constexpr uint32_t kIdleSwing = Kesto::djb2Hash("Idle swing");
    static constexpr uint32_t kSpinBiased = Kesto::djb2Hash("Spin biased");
    static constexpr uint32_t kSpin = Kesto::djb2Hash("Spin");

    // Enters the clip names above into the hashed-name database.
    static void registerClipNames();
    // The one-shot clip that follows a finished one: "Idle scalex2" after "scale up", else "Idle".
    static uint32_t followUpOf(uint32_t clip);

    MedalMenuSlot();
    ~MedalMenuSlot() override;
    MedalMenuSlot(const MedalMenuSlot&) = delete;
    MedalMenuSlot& operator=(const MedalMenuSlot&) = delete;

    // False when the ranking is the one shown. Otherwise the medal is made, changed or dropped for
    // it (the material taken into the badges' range), loaded again at the slot's scale, its clips
    // played again and the slot's wanted visibility applied.
    bool setRanking(const LeagueRanking& ranking);
    const LeagueRanking& getRanking() const { return m_ranking; }
    // Kept, and given to the medal at once.
    void setScale(float scale);
    float getScale() const { return m_scale; }
    // The new tilt and the old one, in degrees about the view axis.
    std::pair<float, float> setTilt(float degrees);
    float getTilt() const { return m_tilt; }

    // A one-shot clip on layer 0: at once when the delay is 0 or less and the medal is loaded
    // (onClipStart then runs), else when the delay has run out. It replaces any clip asked for.
    void playClip(uint32_t clip, int32_t delayMs, std::function<void()> onClipStart = {});
    // The loop on layer 1 (0 stands for "Idle").
    void setLoopClip(uint32_t clip);
    // "appear bounce" after the delay, with one of the badge sounds when it starts if asked.
    void setAppearBounce(int32_t delayMs, bool withSound);
    void playDisappear(int32_t delayMs) { playClip(kDisappearAnticipation, delayMs); }
    void playScaleUp(int32_t delayMs) { playClip(kScaleUp, delayMs); }
    void playScaleDown(int32_t delayMs) { playClip(kScaleDown, delayMs); }
    void playIdle(int32_t delayMs) { playClip(kIdle, delayMs); }
    void loopIdle() { setLoopClip(kIdle); }
    void loopIdleSwing() { setLoopClip(kIdleSwing); }
    void loopSpinBiased() { setLoopClip(kSpinBiased); }

    // The slot and its medal shown or hidden at once; shown, the clips are played again.
    virtual void setShown(bool shown);
    // The same once the delay has run out (at once for 0 or less).
    virtual void setShownAfter(bool shown, int32_t delayMs);
    // The medal's assembly stopped and the layout back in its first state.
    virtual void reset();
    void setVisible(bool visible) override { setShown(visible); }

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    MedalMenu* getMedal() const { return m_medal.get(); }
    uint32_t getRequestedClip() const { return m_requestedClip; }
    uint32_t getPlayingClip() const { return m_playingClip; }
    uint32_t getLoopClip() const { return m_loopClip; }
    bool isShown() const { return m_shown; }
    bool getWantShown() const { return m_wantShown; }
    int32_t getClipDelay() const { return m_clipDelayMs; }
    int32_t getShowDelay() const { return m_showDelayMs; }

private:
    // The layout built again (its icon made when the ranking has a material), loaded and started
    // as the slot is.
    void rebuildLayout();
    // The requested clip (or "Idle") and the loop (or "Idle") played again at once.
    void replayClips();
    // Delayed clips started, finished clips followed up, the tilt applied.
    void updateClips();

    std::unique_ptr<MedalMenu> m_medal;
    LeagueRanking m_ranking;
    float m_scale = 1.0f;
    float m_tilt = 0.0f;
    uint32_t m_requestedClip = 0;
    std::function<void()> m_onClipStart;
    uint32_t m_playingClip = 0;
    uint32_t m_loopClip = 0;
    bool m_shown = true;
    bool m_wantShown = true;
    int32_t m_clipDelayMs = 0;
    int32_t m_showDelayMs = 0;
    bool m_loaded = false;
};
