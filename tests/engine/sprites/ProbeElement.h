#pragma once
// A game element that records, at each paint, where and how the graphic would draw it, and counts
// its frames: the probe of the effect and transition tests.

#include "engine/graphics/GameElementWrapper.h"
#include "engine/graphics/Graphic.h"

#include <cmath>
#include <vector>

namespace SpriteTest {

using namespace Kesto;

// Each paint: the translation, the x scale and the alpha of the graphic at that moment.
struct Drawn {
    float x, y, scale, alpha;
};

class Probe : public GameElement {
public:
    int32_t execute(int64_t) override {
        ++executes;
        return -1;
    }
    void paint(Graphic* graphic) override {
        const Matrix44 m = graphic->getMatrix();
        drawn.push_back({m[3], m[7], m[0], graphic->getAlpha()});
    }
    int executes = 0;
    std::vector<Drawn> drawn;
};

// The effect around a probe, which it owns.
template <class FX>
Probe& wrap(FX& fx) {
    auto* probe = new Probe();
    fx.setElement(probe, GameElementWrapper::kOwnsElement);
    return *probe;
}

inline Drawn paintOnce(GameElement& fx, Probe& probe, size_t index = 0) {
    Graphic graphic;
    probe.drawn.clear();
    fx.paint(&graphic);
    return index < probe.drawn.size() ? probe.drawn[index] : Drawn{NAN, NAN, NAN, NAN};
}

} // namespace SpriteTest
