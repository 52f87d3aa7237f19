#pragma once
// Particles: the drawable kind that describes one particle, a set of alternative sprites (one is
// picked for each live particle) and a list of states, each a small program of transformers with a
// life, a time factor, blending flags and a link to the state that follows. Its views are live
// particles; particle generators build them in numbers.

#include "engine/sprites/Drawable.h"
#include "engine/sprites/ParticleSprite.h"
#include "engine/sprites/ParticleState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class Generator;

class Particle : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    Particle() = default;
    ~Particle() override;
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // Forward to every sprite.
    void load() override;
    void unload() override;
    void reflect(ReflectiveFunctor& functor) override;
    // A particle view with a random sprite: built through the factory under the element name here,
    // without names in createView.
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override;
    // The same with a chosen sprite (a negative index picks at random).
    virtual GameElement* createPlayer(int32_t spriteIndex, PlayerFactory* factory);
    virtual GameElement* createView(int32_t spriteIndex, PlayerFactory* factory);
    // Resolves the sprites' drawables (once) and fills the states left unset from the reserved
    // names; the start state becomes 0 when still unset.
    void resolveReferences() override;
    // Drops the sprites whose drawable leads back to this particle, with a message.
    void finishReferences() override;
    void invalidateLayout() override;
    int32_t getStateIndex(uint32_t nameHash) override;
    int32_t getPartCount() override { return getSpriteCount(); }
    Drawable* getPart(int32_t index) override;
    bool dropPart(int32_t index) override;

    // The life of the state chain from state 0 (cross-fades overlapping their states); -1 when the
    // chain loops, or reaches a state that never ends by itself.
    int64_t chainLife() const;
    // The sprite index picked by the most recently built particle view (-1 before any).
    static int32_t getLastPickedSprite();
    static void setLastPickedSprite(int32_t index);

    int32_t getSpriteCount() const { return static_cast<int32_t>(m_sprites.size()); }
    // Outside the lists: none.
    ParticleSprite* getSprite(int32_t index);
    ParticleState* getState(int32_t index) const;
    int32_t getStateCount() const { return static_cast<int32_t>(m_states.size()); }
    // Built in code: a sprite showing drawable; a state appended (its index and link set).
    void addSprite(Drawable* drawable);
    ParticleState& addState(std::unique_ptr<ParticleState> state);
    Generator* getGenerator() const { return m_generator; }
    void setGenerator(Generator* generator) { m_generator = generator; }

    std::string elmtName;
    bool statePropagation = false;
    bool keepStateOnStart = false;
    int32_t startState = -1;
    int32_t stopState = -1;
    int32_t finishedState = -1;

private:
    void linkStates();

    std::vector<ParticleSprite> m_sprites;
    Generator* m_generator = nullptr;
    std::vector<std::unique_ptr<ParticleState>> m_states;
};

// dt scaled by a time factor and truncated; 0 for a factor that is not a finite number, and held
// to the 64-bit range.
int64_t scaleTime(float factor, int64_t dt);

} // namespace Kesto
