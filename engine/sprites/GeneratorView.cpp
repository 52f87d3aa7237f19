/*
 * Emits, ages and retires particles on a clock that starts from 0. Each execute scales the elapsed
 * time, advances the live particles, then handles the patterns whose due time m_nextPattern has
 * been reached by m_total; -1 there means that no pattern is due any more. Due patterns that can
 * build nothing are passed over by arithmetic before the others are built one by one. Unbound
 * particles need the emitter matrix, which only paint can supply, so those born between start and
 * the next paint are placed provisionally and corrected there.
 */
#include "engine/sprites/GeneratorView.h"

#include "engine/core/log/Log.h"
#include "engine/core/math/Random.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Generator.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/ParticleStateView.h"
#include "engine/sprites/ParticleView.h"
#include "engine/sprites/Fader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

namespace Kesto {

namespace {
Matrix44 translation(float x, float y) {
    Matrix44 m;
    m.setTranslation(x, y, 0.0f);
    return m;
}

// Scales a draw by 2^-31, so 2^30 gives 0.5. A draw of 2147483647 rounds up to 2^31 as a float and
// gives exactly 1.
float continuousDraw() { return static_cast<float>(randomInt()) * 0x1p-31f; }
} // namespace

GeneratorView::GeneratorView(Generator* generator, PlayerFactory* factory, bool named)
    : m_factory(factory), m_named(named), m_generator(generator) {
    useRegisteredDrawable(generator);
    // makeRoom grows the array by doubling its capacity, so it has to start above zero.
    m_particles.reserve(kInitialCapacity);
    m_nextPattern = generator->firstPatternDelay;
}

// The particles were built from the generator's own particle, so they go first; the use taken in
// the constructor is given back last.
GeneratorView::~GeneratorView() {
    for (auto& particle : m_particles) particle->unload();
    m_particles.clear();
    Resource::unuseIfManaged(m_generator);
}

Drawable* GeneratorView::getDrawable() { return m_generator; }

ParticleView* GeneratorView::getParticle(int32_t index) const {
    if (index < 0 || index >= getParticleCount()) return nullptr;
    return m_particles[static_cast<size_t>(index)].get();
}

void GeneratorView::setFixedEmissionPoint(float x, float y) {
    m_hasFixedPoint = true;
    m_fixedX = x;
    m_fixedY = y;
}

void GeneratorView::load() { Resource::loadIfManaged(m_generator); }

void GeneratorView::unload() { Resource::releaseIfManaged(m_generator); }

void GeneratorView::start() {
    // The emitter matrix is not known before the next paint. The flag makes execute work with the
    // identity until then.
    if (!m_generator->bindPosition) m_pendingWorldFix = true;
    m_hasFixedPoint = false;
    m_total = 0;
    m_nextPattern = m_generator->firstPatternDelay;
    m_emitting = true;
    m_lastSprite = -1;
    setActive(true);
    setVisible(true);
}

// Only emission ends here. Live particles play on, and isFinished turns true when the last one has
// been retired.
void GeneratorView::stop() { m_emitting = false; }

void GeneratorView::stopNow() {
    m_emitting = false;
    for (auto& particle : m_particles) particle->unload();
    m_particles.clear();
    setActive(false);
    setVisible(false);
}

bool GeneratorView::isFinished() {
    if (!isActive()) return true;
    if (m_emitting) {
        const Generator& g = *m_generator;
        // With a first delay of 100, a duration of 500 and a negative next delay, the only window
        // is over once the clock passes 600. A view whose windows repeat never finishes while it
        // is emitting.
        const bool singleWindowOver = g.patternDuration >= 1 && g.nextPatternDelay < 0 &&
                                      m_total > int64_t{g.firstPatternDelay} + g.patternDuration;
        if (!singleWindowOver) return false;
    }
    return m_particles.empty();
}

// After stop this is true even while particles are still alive; isFinished is the test that waits
// for them.
bool GeneratorView::isStopped() { return m_emitting ? isFinished() : true; }

// Moves the clock and the due time only: no particle is built, aged or removed.
void GeneratorView::setTime(int64_t t) {
    const Generator& g = *m_generator;
    m_total = t;
    m_nextPattern = t + g.patternDeltaTime;
    if (g.patternDuration >= 1 && g.nextPatternDelay < 0 && m_nextPattern > int64_t{g.firstPatternDelay} + g.patternDuration)
        m_nextPattern = -1;
}

// Returns 0 once finished and -1 otherwise, the same sign of the end that it looks for in its
// particles below.
int32_t GeneratorView::execute(int64_t dt) {
    if (isFinished()) return 0;
    // Paint will multiply the real matrix in front of these base transforms. A matrix left from an
    // earlier run would then be counted on top of it.
    if (m_pendingWorldFix) m_emitter = Matrix44();
    const int64_t d = scaleTime(m_generator->globalSpeed, dt);
    m_total += d;
    // The live particles advance; those that report the end are retired, the others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        std::unique_ptr<ParticleView>& particle = m_particles[i];
        if (particle->execute(d) == 0) {
            particle->unload();
            particle.reset();
            continue;
        }
        if (kept != i) m_particles[kept] = std::move(particle);
        ++kept;
    }
    // Cuts off the emptied pointers at the tail. The capacity is unchanged, which is what makeRoom
    // measures.
    m_particles.resize(kept);
    // Runs after the live particles have advanced, because emitPattern ages each newborn itself;
    // the other order would age it twice.
    while (m_nextPattern >= 0 && m_total >= m_nextPattern) {
        skipBarrenPatterns();
        // The skip may have moved the due time past the clock or to -1, so both are tested again.
        if (m_nextPattern < 0 || m_total < m_nextPattern) break;
        emitPattern();
        advancePattern();
    }
    return -1;
}

