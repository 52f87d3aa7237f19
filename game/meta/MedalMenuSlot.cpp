/*
 * Keeps one medal in step with a ranking, a visibility and two clip layers that callers may set
 * before the medal exists or is loaded. Requests are stored in members, and setRanking(), start()
 * and setShown() put them back on the medal through replayClips(). The layout holds only a wrapper
 * of the medal, which the slot owns across layout builds. execute() counts the delays down, and
 * updateClips() starts waiting clips and follows up finished ones.
 */
#include "game/meta/MedalMenuSlot.h"

#include "engine/brim/AnimClipInstance.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"
#include "game/meta/LeagueMedalIndex.h"
#include "game/meta/MedalMenu.h"
#include "game/sound/LevelSFXMgr.h"

#include <algorithm>
#include <array>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

struct FollowUp {
    uint32_t clip;
    uint32_t next;
};

// Sorted by clip hash, searched by bisection; every clip not listed goes on with "Idle".
constexpr std::array<FollowUp, 1> kFollowUps{{{MedalMenuSlot::kScaleUp, MedalMenuSlot::kIdleScaleX2}}};
// The bisection in followUpOf() needs this order, so an entry added in the wrong place stops the
// build.
static_assert(std::is_sorted(kFollowUps.begin(), kFollowUps.end(),
                             [](const FollowUp& a, const FollowUp& b) { return a.clip < b.clip; }));

uint64_t medalOf(const LeagueRanking& ranking) {
    const LeagueRanking shown = LeagueMedalIndex::displayable(ranking);
    // The rank is capped as an unsigned number, so 5 becomes 3 before it is packed as the medal's
    // level.
    return MedalMenu::makeMedal(shown.m_material, int32_t(std::min<uint32_t>(shown.m_rank, 3u)));
}

} // namespace

void MedalMenuSlot::registerClipNames() {
    // These strings have to match the ones hashed in the class's constants, or the database gets a
    // name for a hash that the slot does not use.
    for (const char* name : {"appear bounce", "disappear anticipation", "scale up", "scale down", "Idle", "Idle scalex2",
                             "Idle swing", "Spin biased", "Spin", "3DMedalSlot", "icon"})
        registerHashedName(djb2Hash(name), name);
}

uint32_t MedalMenuSlot::followUpOf(uint32_t clip) {
    const auto it = std::lower_bound(kFollowUps.begin(), kFollowUps.end(), clip,
                                     [](const FollowUp& entry, uint32_t hash) { return entry.clip < hash; });
    // The search returns the first entry not below the clip, which may belong to another clip, so
    // equality is tested too.
    return it != kFollowUps.end() && it->clip == clip ? it->next : kIdle;
}

MedalMenuSlot::MedalMenuSlot() {
    registerClipNames();
    setDrawable(kLayout);
}

MedalMenuSlot::~MedalMenuSlot() {
    // The layout's icon forwards to the medal: the layout goes first.
    replaceShownElement(nullptr);
}

void MedalMenuSlot::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    if (elementNameHash != kIcon || m_ranking.m_material == LeagueRanking::NONE) return;
    // A medal that already exists is used again, so a rebuilt layout forwards to the same object
    // with its state.
    if (!m_medal) m_medal = std::make_unique<MedalMenu>(medalOf(m_ranking));
    // The slot keeps the medal; the layout only forwards to it.
    out = new GameElementWrapper(m_medal.get());
}

void MedalMenuSlot::rebuildLayout() {
    setDrawable(kLayout);
    GameElement* layout = getElement();
    if (!layout) return;
    // The new layout has missed the slot's earlier load() and start(), so it is given those that
    // apply, in that order.
    if (m_loaded) layout->load();
    if (isActive()) {
        layout->start();
        GameElement::setVisible(m_shown);
        layout->setVisible(m_shown);
        if (m_medal) m_medal->setVisible(m_shown);
    }
}

