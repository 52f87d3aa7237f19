#pragma once
// A sub-image drawn along a segment with a thickness: stretched once over the whole segment, or
// repeated in tiles along it, the last tile cut (not squeezed) where the segment ends. Code builds
// and places line views; the scroll bars and gauges of the menus are made of them.

#include "engine/graphics/GameElement.h"
#include "engine/core/math/Segment2.h"
#include "engine/core/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class Graphic;
class SubImage;

class LineView : public GameElement {
public:
    // One vertex of the strip: position and texture coordinates.
    struct Vertex {
        float x, y, z, u, v;
    };
    // Texture corners, in texels: A and C at the start of the segment (or of each tile), B and D at
    // its end; A and B on the inner side, C and D on the outer one.
    struct Corners {
        Vector2 a, b, c, d;
    };

    // Orientations: how the image's axes map onto the line.
    static constexpr int32_t kOrientation1 = 1, kOrientation2 = 2, kOrientation4 = 4, kOrientation8 = 8;
    // Alignments: the thickness lies outside the segment (0), centred on it (1) or inside it (2).
    static constexpr int32_t kAlignOuter = 0, kAlignCentred = 1, kAlignInner = 2;
    // More tiles than this are not built: the segment is far longer than the tile.
    static constexpr int64_t kMaxTiles = 1 << 16;

    // No image, a zero segment, invisible and inactive.
    LineView() = default;
    // Gives back the use of the image.
    ~LineView() override;
    LineView(const LineView&) = delete;
    LineView& operator=(const LineView&) = delete;

    // Takes one use of the image (a managed one) and gives back the use of the previous one.
    void setImage(SubImage* image);
    SubImage* getImage() const { return m_image; }
    void setStretched(bool stretched) { m_stretched = stretched; }
    void setThicknessFactor(float factor) { m_thicknessFactor = factor; }
    void setOrientation(int32_t orientation) { m_orientation = orientation; }
    void setSegment(const Segment2& segment) { m_segment = segment; }
    const Segment2& getSegment() const { return m_segment; }
    // A negative thickness is taken from the image at load.
    void setThickness(float thickness) { m_thickness = thickness; }
    float getThickness() const { return m_thickness; }
    void setAlignment(int32_t alignment) { m_alignment = alignment; }

    // Loads the image, derives a negative thickness from it, takes the texture corners of the
    // orientation and builds the vertices. Without an image nothing is built.
    void load() override;
    // Frees the vertices and releases the image.
    void unload() override;
    // The strip with the image's texture, multiplied by the graphic's colour; nothing without an
    // image or vertices.
    void paint(Graphic* graphic) override;

    const Corners& getCorners() const { return m_corners; }
    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    int32_t getPrimitiveCount() const { return m_primitiveCount; }

    // The corners of the rectangle (l, t)-(r, b) for an orientation; false, corners untouched,
    // for another orientation.
    static bool cornersFor(int32_t orientation, float l, float t, float r, float b, Corners& corners);

private:
    void buildStretched(const Vector2& inner, const Vector2& outer, const Vector2& texels);
    void buildTiled(const Vector2& inner, const Vector2& outer, const Vector2& texels);

    SubImage* m_image = nullptr;
    bool m_stretched = true;
    float m_thicknessFactor = 1.0f;
    int32_t m_orientation = kOrientation8;
    Segment2 m_segment;
    float m_thickness = -1.0f;
    int32_t m_alignment = kAlignCentred;
    Corners m_corners{};
    std::vector<Vertex> m_vertices;
    int32_t m_primitiveCount = 0;
};

} // namespace Kesto