void GeneratorView::emitPattern() {
    if (!m_emitting) return;
    const Generator& g = *m_generator;
    Particle* particle = g.getParticle();
    int32_t n = g.multiNbParticles;
    if (g.randomMultiNbParticles != 0) n += randomInt() % g.randomMultiNbParticles;
    if (g.getMaxLife() >= 0 && m_total > m_nextPattern + g.getMaxLife()) {
        // Those particles would be dead by now: only the sprite rotation goes on as if they lived.
        const int32_t count = particle->getSpriteCount();
        if (!g.randomParticles && n > 0 && count > 0)
            m_lastSprite = static_cast<int32_t>((int64_t{m_lastSprite} + (g.sameMultiParticles ? 1 : n)) % count);
        return;
    }
    // The sweep goes by the clock, not the due time, so patterns built in one update share its
    // angle. From 0 to 360 over 1000, a clock of 250 gives 90.
    float angle = g.startAngle;
    if (g.angleSweepDuration != 0)
        angle += (g.endAngle - g.startAngle) * static_cast<float>(m_total % g.angleSweepDuration) /
                 static_cast<float>(g.angleSweepDuration);
    const float r = static_cast<float>(randomInt()) * 0x1p-31f;
    if (n < 1) return;
    // The spread is divided by the count, not by the count less one: 360 over 4 particles gives 0,
    // 90, 180 and 270, with no doubled direction on a full circle.
    const float step = g.multiGlobalAngle / static_cast<float>(n);
    // One draw serves the whole pattern, turning all its particles together.
    angle += g.randomAngle * r;
    const Matrix44 origin = m_hasFixedPoint ? translation(m_fixedX, m_fixedY) : m_emitter;
    for (int32_t k = 0; k < n; ++k) {
        if (!makeRoom()) return;
        m_particles.push_back(createParticle(k == 0));
        ParticleView& view = *m_particles.back();
        view.setBindPosition(g.bindPosition);
        const float ox = g.startRandomX != 0 ? static_cast<float>(randomInt() % g.startRandomX) : 0.0f;
        const float oy = g.startRandomY != 0 ? static_cast<float>(randomInt() % g.startRandomY) : 0.0f;
        // A bound particle stores only its offset, since paint draws it under the emitter's
        // current matrix. An unbound one keeps the emitter's position at birth.
        view.setBaseTransform(g.bindPosition ? translation(ox, oy) : origin * translation(ox, oy));
        // The particle's initial rotation: the first rotator of each state, up to the first state
        // without one.
        for (int32_t s = 0; s < view.getStateViewCount(); ++s) {
            ParticleStateView* state = view.getStateView(s);
            auto* rotator = state ? static_cast<RotatorFader::Executer*>(state->findRotator()) : nullptr;
            if (!rotator) break;
            rotator->setAngle(angle);
        }
        view.load();
        view.start();
        // Catches up on the time since the pattern was due: due at 2000 and built at 2030, the
        // particle starts 30 old, so one long update does not bunch the patterns together.
        view.execute(m_total - m_nextPattern);
        // The random part adds up, so a deviation also shifts the particles that follow in the
        // pattern.
        angle += step + g.randomMultiDeltaAngle * continuousDraw();
    }
}

