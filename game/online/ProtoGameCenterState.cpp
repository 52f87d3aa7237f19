/*
 * Drives a match layer by hand through two modes: in mode 0 the party is chosen, in mode 1 the
 * match is shown. create() and join() enter mode 1, and quit() goes back to 0. In a frame,
 * update() sends the periodic messages that are due and then runs the layer, while render() draws
 * the window whose buttons call the public actions. The window and the actions use the same
 * checks, canAddPlayer() and canStartMatch().
 */
#include "game/online/ProtoGameCenterState.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/text/TextDrawer.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/time/TimeMgr.h"
#include "game/fonts/GameFonts.h"

#include <imgui.h>

#include <cstdio>

namespace {

// Periodic sends catch up with long frames, but never by more than this many in one frame.
constexpr int kMaxCatchUp = 64;

// Sends once per whole period elapsed and moves last on by whole periods, so the remainder counts
// towards the next frame. With a period of 30 and 100 ms elapsed it sends three times and leaves
// 10 ms. The period must be positive for last to advance; the setters keep it at 1 or more.
template <typename Send>
void sendPeriodically(int64_t now, int64_t period, int64_t& last, Send send) {
    int sends = 0;
    while (now - last >= period) {
        // After 64 sends the rest of the backlog is dropped by moving last to now, so a long stall
        // leaves no debt for the following frames.
        if (sends++ == kMaxCatchUp) {
            last = now;
            break;
        }
        send();
        last += period;
    }
}

std::string pingLine(const std::string& alias, int32_t ping) {
    char line[256];
    // A very long alias is cut to the buffer's size, which can also cut off the ping.
    std::snprintf(line, sizeof(line), "%s Last Ping : %d", alias.c_str(), static_cast<int>(ping));
    return line;
}

} // namespace

ProtoGameCenterState::ProtoGameCenterState(const Kesto::MatchLayerSettings& settings, Kesto::TimeMgr* clock,
                                           const Kesto::LocalPlayerIdentity* identity)
    : m_layer(std::make_unique<Kesto::ProtoGameCenter>(settings, clock, identity)), m_clock(clock) {}

// Defined here because deleting the title needs the complete TextDrawer, which the header only
// declares.
ProtoGameCenterState::~ProtoGameCenterState() = default;

// Milliseconds from the given clock, or from the global one when none was given. With no clock at
// all the time stays 0, so no period elapses and nothing periodic is sent.
int64_t ProtoGameCenterState::wallClockMs() const {
    Kesto::TimeMgr* clock = m_clock ? m_clock : Kesto::TimeMgr::getSingleton();
    return clock ? clock->getSystemTimeUs() / 1000 : 0;
}

void ProtoGameCenterState::load() {
    GameState::load();
    m_title.reset(Kesto::getTextDrawer(GameFonts::ARIAL_FONT));
    if (m_title) m_title->setText("Proto Game Center Nearby");
}

void ProtoGameCenterState::unload() {
    m_title.reset();
    GameState::unload();
}

void ProtoGameCenterState::start() {
    GameState::start();
    m_mode = 0;
}

// Clamps to 0 to 4: -3 becomes 0 and 9 becomes 4. The clamp is needed even for the window, as a
// value typed into an ImGui drag field can pass its limits.
void ProtoGameCenterState::setPartyId(int32_t id) { m_partyId = id < 0 ? 0 : (id > 4 ? 4 : id); }

// Sends nothing yet: the creator's requests go out one at a time through addPlayer().
void ProtoGameCenterState::create() {
    m_creator = true;
    m_mode = 1;
}

void ProtoGameCenterState::join() {
    m_creator = false;
    m_layer->sendAutoMatch(4, static_cast<uint64_t>(m_partyId), kJoinerAttributes);
    m_mode = 1;
}

bool ProtoGameCenterState::canAddPlayer() const {
    return m_mode == 1 && m_creator && !m_layer->isMatchStarted() && !m_layer->isPendingInvitation() &&
           m_layer->matchPlayers().size() <= 2;
}

// Checks again because headless callers do not pass through the window's button. The number asked
// for is the players present plus 2: 2 when nobody has joined, and 4, the number join() passes,
// when two have.
void ProtoGameCenterState::addPlayer() {
    if (!canAddPlayer()) return;
    const int32_t players = static_cast<int32_t>(m_layer->matchPlayers().size());
    m_layer->sendAutoMatch(players + 2, static_cast<uint64_t>(m_partyId), kCreatorAttributes);
}

void ProtoGameCenterState::cancel() { m_layer->cancelPendingInvitation(); }

bool ProtoGameCenterState::canStartMatch() const {
    return m_mode == 1 && m_layer->hasCurrentMatch() && !m_layer->isPendingInvitation();
}

// Both timers are stamped here, so the first ping and the first text follow one period later, not
// at once.
void ProtoGameCenterState::startMatch() {
    if (!canStartMatch()) return;
    setAutoPing(true);
    setAutoMessages(true);
    m_layer->stopBrowsingNearByPlayer();
    m_layer->startMatch();
}

// Switching both flags off also makes the next switch-on stamp its timer afresh. The party id and
// the periods are kept for the next match.
void ProtoGameCenterState::quit() {
    m_layer->stopMatch();
    m_autoMessages = false;
    m_autoPing = false;
    m_mode = 0;
}