// There are three ways to the new ranking: without a medal the rebuilt layout may make one through
// createElement(), a medal with a displayable material is renamed, and a medal without one is
// dropped.
bool MedalMenuSlot::setRanking(const LeagueRanking& ranking) {
    if (!ranking.differs(m_ranking)) return false;
    m_ranking = ranking;
    const bool hasMaterial = LeagueMedalIndex::displayable(ranking).m_material != LeagueRanking::NONE;
    if (!m_medal) {
        rebuildLayout();
    } else if (hasMaterial) {
        m_medal->setBadge(medalOf(ranking));
    } else {
        m_medal->unload();
        // The old layout forwards to the medal until it is replaced.
        std::unique_ptr<MedalMenu> dropped = std::move(m_medal);
        rebuildLayout();
        dropped.reset();
    }
    // Tested again because the branches above may have made or dropped the medal.
    if (m_medal) {
        m_medal->unload();
        // The model has to be loaded before the clips are replayed, since playClip() and
        // setLoopClip() touch only a loaded medal.
        m_medal->load();
        m_medal->setScale(m_scale);
        m_medal->setTurn(m_tilt);
        replayClips();
        // A show or hide still waiting for its delay takes effect here at once.
        setShown(m_wantShown);
    }
    return true;
}

void MedalMenuSlot::setScale(float scale) {
    m_scale = scale;
    if (m_medal) m_medal->setScale(scale);
}

std::pair<float, float> MedalMenuSlot::setTilt(float degrees) {
    const float old = m_tilt;
    m_tilt = degrees;
    if (m_medal) m_medal->setTurn(degrees);
    return {m_tilt, old};
}

void MedalMenuSlot::playClip(uint32_t clip, int32_t delayMs, std::function<void()> onClipStart) {
    if (m_medal && delayMs <= 0 && m_medal->isLoaded()) {
        Brim3DA* assembly = m_medal->getAssembly();
        if (assembly->isStopped()) assembly->start();
        assembly->setClip(0, clip);
        // A step of 0 runs the medal with its new clip without any time passing.
        m_medal->execute(0);
        m_playingClip = clip;
        if (onClipStart) onClipStart();
    }
    // The request is kept even when the clip has just started: it then equals m_playingClip, so
    // updateClips() leaves it alone, and replayClips() can play it again together with its
    // callback.
    m_requestedClip = clip;
    m_onClipStart = std::move(onClipStart);
    m_clipDelayMs = delayMs;
}

void MedalMenuSlot::setLoopClip(uint32_t clip) {
    if (m_medal && m_medal->isLoaded()) {
        Brim3DA* assembly = m_medal->getAssembly();
        if (assembly->isStopped()) assembly->start();
        const AnimClipInstance* oneShot = assembly->getLayerCurrentClip(0);
        // An empty layer 0 gets "Idle" before the loop is set; as this goes through playClip(),
        // "Idle" also becomes the requested clip.
        if (!oneShot || !oneShot->clip) playClip(kIdle, 0);
        assembly->setClip(1, clip);
        m_medal->execute(0);
    }
    // Kept without a loaded medal too, so that a later replayClips() can apply it.
    m_loopClip = clip;
}

void MedalMenuSlot::setAppearBounce(int32_t delayMs, bool withSound) {
    std::function<void()> sound;
    if (withSound)
        sound = []() {
            // The sound manager is looked up when the clip starts, which may be long after the
            // request, and may be absent then.
            if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playLeagueBadgesIn();
        };
    playClip(kAppearBounce, delayMs, std::move(sound));
}

void MedalMenuSlot::replayClips() {
    // 0 means that no clip has been asked for yet.
    if (m_requestedClip != 0) {
        std::function<void()> again = m_onClipStart;
        playClip(m_requestedClip, 0, std::move(again));
    } else {
        playClip(kIdle, 0);
    }
    setLoopClip(m_loopClip != 0 ? m_loopClip : kIdle);
}