std::unique_ptr<ParticleView> GeneratorView::createParticle(bool first) {
    const Generator& g = *m_generator;
    Particle* particle = g.getParticle();
    const int32_t count = particle->getSpriteCount();
    int32_t index = m_lastSprite;
    bool picked = false;
    if (first || !g.sameMultiParticles) {
        if (g.randomParticles) {
            // An index of -1 leaves the choice of sprite to the particle.
            index = -1;
            picked = true;
        } else {
            // The rotation starts from -1, so with 3 sprites it gives 0, 1, 2, 0. With
            // sameMultiParticles only the first particle of a pattern moves it on.
            if (count > 0) m_lastSprite = static_cast<int32_t>((int64_t{m_lastSprite} + 1) % count);
            index = m_lastSprite;
        }
    }
    GameElement* view = m_named ? particle->createPlayer(index, m_factory) : particle->createView(index, m_factory);
    auto* particleView = static_cast<ParticleView*>(view);
    // The pick is held in a static, so it is copied before another particle is created. The rest
    // of the pattern reuses it with sameMultiParticles.
    if (picked && count > 0) m_lastSprite = Particle::getLastPickedSprite();
    return std::unique_ptr<ParticleView>(particleView);
}

void GeneratorView::advancePattern() {
    const Generator& g = *m_generator;
    // The due time has to move forward on each call, or the loop in execute would not end.
    const int64_t due = m_nextPattern;
    m_nextPattern += g.patternDeltaTime;
    if (g.patternDeltaTimeRandom != 0) m_nextPattern += randomInt() % g.patternDeltaTimeRandom;
    // Patterns without a period: one per update.
    if (m_nextPattern <= due) m_nextPattern = m_total + 1;
    m_nextPattern = intoWindow(m_nextPattern);
}

int64_t GeneratorView::intoWindow(int64_t next) const {
    const Generator& g = *m_generator;
    if (g.patternDuration < 1) return next;
    const int64_t first = g.firstPatternDelay;
    if (g.nextPatternDelay >= 0) {
        // With a first delay of 100, a duration of 500 and a pause of 300, the period is 800. A
        // time of 650 lies 550 into it, in the pause, and moves to 900; 600 is still inside, as
        // the window's end is included.
        const int64_t period = int64_t{g.patternDuration} + g.nextPatternDelay;
        const int64_t k = next - first;
        if (k % period > g.patternDuration) return first + (k / period + 1) * period;
        return next;
    }
    return next > first + g.patternDuration ? -1 : next;
}

int64_t GeneratorView::patternsInStretch(int64_t due, int64_t gap) const {
    const Generator& g = *m_generator;
    constexpr int64_t kAll = INT64_MAX;
    if (g.patternDuration < 1) return kAll;
    const int64_t first = g.firstPatternDelay;
    const int64_t duration = g.patternDuration;
    // From 100, with a window ending at 600 and a gap of 150, the answer is 3: the patterns at
    // 250, 400 and 550.
    if (g.nextPatternDelay < 0) return due <= first + duration ? (first + duration - due) / gap : 0;
    // With a pause shorter than 2 ms no time of a period lies past its window.
    const int64_t period = duration + g.nextPatternDelay;
    if (g.nextPatternDelay < 2) return kAll;
    const int64_t k = due - first;
    // Before the first window nothing is moved.
    if (k < 0) return (-k - 1) / gap;
    const int64_t phase = k % period;
    // The times a pattern can reach from here lie `step` apart around the period; when none of
    // them falls in the pause, no window ever ends the stretch.
    const int64_t step = std::gcd(gap % period, period);
    // The remainder is taken twice because % keeps the sign of a negative left side.
    const int64_t firstInPause = duration + 1 + ((phase - duration - 1) % step + step) % step;
    if (firstInPause >= period) return kAll;
    return phase <= duration ? (duration - phase) / gap : 0;
}

