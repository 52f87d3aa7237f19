#pragma once
// The drawing interface every painter draws through. The calling thread has one current graphic.

#include "engine/graphics/Painter.h"

namespace Kesto {

class Graphic {
public:
    Graphic() = default;
    virtual ~Graphic() = default;

    static Graphic* getCurrent();
    static void setCurrent(Graphic* graphic);

    virtual void beginPaint() {}
    virtual void endPaint() {}
    virtual void extensionHookA() {}
    virtual void extensionHookB() {}

    // Paints one painter between a begin and an end of paint.
    void paint(Painter* painter) {
        beginPaint();
        if (painter) painter->paint(this);
        endPaint();
    }
};

// Creates the graphics backend's objects; one per process.
class GraphicFactory {
public:
    virtual ~GraphicFactory() = default;
    static GraphicFactory* create();
    static GraphicFactory* get();
};

// Begins the graphics frame: the backend picks its frame slot and makes its context current.
void beginFrame();

} // namespace Kesto