// Only a change from off to on stamps the time. Without the stamp, the time spent switched off
// would count as a backlog; stamping on a repeated "on" would postpone the next send.
void ProtoGameCenterState::setAutoMessages(bool on) {
    if (on && !m_autoMessages) m_lastMessageMs = wallClockMs();
    m_autoMessages = on;
}

void ProtoGameCenterState::setAutoPing(bool on) {
    if (on && !m_autoPing) m_lastPingMs = wallClockMs();
    m_autoPing = on;
}

int32_t ProtoGameCenterState::update(int64_t dt) {
    // Periodic sends wait until there is a started match or a player to receive them, but the
    // layer is run every frame, since joining must progress before either is true.
    if (m_layer->isMatchStarted() || !m_layer->matchPlayers().empty()) {
        const int64_t now = wallClockMs();
        if (m_autoMessages)
            sendPeriodically(now, m_messagePeriodMs, m_lastMessageMs, [&] { m_layer->sendMessageTextSize(m_messageSize); });
        if (m_autoPing) sendPeriodically(now, m_pingPeriodMs, m_lastPingMs, [&] { m_layer->sendMessagePing(); });
    }
    m_layer->exec();
    return GameState::update(dt);
}

std::vector<std::string> ProtoGameCenterState::pingLines() const {
    std::vector<std::string> lines;
    for (const auto& [alias, ping] : m_layer->getLastPings()) lines.push_back(pingLine(alias, ping));
    return lines;
}

std::vector<std::string> ProtoGameCenterState::lastTextLines() const {
    if (!m_layer->hasLastReceivedMessage()) return {"No Text Received"};
    const int64_t age = wallClockMs() - m_layer->getLastReceivedTimeMs();
    // A text aged 1999 ms is still shown; at 2000 ms only the notice remains.
    if (age >= 2000) return {"Last Text Received more than 2s ago"};
    return {"Last Received Text [" + std::to_string(age) + " ms ago]", "\t\tText\t" + m_layer->getLastReceivedText(),
            "\t\tFrom\t" + m_layer->getLastMessageSender().alias};
}

void ProtoGameCenterState::render() {
    GameState::render();
    // Runs without an ImGui context, such as headless ones, skip the window.
    if (ImGui::GetCurrentContext()) drawWindow();
}

void ProtoGameCenterState::drawWindow() {
    // The layout is made for a height of 750: a device 1500 high gets a scale of 2 and a window of
    // 1200 by 700. An unknown height keeps the scale at 1.
    float scale = 1.0f;
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton(); device && device->getPhysicalHeight() > 0)
        scale = static_cast<float>(device->getPhysicalHeight()) / 750.0f;
    ImGui::SetNextWindowPos(ImVec2(30.0f * scale, 30.0f * scale), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(600.0f * scale, 350.0f * scale), ImGuiCond_FirstUseEver);
    // ImGui wants End() after Begin() even when Begin() answers false, hence the call on each
    // early return.
    if (!ImGui::Begin("State")) {
        ImGui::End();
        return;
    }
    ImGui::SetWindowFontScale(scale);
    if (m_mode == 0) {
        int party = m_partyId;
        if (ImGui::DragInt("Party Id", &party, 0.1f, 0, 4)) setPartyId(party);
        if (ImGui::Button("Create")) create();
        if (ImGui::Button("Join")) join();
        ImGui::End();
        return;
    }
    ImGui::Text("Party Id: %d", m_partyId);
    // The rest of the window is still drawn in this frame, but canAddPlayer() and canStartMatch()
    // now answer false because the mode is 0.
    if (ImGui::Button("Quit")) quit();
    ImGui::Text("Current Match: ");
    for (const Kesto::MatchPlayer& player : m_layer->matchPlayers()) {
        ImGui::SameLine();
        ImGui::Text(" %s ", player.alias.c_str());
    }
    if (m_creator && !m_layer->isMatchStarted()) {
        if (canAddPlayer() && ImGui::Button("Add player")) addPlayer();
        if (m_layer->isPendingInvitation()) {
            ImGui::Text("Pending Invitation");
            if (ImGui::Button("Cancel")) cancel();
        }
    }
    if (canStartMatch()) {
        if (ImGui::Button("Start Match")) startMatch();
        // The widgets below edit local copies and hand changes to the setters, so that the lower
        // limit of 1 and the timer stamps apply to them too.
        bool reliable = m_layer->isReliable();
        if (ImGui::Checkbox("Reliable message", &reliable)) setReliable(reliable);
        for (const std::string& line : lastTextLines()) ImGui::TextUnformatted(line.c_str());
        bool messages = m_autoMessages;
        if (ImGui::Checkbox("Send auto periodic messages", &messages)) setAutoMessages(messages);
        int size = m_messageSize;
        if (ImGui::InputInt("Auto Message Size", &size)) setMessageSize(size);
        int period = m_messagePeriodMs;
        if (ImGui::InputInt("Auto Messages Period", &period)) setMessagePeriod(period);
        bool ping = m_autoPing;
        if (ImGui::Checkbox("Send auto periodic Ping", &ping)) setAutoPing(ping);
        int pingPeriod = m_pingPeriodMs;
        if (ImGui::InputInt("Auto Ping Period", &pingPeriod)) setPingPeriod(pingPeriod);
        for (const std::string& line : pingLines()) ImGui::TextUnformatted(line.c_str());
    }
    ImGui::End();
}