void GeneratorView::skipBarrenPatterns() {
    const Generator& g = *m_generator;
    if (m_nextPattern < 0 || m_total < m_nextPattern) return;
    // Patterns due before `limit` build nothing.
    int64_t limit = m_total + 1;
    bool dying = false;
    if (!m_emitting || (g.multiNbParticles == 0 && g.randomMultiNbParticles == 0)) {
        // Nothing is emitted.
    } else if (g.getMaxLife() >= 0 && m_nextPattern < m_total - g.getMaxLife()) {
        // With a clock of 10000 and a life of 1000, patterns due before 9000 are skipped; the one
        // due at exactly 9000 is still built.
        limit = m_total - g.getMaxLife();
        dying = true;
    } else if (m_particles.size() >= kMaxParticles) {
        // No particle finds room before the next update.
        reportFull();
    } else {
        return;
    }
    if (m_nextPattern >= limit) return;
    // The draws of the slow path, once for all: the particle count and the extra time of a pattern.
    int32_t n = g.multiNbParticles;
    if (dying && g.randomMultiNbParticles != 0) n += randomInt() % g.randomMultiNbParticles;
    int64_t gap = g.patternDeltaTime;
    if (g.patternDeltaTimeRandom != 0) gap += randomInt() % g.patternDeltaTimeRandom;
    int64_t skipped = 0;
    if (gap <= 0) {
        // Without a period one pattern is due per update.
        skipped = 1;
        m_nextPattern = intoWindow(m_total + 1);
    }
    // The times of a run of patterns between two window starts repeat from one run to the next.
    int64_t runStart = -1, runSkipped = 0;
    while (gap > 0 && m_nextPattern >= 0 && m_nextPattern < limit) {
        // The patterns of this stretch due before the limit, then the one that meets the window's end.
        const int64_t more = std::min((limit - 1 - m_nextPattern) / gap, patternsInStretch(m_nextPattern, gap));
        m_nextPattern += more * gap;
        skipped += more + 1;
        const int64_t next = m_nextPattern + gap;
        m_nextPattern = intoWindow(next);
        // Either no pattern is left, or the step landed in a window unmoved and the same run goes
        // on.
        if (m_nextPattern < 0 || m_nextPattern == next) continue;
        // A window starts: whole runs like the last one are passed over at once.
        if (runStart >= 0 && m_nextPattern < limit) {
            const int64_t length = m_nextPattern - runStart;
            // With windows of 500 every 800 from 100 and a gap of 200, each run holds 3 patterns.
            // At 1700 with a limit of 9000, 9 runs are jumped at once: the due time becomes 8900
            // and 27 patterns are added.
            const int64_t runs = (limit - m_nextPattern) / length;
            m_nextPattern += runs * length;
            skipped += runs * (skipped - runSkipped);
        }
        runStart = m_nextPattern;
        runSkipped = skipped;
    }
    const int32_t count = g.getParticle() ? g.getParticle()->getSpriteCount() : 0;
    if (dying && !g.randomParticles && n > 0 && count > 0) {
        // Reducing both factors first keeps the product small. From -1 with 4 sprites, 90 patterns
        // of 3 come to 2 steps and end on sprite 1, as 270 single steps would.
        const int64_t steps = (skipped % count) * ((g.sameMultiParticles ? 1 : n) % count) % count;
        m_lastSprite = static_cast<int32_t>(((int64_t{m_lastSprite} + steps) % count + count) % count);
    }
}

void GeneratorView::reportFull() {
    if (m_fullReported) return;
    printText("Generator \"%s\": %u particles are alive, the most a view holds; no more are emitted while they live\n",
              m_generator->getName().c_str(), kMaxParticles);
    m_fullReported = true;
}

bool GeneratorView::makeRoom() {
    const size_t capacity = m_particles.capacity();
    if (m_particles.size() < capacity) return true;
    if (capacity >= kMaxParticles) {
        reportFull();
        return false;
    }
    // Growing before the push keeps the vector from choosing its own size. Doubling from 5 arrives
    // at the limit exactly: 5 * 2^13 = 40960.
    m_particles.reserve(std::min<size_t>(capacity * 2, kMaxParticles));
    return true;
}

void GeneratorView::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    const bool bound = m_generator->bindPosition;
    // Expresses the emitter in the space of the draw transform. Particles born in later updates
    // use this value.
    if (!bound) m_emitter = getDrawTransformInverse() * graphic->getMatrix();
    if (m_pendingWorldFix) {
        // Cleared even when there are no particles yet, since later births already use the real
        // matrix.
        m_pendingWorldFix = false;
        if (m_particles.empty()) return;
        for (auto& particle : m_particles) {
            particle->setBaseTransform(m_emitter * particle->getBaseTransform());
            particle->execute(0);
        }
    }
    const Matrix44 draw = getDrawTransform();
    for (auto& particle : m_particles) {
        graphic->pushState();
        // Replacing the matrix keeps an unbound particle where it was born; a bound one keeps the
        // current matrix and follows the emitter. The fixed point is added here for bound
        // particles because emitPattern leaves it out of their base transform.
        if (!particle->getBindPosition()) graphic->loadMatrix(draw);
        else if (m_hasFixedPoint) graphic->translate(m_fixedX, m_fixedY, 0.0f);
        particle->paint(graphic);
        graphic->popState();
    }
}

} // namespace Kesto
