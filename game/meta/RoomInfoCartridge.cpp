/*
 * Fills a banner layout with three text labels and a room code, and refreshes them from the
 * transport at each start. createElement() supplies the parts by element name and keeps pointers
 * to the labels, so start() can set their texts. The room code belongs to this object and the
 * layout only wraps it, so the code must exist before the layout is set.
 */
#include "game/meta/RoomInfoCartridge.h"

#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/fonts/GameFonts.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/RoomCode.h"
#include "game/meta/RoomDigit.h"
#include "game/online/ComMgr.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyTextLabel;

namespace {

constexpr int32_t kShownChild = 0;
constexpr int32_t kLeavingChild = 2;

void setUpLabel(MyTextLabel* label, int32_t mode, float width) {
    if (!label) return;
    label->setTextLayout(mode, 46, width, 100.0f, 0.0f, 0.0f);
    label->setTextFlags(AlignBottom);
}

} // namespace

RoomInfoCartridge::RoomInfoCartridge(uint32_t layoutNameHash) : m_roomCode(std::make_unique<RoomCode>(RoomDigit::kWhite)) {
    setDrawable(layoutNameHash);
}

RoomInfoCartridge::~RoomInfoCartridge() {
    // The layout, with its wrappers of the code, goes before the code.
    delete takeShownElement();
}

void RoomInfoCartridge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // Taken before the call, because the call may fill the member: a label gets its layout only
    // when it is new, and a repeated element name leaves the earlier settings alone.
    bool made = !m_roomNameLabel;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "RoomNameLabel", m_roomNameLabel,
                                          GameFonts::ARIAL_FONT.value, "STR_UI_STATUS_PARTYCODE_HEADER", out)) {
        if (made) setUpLabel(m_roomNameLabel, FitBox, 210.0f);
        return;
    }
    made = !m_playerNameLabel;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "PlayerNameLabel", m_playerNameLabel,
                                          GameFonts::ARIAL_FONT.value, "STR_UI_STATUS_NAME", out)) {
        if (made) setUpLabel(m_playerNameLabel, FitBox, 210.0f);
        return;
    }
    made = !m_playerName;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "PlayerName", m_playerName,
                                          GameFonts::SMART_OS_FONT_ARIAL.value, nullptr, out)) {
        if (made) setUpLabel(m_playerName, TruncateMiddle, 390.0f);
        return;
    }
    if (elementNameHash == djb2Hash("RoomName")) {
        registerHashedName(elementNameHash, "RoomName");
        // Wraps the code without giving it away; m_roomCode stays its owner.
        out = new DrawableMultiComponent(m_roomCode.get());
    }
}

void RoomInfoCartridge::load() {
    DynamicDrawableMenu::load();
    m_roomCode->load();
}

void RoomInfoCartridge::unload() {
    m_roomCode->unload();
    DynamicDrawableMenu::unload();
}

void RoomInfoCartridge::start() {
    DynamicDrawableMenu::start();
    if (m_playerNameLabel) m_playerNameLabel->setTextKey("STR_UI_STATUS_NAME");
    if (m_roomNameLabel) m_roomNameLabel->setTextKey("STR_UI_STATUS_PARTYCODE_HEADER");
    if (m_playerName) m_playerName->setTextString(m_transport ? m_transport->getLocalName() : std::string());
    // A transport number of 10 is 1 x 9 + 1, so the places hold 0 0 0 0 1 1; -1 empties all six.
    m_roomCode->setValue(m_transport ? m_transport->getPlayerId() : -1);
    if (GameElement* layout = getShownElement()) layout->setState(kShownChild);
}

// The base stop is not called, so that the leaving child can still play; the next start() puts
// child 0 back.
void RoomInfoCartridge::stop() {
    if (GameElement* layout = getShownElement()) layout->setState(kLeavingChild);
}

void RoomInfoCartridge::setRoomCodePulsing(bool on) { m_roomCode->setPulsing(on); }
