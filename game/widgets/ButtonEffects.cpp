/*
 * Builds button effects with fixed settings and manages the lifetime of those a widget installs. A
 * widget passes each new effect to keepOwnedEffect, which takes one counted use per list entry,
 * and later hands the same list to deleteOwnedEffects, which detaches the effects from the button
 * and gives those uses back. The two calls must stay paired on one list, or the use counts no
 * longer balance.
 */
#include "game/widgets/ButtonEffects.h"

#include "engine/resources/Resource.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/ui/Button.h"
#include "game/fonts/GameFonts.h"
#include "game/widgets/GameFocusFX.h"

#include <algorithm>

using namespace Kesto;

GameFocusFX* makeGameFocusFX() { return new GameFocusFX(); }

PulseFX* makeButtonPulseFX() {
    auto* fx = new PulseFX();
    fx->maxScale = 1.2f;
    fx->period = 750;
    fx->startAlpha = 0.15f;
    fx->endAlpha = 0.0f;
    fx->drawUnder = false;
    return fx;
}

PulseFX* makeCardPulseFX() {
    auto* fx = new PulseFX();
    fx->maxScale = 1.5f;
    fx->period = 750;
    fx->startAlpha = 1.0f;
    fx->endAlpha = 0.0f;
    fx->pivotX = 10.0f;
    fx->pivotY = -20.0f;
    fx->red = fx->green = fx->blue = fx->alphaFactor = 1.0f;
    fx->drawUnder = true;
    fx->additive = false;
    return fx;
}

FixedColorFX* makeDisabledColorFX() { return new FixedColorFX(1.0f, 1.0f, 1.0f, 0.25f); }

FixedScaleFX* makePressedScaleFX() { return new FixedScaleFX(0.8f); }

ZoomArrivalFX* makeClickZoomFX() {
    auto* fx = new ZoomArrivalFX();
    fx->startScale = 0.8f;
    fx->endScale = 1.2f;
    fx->duration = 125;
    fx->delay = 0;
    fx->startAlpha = 1.0f;
    // Zoom and fade share one duration and no delay, so the view is fully transparent when it
    // reaches its end scale; change both durations together.
    fx->endAlpha = 0.0f;
    fx->alphaDuration = 125;
    fx->alphaDelay = 0;
    return fx;
}

RandomPlayFX* makeIdleShakeFX() {
    auto* shake = new ScaledDampedShakeFX();
    shake->count = 6;
    shake->duration = 500;
    shake->maxScale = 1.2f;
    DefaultResourceMemMgr& memory = ResourceManager::getInstance().getMemMgr();
    memory.use(shake);
    // The release is deferred so that the shake is still alive when the player takes it below.
    memory.unuseLater(shake);
    auto* player = new RandomPlayFX();
    player->setDelayRange(30000, 60000);
    player->setElement(shake);
    return player;
}

AdditiveGloupsFX* makeGloupsFX() {
    auto* fx = new AdditiveGloupsFX();
    fx->setParams(150, 1.5f, 1.0f);
    return fx;
}

// The null result can go straight to keepOwnedEffect, which skips it.
GameElementWrapper* makeNoFX() { return nullptr; }

void keepOwnedEffect(std::vector<GameElementWrapper*>& owned, GameElementWrapper* effect) {
    if (!effect) return;
    // Counted by a memory manager, so that the button's loads of its state views reach it.
    Resource::memUseOrDefault(effect);
    owned.push_back(effect);
}

void deleteOwnedEffects(Button* button, std::vector<GameElementWrapper*>& owned) {
    // Null is never owned, so an empty view slot is left alone.
    auto isOwned = [&](GameElementWrapper* view) {
        return view && std::find(owned.begin(), owned.end(), view) != owned.end();
    };
    if (button) {
        // The view decorating the content lets go of it first.
        if (isOwned(button->getDefaultView())) button->setDefaultView(nullptr);
        if (isOwned(button->getCurrentView())) button->setCurrentView(nullptr);
    }
    // Views are cleared before the use is returned, because that return may delete the effect and
    // leave the button with a dangling pointer. An effect listed twice loses one use on each pass,
    // so the second pass still finds it alive.
    for (GameElementWrapper* effect : owned) {
        if (button) {
            if (button->getClickedView() == effect) button->setClickedView(nullptr);
            if (button->getIntroView() == effect) button->setIntroView(nullptr);
            if (button->getSixthView() == effect) button->setSixthView(nullptr);
            if (button->getDisabledView() == effect) button->setDisabledView(nullptr);
            if (button->getPressedView() == effect) button->setPressedView(nullptr);
            if (button->getFocusedView() == effect) button->setFocusedView(nullptr);
            if (button->getDefaultView() == effect) button->setDefaultView(nullptr);
        }
        // One use per listing: the last one deletes the effect, once however often it is listed.
        Resource::memUnuse(effect);
    }
    // The entries may now point to deleted effects, so emptying the list also makes a second call
    // harmless.
    owned.clear();
}
