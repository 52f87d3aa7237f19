// One frame of the movement system: 64 characters at 5 tiles per second on a 28 x 31 maze of
// pillars (walls around, a wall on every even column of every even row), 16 ms frames. A character
// that stands still wishes the next direction clockwise, so the characters keep moving, turning and
// bumping into walls. Microseconds per frame.
#include "game/characters/movement/MovementSystem.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/TestMaze.h"
#include "game/root/GameWorld.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

std::vector<std::string> pillarMaze(int32_t width, int32_t height) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const bool border = r == 0 || c == 0 || r == height - 1 || c == width - 1;
            if (border || (r % 2 == 0 && c % 2 == 0)) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#';
        }
    }
    return rows;
}

void BM_MovementSystemFrame(benchmark::State& state) {
    KestoTest::GameTestWorld game;
    KestoTest::TestMaze maze(game, pillarMaze(28, 31));
    maze.defineCharacter("runner", KestoTest::TestCharacterDef{5.0f, 0, true});
    std::vector<Entity*> runners;
    for (int i = 0; i < 64; ++i) {
        const float x = static_cast<float>(1 + 2 * (i % 13)) + 0.5f;
        const float y = static_cast<float>(1 + 2 * (i / 13)) + 0.5f;
        runners.push_back(maze.spawn("runner", x, y, static_cast<Direction>(i % 4)));
    }
    maze.start();
    MovementSystem& movement = *game.world().m_movementSystem;
    int64_t frames = 0;
    for (auto _ : state) {
        for (Entity* e : runners) {
            DirectionCpt* d = e->getComponent<DirectionCpt>();
            if (d->motion.x == 0.0f && d->motion.y == 0.0f) {
                d->wishedDirection = directionToVector(rotateDirectionClockwise(vectorToDirection(d->wishedDirection)));
                if (d->wishedDirection.x == 0.0f && d->wishedDirection.y == 0.0f) d->wishedDirection = {1.0f, 0.0f};
            }
        }
        movement.update(16);
        ++frames;
    }
    int moving = 0;
    for (Entity* e : runners) moving += e->getComponent<DirectionCpt>()->motion.x != 0.0f || e->getComponent<DirectionCpt>()->motion.y != 0.0f;
    state.counters["characters"] = static_cast<double>(runners.size());
    state.counters["moving_at_end"] = moving;
}
BENCHMARK(BM_MovementSystemFrame)->Unit(benchmark::kMicrosecond);

} // namespace
