/*
 * Puts a mode's name on a menu card: the constructor stores the card index and prepares the text
 * slot, and each start() looks up the key for that index and hands it to the slot's text view.
 */
#include "game/meta/MainMenuButtonCardDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"

using namespace Kesto;

namespace {

const HashedName kTitleElement("title");
constexpr int32_t kTitleSize = 70;

} // namespace

MainMenuButtonCardDrawable::MainMenuButtonCardDrawable(ButtonListener* listener, uint32_t elementNameHash, int32_t cardIndex)
    : m_cardIndex(cardIndex) {
    setTextSlotName(kTitleSlot, kTitleElement.value);
    attachButton(elementNameHash, listener);
    setTextStyle(kTitleSlot, MenuUtils::kLightFont, static_cast<int32_t>(AlignCentreX | AlignMiddleY), FitBox, kTitleSize);
}

const char* MainMenuButtonCardDrawable::titleKeyOf(int32_t cardIndex) {
    static constexpr const char* kKeys[] = {"STR_QUICK_PLAY", "STR_PARTY", "STR_BATTLE_ARENA"};
    // An index outside 0 to 2 gives null, which start() takes as no key; the bound follows the
    // table's length.
    if (cardIndex < 0 || cardIndex >= static_cast<int32_t>(sizeof kKeys / sizeof kKeys[0])) return nullptr;
    return kKeys[cardIndex];
}

void MainMenuButtonCardDrawable::start() {
    MyDynamicDrawableButton::start();
    const char* key = titleKeyOf(m_cardIndex);
    if (!key) return;
    if (TextView* title = getTextView(kTitleSlot)) title->setTextKey(key);
}
