#pragma once
// A graphic that paints into an off-screen frame buffer (which it owns). Painting binds the frame
// buffer, uses an orthographic projection of its size with the origin at the top left, and binds
// the previous target again at the end. Projections are stored mirrored vertically, so images
// rendered into a texture come out upright when sampled.

#include <cstdint>

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"

namespace Kesto {

class FrameBuffer;

class TextureGraphic : public Graphic {
public:
    explicit TextureGraphic(FrameBuffer* target);
    // Destroys the frame buffer (deferred).
    ~TextureGraphic() override;

    void clear(const Color4& color, uint32_t flags, bool depth, bool stencil) override;
    void beginPaint() override;
    void endPaint() override;
    void setProjection(const Matrix44& m) override;
    Matrix44 getProjection() override;

    FrameBuffer* getTarget() const { return m_target; }

private:
    bool mirrors() const { return m_orientation != 2 && m_orientation != 1; }

    FrameBuffer* m_target = nullptr;
    FrameBuffer* m_previous = nullptr;
    Matrix44 m_savedProjection;
    int32_t m_orientation = 0;
};

} // namespace Kesto
