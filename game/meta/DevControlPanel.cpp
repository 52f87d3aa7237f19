/*
 * Draws the developer window and writes its fields straight into the shared UserData. draw()
 * copies each value into a local, lets Dear ImGui edit the copy and passes a change to the
 * matching setter, which limits or refuses it where a range applies. The window holds no settings
 * of its own, only the rectangles of its buttons, and the caller acts on the returned choice.
 */
#include "game/meta/DevControlPanel.h"

#include "engine/core/log/Log.h"
#include "game/online/ComMgr.h"
#include "game/playerdata/UserData.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

namespace {

bool inFrame() {
    // The context must be checked before its flag, as none may exist yet. Dear ImGui windows may
    // only be begun between NewFrame and the end of the frame.
    ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope;
}

// Reads the item submitted last, so it has to be called right after the button it is meant for.
DevControlPanel::Rect lastItemRect() {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    return {min.x, min.y, max.x, max.y};
}

void save() {
    if (!UserData::get().save()) Kesto::logMessage("[meta] control panel: the user data could not be saved\n");
}

} // namespace

// Unlike the other settings with a range, the mode is changed in memory without saving, and so is
// the protocol override.
void DevControlPanel::setGameMode(int32_t mode) { UserData::get().playerIndexPool.mode = clampGameMode(mode); }

void DevControlPanel::setCompleteWithBots(bool complete) {
    UserData::get().currentSetup.rules.completeWithBots = complete;
    save();
}

void DevControlPanel::setLocalPlayers(int32_t count) {
    // Out-of-range counts are moved to the nearest limit: 1 becomes 2 and 9 becomes 4.
    const int32_t limited = count > PlayerIndexPool::kMaxCount ? PlayerIndexPool::kMaxCount : count < 2 ? 2
                                                                                                        : count;
    UserData::get().playerIndexPool.setCount(limited, "control panel");
    save();
}

void DevControlPanel::setServerAddress(const char* address) {
    const char* text = address ? address : "";
    // Stopping at 511 bytes leaves room for the terminating zero when draw() copies the address
    // back into its 512-byte field.
    UserData::get().m_online.m_serverAdress.assign(text, strnlen(text, kAddressBytes - 1));
    save();
}

bool DevControlPanel::setServerPort(int32_t port) {
    if (port < 1 || port > 65535) {
        Kesto::logMessage("[meta] control panel: server port %d is not one of 1 to 65535; refused\n", port);
        return false;
    }
    UserData::get().m_online.m_serverPort = port;
    save();
    return true;
}

void DevControlPanel::setProtocolOverride(int32_t version) { UserData::get().playerIndexPool.protocolVersionOverride = version; }

DevControlPanel::Choice DevControlPanel::draw(ComMgr* transport) {
    if (!inFrame()) return kNone;
    UserData& user = UserData::get();
    PlayerIndexPool& pool = user.playerIndexPool;
    Choice chosen = kNone;
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    if (ImGui::Begin(kWindowName)) {
        const std::string status = transport ? transport->getStatusText() : std::string("NO COM MANAGER");
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.75f, 1.0f), "%s", status.c_str());

        static const char* const kModes[] = {"STR_MODE_BATTLE", "STR_MODE_LEARN"};
        int mode = clampGameMode(pool.mode);
        // The limited mode is written back on each drawn frame, even without a selection, so a
        // stored 5 becomes 1 and stays a valid index into the two names.
        pool.mode = mode;
        if (ImGui::Combo("Game Mode", &mode, kModes, 2)) setGameMode(mode);

        bool complete = user.currentSetup.rules.completeWithBots;
        if (ImGui::Checkbox("Complete players with AI", &complete)) setCompleteWithBots(complete);

        int version = pool.protocolVersionOverride;
        if (ImGui::InputInt("Force multi protocol version", &version, 1, 100)) setProtocolOverride(version);

        int players = pool.getCount();
        if (ImGui::InputInt("Nb local players", &players)) setLocalPlayers(players);

        if (ImGui::Button("Local")) chosen = kLocal;
        m_buttons[kLocal] = lastItemRect();
        ImGui::SameLine();
        if (ImGui::Button("Editor")) chosen = kEditor;
        m_buttons[kEditor] = lastItemRect();

        char address[kAddressBytes] = {};
        const std::string& current = user.m_online.m_serverAdress;
        // The array starts zeroed and at most 511 bytes are copied, so the text is terminated even
        // if the stored address is longer.
        std::memcpy(address, current.data(), current.size() < sizeof address ? current.size() : sizeof address - 1);
        if (ImGui::InputText("Server IP", address, sizeof address)) setServerAddress(address);

        int port = user.m_online.m_serverPort;
        // A refused port is dropped with the local copy, and the stored one stays as it was.
        if (ImGui::InputInt("Server Port", &port)) setServerPort(port);

        if (ImGui::Button("Connect")) chosen = kConnect;
        m_buttons[kConnect] = lastItemRect();
    }
    // Dear ImGui requires End() even when Begin() returns false. In that case the choice is kNone
    // and the button rectangles keep their earlier values.
    ImGui::End();
    return chosen;
}
