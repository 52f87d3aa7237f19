/*
 * Keeps the sprites and states that describe a particle, and builds the live views that point back
 * to this description. States are addressed by their place in the list, which linkStates() writes
 * into each one. References must be resolved by resolveReferences() before finishReferences()
 * runs, because an unresolved sprite reports no drawable and would escape the check for loops.
 */
#include "engine/sprites/Particle.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/ParticleView.h"
#include "engine/sprites/DrawableGraph.h"

#include <cmath>
#include <limits>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Particle, "Kesto::Particle", &Drawable::classDesc())

namespace {
// One value for all particles, so the next pick overwrites it; read it right after building the
// view concerned.
int32_t s_lastPickedSprite = -1;
} // namespace

int64_t scaleTime(float factor, int64_t dt) {
    const double scaled = static_cast<double>(factor) * static_cast<double>(dt);
    if (!std::isfinite(scaled)) return 0;
    // Just below the largest 64-bit integer, about 9.22e18, since converting a larger double is
    // undefined. Within the limit the fraction is dropped: a factor of 0.5 on 33 ms gives 16.
    constexpr double kLimit = 9.0e18;
    if (scaled >= kLimit) return static_cast<int64_t>(kLimit);
    if (scaled <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(scaled);
}

int32_t Particle::getLastPickedSprite() { return s_lastPickedSprite; }

void Particle::setLastPickedSprite(int32_t index) { s_lastPickedSprite = index; }

Particle::~Particle() = default;

void Particle::reflect(ReflectiveFunctor& f) {
    if (f.isReading()) {
        m_sprites.clear();
        m_states.clear();
    }
    reflectField(f, elmtName, "elmtName");
    reflectField(f, statePropagation, "statePropagation");
    reflectField(f, keepStateOnStart, "keepStateOnStart");
    reflectField(f, m_sprites, "sprites");
    reflectField(f, m_states, "states");
    reflectField(f, startState, "startState");
    reflectField(f, stopState, "stopState");
    reflectField(f, finishedState, "finishedState");
    // States just read do not yet know their particle or index.
    if (f.isReading()) linkStates();
}

void Particle::linkStates() {
    // Empty entries are skipped but still take up an index, so the links of the other states hold.
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i]) m_states[i]->link(this, static_cast<int32_t>(i));
}

void Particle::load() {
    for (ParticleSprite& sprite : m_sprites) sprite.load();
}

void Particle::unload() {
    for (ParticleSprite& sprite : m_sprites) sprite.unload();
}

// The forms without an index go through the virtual indexed ones, so overriding those changes
// both.
GameElement* Particle::createPlayer(PlayerFactory* factory) { return createPlayer(-1, factory); }

GameElement* Particle::createView(PlayerFactory* factory) { return createView(-1, factory); }

GameElement* Particle::createPlayer(int32_t spriteIndex, PlayerFactory* factory) {
    return new ParticleView(this, spriteIndex, factory, true);
}

GameElement* Particle::createView(int32_t spriteIndex, PlayerFactory* factory) {
    return new ParticleView(this, spriteIndex, factory, false);
}

void Particle::resolveReferences() {
    for (ParticleSprite& sprite : m_sprites) sprite.resolve();
    // An index given in the data wins over the reserved name. Stop and finished may remain -1;
    // start falls back to 0 even when the list is empty, so getState() can still return none for
    // it.
    if (startState < 0) startState = getStateIndex(kStateStart);
    if (stopState < 0) stopState = getStateIndex(kStateStop);
    if (finishedState < 0) finishedState = getStateIndex(kStateFinished);
    if (startState < 0) startState = 0;
}

bool Particle::dropPart(int32_t index) {
    ParticleSprite* sprite = getSprite(index);
    if (!sprite) return false;
    // The entry itself stays in the list, so the indexes of the other sprites do not shift.
    sprite->clearDrawable();
    return true;
}

void Particle::finishReferences() {
    for (int32_t i = 0; i < getSpriteCount(); ++i) {
        ParticleSprite& sprite = m_sprites[static_cast<size_t>(i)];
        Drawable* drawable = sprite.getDrawable();
        if (!drawable || !partLeadsBack(this, drawable)) continue;
        printText("Drawable \"%s\": sprite %d (\"%s\") leads back to the particle itself; the sprite shows nothing\n",
                  getName().c_str(), i, drawable->getName().c_str());
        sprite.clearDrawable();
    }
}

void Particle::invalidateLayout() {
    for (const auto& state : m_states)
        if (state) state->TransformerList::invalidateLayout();
}

int32_t Particle::getStateIndex(uint32_t nameHash) {
    // Only hashes are compared, and the first match wins when names are repeated.
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i] && m_states[i]->getNameHash() == nameHash) return static_cast<int32_t>(i);
    return -1;
}

Drawable* Particle::getPart(int32_t index) {
    ParticleSprite* sprite = getSprite(index);
    return sprite ? sprite->getDrawable() : nullptr;
}

ParticleSprite* Particle::getSprite(int32_t index) {
    if (index < 0 || index >= getSpriteCount()) return nullptr;
    return &m_sprites[static_cast<size_t>(index)];
}

ParticleState* Particle::getState(int32_t index) const {
    if (index < 0 || index >= getStateCount()) return nullptr;
    return m_states[static_cast<size_t>(index)].get();
}

// Sprites are stored by value, so adding one can invalidate pointers obtained earlier from
// getSprite().
void Particle::addSprite(Drawable* drawable) {
    m_sprites.emplace_back();
    m_sprites.back().setDrawable(drawable);
}

ParticleState& Particle::addState(std::unique_ptr<ParticleState> state) {
    // A null argument appends a default state. The returned reference stays valid as the list
    // grows, because each state is held by its own pointer.
    if (!state) state = std::make_unique<ParticleState>();
    m_states.push_back(std::move(state));
    linkStates();
    return *m_states.back();
}

// carried is the time at which the next state starts to count. With lives of 1000 and 500 and a
// cross-fade of 200 during which both states run, it is 800 and the result 1300; when neither
// runs, it is 1200 and the result 1700. Random life is added in full. A next index outside the
// list ends the chain with the life so far, and a particle without a state 0 gives -1.
int64_t Particle::chainLife() const {
    std::vector<bool> visited(m_states.size(), false);
    int64_t carried = 0;
    int64_t result = -1;
    int32_t index = 0;
    for (;;) {
        const ParticleState* state = getState(index);
        if (!state) return result;
        // Coming back to a state means the chain loops; without this check the walk would not end.
        if (visited[static_cast<size_t>(index)]) return -1;
        visited[static_cast<size_t>(index)] = true;
        // A state that never ends keeps every particle of the chain alive.
        if (state->lifeDuration < 0) return -1;
        result = int64_t{state->lifeDuration} + carried + state->randomLifeDuration;
        if (state->nextState < 0) return result;
        carried = result + (state->executeCurrentStateDuringTransition ? 0 : state->changeStateDuration) -
                  (state->executeNextStateDuringTransition ? state->changeStateDuration : 0);
        index = state->nextState;
    }
}

} // namespace Kesto
