#pragma once
// An effect a gauge applies to the graphic before drawing its fill, given the time the gauge's
// ramp has run. The gauge owns its animation and deletes it through this interface.

namespace Kesto {
class Graphic;
}

class FillAnimation {
public:
    virtual ~FillAnimation() = default;
    // Changes the graphic's drawing state for the fill; time in seconds.
    virtual void apply(Kesto::Graphic* graphic, double time) = 0;
};
