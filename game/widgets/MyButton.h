#pragma once
// The game's menu button: the engine's button with the house style. A bit mask installs the
// standard state effects, which the button then owns; a click plays the click sound (unless the
// button is silent), a press and a release each give a medium haptic tick, and a frozen button
// neither executes nor paints (without being stopped). The state operations reach its drawable.

#include "engine/ui/Button.h"

#include <cstdint>
#include <vector>

namespace MenuUtils {

class MyButton : public Kesto::Button {
public:
    // The bits of setEffects, in the order they are installed.
    enum EffectBits : uint32_t {
        kNoClickedView = 0x01,
        kNoIntroView = 0x02,
        kNoSixthView = 0x04,
        kIdleEffect = 0x08,
        kPressedEffect = 0x10,
        kDisabledEffect = 0x20,
        kFocusEffect = 0x40,
        kPulseEffect = 0x80,
    };
    // The djb2 hash of "buttonPushed", every button's click sound until told otherwise.
    static const uint32_t kDefaultSoundId;

    // The view of the named drawable with the text, enabled, without a player factory.
    MyButton(Kesto::ButtonListener* listener, uint32_t drawableNameHash, uint32_t fontId, const char* text);
    // Each state view referring to an owned effect is cleared, then each effect deleted once.
    ~MyButton() override;

    void setEffects(uint32_t mask);
    // Click zoom, idle shake, pressed scale, disabled tint and focus frame.
    void setDefaultEffects();

    // The state setters whose view the button owns from then on (null: the state has none).
    void setClickedViewOwned(Kesto::GameElementWrapper* view);
    // Also kept as the idle effect.
    void setDefaultViewOwned(Kesto::GameElementWrapper* view);
    void setPressedViewOwned(Kesto::GameElementWrapper* view);
    void setIntroViewOwned(Kesto::GameElementWrapper* view);
    void setSixthViewOwned(Kesto::GameElementWrapper* view);
    void setDisabledViewOwned(Kesto::GameElementWrapper* view);
    void setFocusedViewOwned(Kesto::GameElementWrapper* view);
    // Kept (and owned) without being shown in any state.
    void setPulseEffect(Kesto::GameElementWrapper* view);

    void setSoundId(uint32_t id) { m_soundId = id; }
    uint32_t getSoundId() const { return m_soundId; }
    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }
    void setFrozen(bool frozen) { m_frozen = frozen; }
    bool isFrozen() const { return m_frozen; }
    Kesto::GameElementWrapper* getIdleEffect() const { return m_idleEffect; }
    Kesto::GameElementWrapper* getPulseEffect() const { return m_pulseEffect; }
    const std::vector<Kesto::GameElementWrapper*>& getOwnedEffects() const { return m_ownedEffects; }

    // 0 while frozen.
    int32_t execute(int64_t dt) override;
    // Nothing while frozen.
    void paint(Kesto::Graphic* graphic) override;
    void setState(int32_t index) override { setElementState(index); }
    int32_t getState() override { return getElementState(); }
    void onClicked() override;
    void onPressed() override;
    void onReleased() override;

private:
    Kesto::GameElementWrapper* m_idleEffect = nullptr;
    Kesto::GameElementWrapper* m_pulseEffect = nullptr;
    std::vector<Kesto::GameElementWrapper*> m_ownedEffects;
    uint32_t m_soundId = kDefaultSoundId;
    bool m_silent = false;
    bool m_frozen = false;
};

} // namespace MenuUtils
