#pragma once
// Short haptic feedback: impacts of three strengths, selection ticks and a success notification.
// The application creates the platform's manager right after the input manager and initialises
// it at once; the game calls it on collisions, button presses and similar moments.

namespace Kesto {

class HapticMgr {
public:
    HapticMgr();
    virtual ~HapticMgr();
    HapticMgr(const HapticMgr&) = delete;
    HapticMgr& operator=(const HapticMgr&) = delete;

    static HapticMgr* getSingleton() { return s_singleton; } // process-wide by nature: the machine's controllers

    virtual void init() = 0;
    virtual void close() = 0;
    // Readies the feedback so that the next one plays without delay.
    virtual void prepare() = 0;
    virtual void impact() = 0;
    virtual void impactLight() = 0;
    virtual void impactMedium() = 0;
    virtual void impactHeavy() = 0;
    virtual void selection() = 0;
    virtual void notifySuccess() = 0;
    virtual void selectionOnce() = 0;
    virtual void impactHeavyOnce() = 0;
    virtual void poll() = 0;
    virtual float getLevel() = 0;

    // The game's names for the feedback it plays.
    void playHeavyImpact() { impactHeavy(); }
    void playMediumImpact() { impactMedium(); }
    void playLightImpact() { impactLight(); }
    void playSelection() { selection(); }

private:
    static HapticMgr* s_singleton;
};

} // namespace Kesto
