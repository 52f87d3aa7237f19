#pragma once
// Polygon images: an outline of points over a texture, each point optionally following a named
// bone. Loading takes the texture and cuts the outline into triangles by ear clipping, preferring
// well-shaped triangles and triangles whose corners follow the same bone. The kind has no view and
// draws nothing itself: its triangles are there for whoever draws them.

#include "engine/sprites/Drawable.h"
#include "engine/sprites/PolygonBone.h"
#include "engine/sprites/PolygonPoint.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class Texture;

class PolygonSubImage : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    using Triangle = std::array<PolygonPoint*, 3>;
    // The most points an outline may have: a longer one read from data is refused (it keeps no
    // points), and points added in code beyond it are refused.
    static constexpr size_t kMaxPoints = 1024;

    PolygonSubImage() = default;
    ~PolygonSubImage() override;

    // Keys "bones", "points", "parent", "anchorX", "anchorY", "scaleX", "scaleY", "filled". After
    // reading, points and bones know their positions in their lists and the points their owner. An
    // outline of more than kMaxPoints points is refused with a message naming the drawable.
    void reflect(ReflectiveFunctor& functor) override;
    // Each point follows the first bone of its bone name, or none.
    void resolveReferences() override;
    // Takes the texture of the image name, then triangulates the outline again.
    void load() override;
    // Gives the texture back; the triangles stay.
    void unload() override;

    // The triangles of the outline, each (ear, predecessor, successor) as cut. An outline that
    // cannot be cut completely (self-intersecting or degenerate) keeps the triangles found. The
    // work grows with the square of the points.
    void triangulate();
    // Whether (x, y) lies inside the polygon of the given points in order (deformed positions); a
    // point on a horizontal edge is inside. A ray through a vertex counts as the outline passes it.
    static bool isInside(const std::vector<PolygonPoint*>& polygon, float x, float y);

    // Building in code: the new bone or point is appended and owned (no point beyond kMaxPoints:
    // none is returned).
    PolygonBone* addBone(const std::string& name, float x, float y);
    PolygonPoint* addPoint(float x, float y, const std::string& boneName = std::string());

    const std::vector<Triangle>& getTriangles() const { return m_triangles; }
    int32_t getPointCount() const { return static_cast<int32_t>(m_points.size()); }
    PolygonPoint* getPoint(int32_t index) const { return m_points[static_cast<size_t>(index)].get(); }
    int32_t getBoneCount() const { return static_cast<int32_t>(m_bones.size()); }
    PolygonBone* getBone(int32_t index) const { return m_bones[static_cast<size_t>(index)].get(); }
    const std::string& getImageName() const { return m_imageName; }
    Texture* getTexture() const { return m_texture; }
    bool isFilled() const { return m_filled; }
    int16_t getAnchorX() const { return m_anchorX; }
    int16_t getAnchorY() const { return m_anchorY; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

private:
    void renumber();

    std::vector<std::unique_ptr<PolygonBone>> m_bones;
    std::vector<std::unique_ptr<PolygonPoint>> m_points;
    std::vector<Triangle> m_triangles;
    bool m_filled = false;
    Texture* m_texture = nullptr;
    std::string m_imageName;
    int16_t m_anchorX = 0;
    int16_t m_anchorY = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

} // namespace Kesto
