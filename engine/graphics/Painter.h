#pragma once

namespace Kesto {

class Graphic;

// Anything that can paint itself with a graphic.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void paint(Graphic* graphic) = 0;
};

} // namespace Kesto