// Needs a medal, which execute() checks before the call.
void MedalMenuSlot::updateClips() {
    if (m_clipDelayMs < 1 && m_requestedClip != m_playingClip) {
        std::function<void()> now = m_onClipStart;
        playClip(m_requestedClip, 0, std::move(now));
    }
    m_medal->setTurn(m_tilt);
    Brim3DA* assembly = m_medal->getAssembly();
    if (!assembly || !m_medal->isLoaded()) return;
    // A finished clip gives way to its follow-up, which replaces its instance on the layer.
    const AnimClipInstance* oneShot = assembly->getLayerCurrentClip(0);
    if (oneShot && oneShot->isFinished()) {
        // The name is read before playClip() replaces the instance. After the hiding clip the slot
        // is hidden and "Idle" becomes the request, so the next showing does not replay the hiding
        // clip.
        const uint32_t finished = oneShot->getClipName();
        if (finished == kDisappearAnticipation) setShown(false);
        playClip(followUpOf(finished), 0);
    }
    const AnimClipInstance* loop = assembly->getLayerCurrentClip(1);
    if (loop && loop->isFinished()) {
        setLoopClip(kIdle);
        return;
    }
    Matrix44 world;
    std::copy(assembly->getWorldMatrix(), assembly->getWorldMatrix() + 16, world.m);
    world = world * Matrix44::makeRotationZ(m_tilt);
    assembly->setWorldMatrix(world.m);
}

void MedalMenuSlot::setShown(bool shown) {
    // The base version is named outright because this class's setVisible() calls setShown(), and
    // an unqualified call would recurse without end.
    GameElement::setVisible(shown);
    if (GameElement* layout = getElement()) layout->setVisible(shown);
    if (m_medal) m_medal->setVisible(shown);
    // Setting both flags alike also cancels a delayed change, since execute() acts only while they
    // differ.
    m_shown = m_wantShown = shown;
    if (shown) replayClips();
}

void MedalMenuSlot::setShownAfter(bool shown, int32_t delayMs) {
    // With a positive delay only the wish is stored here, and execute() carries it out.
    if (delayMs <= 0) setShown(shown);
    m_showDelayMs = delayMs;
    m_wantShown = shown;
}

void MedalMenuSlot::reset() {
    // A stopped assembly is started again by the next playClip() or setLoopClip() that finds the
    // medal loaded.
    if (m_medal && m_medal->getAssembly() && !m_medal->getAssembly()->isStopped()) m_medal->getAssembly()->stop();
    if (GameElement* layout = getElement()) layout->setState(0);
}

void MedalMenuSlot::load() {
    // Remembered so that rebuildLayout() knows whether to load a layout made later.
    m_loaded = true;
    GameElementWrapper::load();
}

void MedalMenuSlot::unload() {
    m_loaded = false;
    GameElementWrapper::unload();
}

void MedalMenuSlot::start() {
    setActive(true);
    GameElementWrapper::start();
    // Starting the layout shows its parts: the slot's own visibility is put back.
    GameElement::setVisible(m_shown);
    if (GameElement* layout = getElement()) layout->setVisible(m_shown);
    if (m_medal) m_medal->setVisible(m_shown);
    replayClips();
}

void MedalMenuSlot::stop() {
    setActive(false);
    GameElementWrapper::stop();
}

int32_t MedalMenuSlot::execute(int64_t dt) {
    GameElementWrapper::execute(dt);
    // The delay runs only while another clip is waiting. With 100 ms and steps of 16, the sixth
    // step leaves 4, the seventh reaches 0, and updateClips() starts the clip in that same step.
    if (m_playingClip != m_requestedClip && m_clipDelayMs > 0)
        m_clipDelayMs = int32_t(std::max<int64_t>(int64_t(m_clipDelayMs) - dt, 0));
    if (m_medal) updateClips();
    if (m_shown != m_wantShown) {
        if (m_showDelayMs > 0) {
            // A delay of 50 with steps of 20 leaves 30, then 10, then -10, so the change comes in
            // the third step.
            const int64_t left = int64_t(m_showDelayMs) - dt;
            m_showDelayMs = int32_t(std::max<int64_t>(left, 0));
            if (left > 0) return -1;
        }
        setShown(m_wantShown);
    }
    return -1;
}

void MedalMenuSlot::paint(Graphic* graphic) {
    if (!graphic) return;
    // The matrix is saved and restored so that transforms made while painting the slot do not
    // reach what is painted next.
    graphic->pushMatrix();
    GameElementWrapper::paint(graphic);
    graphic->popMatrix();
}
