#pragma once
// The view of a particle generator: it emits particles on its clock in patterns, keeps the live
// ones in emission order, advances and retires them, and paints them. Particles that are not bound
// to the emitter are placed in the space of the draw transform at their birth and stay there.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {

class Generator;
class ParticleView;

class GeneratorView : public View {
public:
    // The live particles never exceed this count: the array's capacity doubles from 5 and stays
    // within 16 bits.
    static constexpr uint32_t kInitialCapacity = 5;
    static constexpr uint32_t kMaxParticles = 40960;

    // Takes one use of the generator; its particles are built with the same factory and form.
    GeneratorView(Generator* generator, PlayerFactory* factory, bool named);
    ~GeneratorView() override;
    GeneratorView(const GeneratorView&) = delete;
    GeneratorView& operator=(const GeneratorView&) = delete;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    void setTime(int64_t t) override;
    int64_t getTime() override { return m_total; }
    Drawable* getDrawable() override;

    int32_t getParticleCount() const { return static_cast<int32_t>(m_particles.size()); }
    // Outside the array: none.
    ParticleView* getParticle(int32_t index) const;
    uint32_t getCapacity() const { return static_cast<uint32_t>(m_particles.capacity()); }
    int64_t getNextPattern() const { return m_nextPattern; }
    bool isEmitting() const { return m_emitting; }
    // A point every particle is emitted at (emitter space); cleared by start.
    void setFixedEmissionPoint(float x, float y);

private:
    // The pattern due at m_nextPattern: its particles built (or skipped when they would be dead).
    void emitPattern();
    // One particle of a pattern, built with the sprite the rotation asks for.
    std::unique_ptr<ParticleView> createParticle(bool first);
    // Moves nextPattern to the next pattern, within the emission windows.
    void advancePattern();
    // The pattern time following one moved on to `next`, kept inside the emission windows: the
    // start of the next window when `next` falls in a pause, -1 past the single window.
    int64_t intoWindow(int64_t next) const;
    // How many patterns after the one due at `due`, `gap` apart, follow without meeting the end of
    // a window (INT64_MAX: all of them).
    int64_t patternsInStretch(int64_t due, int64_t gap) const;
    // Passes over, in whole pattern periods at once, the due patterns that would build nothing: their
    // particles would already be dead, or nothing is emitted. The sprite rotation moves on as if
    // they had been built, so the update costs the same whatever its length.
    void skipBarrenPatterns();
    // The message of a full particle array, once per view.
    void reportFull();
    // Room for one more particle; false once the array holds the most it can.
    bool makeRoom();

    std::vector<std::unique_ptr<ParticleView>> m_particles;
    Matrix44 m_emitter;
    bool m_pendingWorldFix = false;
    bool m_hasFixedPoint = false;
    float m_fixedX = 0.0f, m_fixedY = 0.0f;
    int64_t m_total = 0;
    int64_t m_nextPattern = 0;
    int32_t m_lastSprite = -1;
    bool m_emitting = false;
    bool m_fullReported = false;
    PlayerFactory* m_factory;
    bool m_named;
    Generator* m_generator;
};

} // namespace Kesto
