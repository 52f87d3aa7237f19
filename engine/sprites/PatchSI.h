#pragma once
// Patch images: one texture mapped onto a mesh of curved quads (Coons patches between cubic Bézier
// sides). The sides share control points, which may follow one or two bones of the image. The
// image itself draws nothing: its view tessellates it and draws the mesh, at rest or bent by the
// bone transforms a driver hands in.
//
// Records refer to each other by 1-based indices (0 for none). Resolving refuses an image whose
// indices, sides, quads or divisions are out of shape, or whose mesh would need more vertices than
// 16-bit indices reach; a refused image draws nothing.

#include "engine/core/math/Matrix23.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/PatchSIBone.h"
#include "engine/sprites/PatchSIControlPoint.h"
#include "engine/sprites/PatchSIQuad.h"
#include "engine/sprites/PatchSISide.h"

#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class Texture;

class PatchSI : public Drawable {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // The most vertices one image may have: its indices are 16-bit.
    static constexpr int64_t kMaxVertices = 65536;

    PatchSI() = default;
    ~PatchSI() override;

    // Keys "anchorX", "anchorY", "scaleX", "scaleY", "parent", "bones", "sides", "quads",
    // "control_points". Reading drops the earlier resolution.
    void reflect(ReflectiveFunctor& functor) override;
    // Turns the indices into pointers, or refuses the image with a message naming it.
    void resolveReferences() override;
    // Takes the texture of "parent" (one use and one load).
    void load() override;
    // Gives the texture back.
    void unload() override;
    GameElement* createPlayer(PlayerFactory* factory) override;
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

    // Resolved and not refused: only such an image has a mesh.
    bool isUsable() const { return m_resolved && !m_refused; }
    bool isRefused() const { return m_refused; }

    // A point in texture pixels placed in drawing units: scale x (p - anchor).
    Vector2 place(float x, float y) const { return {m_scaleX * (x - m_anchorX), m_scaleY * (y - m_anchorY)}; }
    // The bone's rest frame: a turn to its direction and a move to its placed start, unscaled.
    Matrix23 restMatrixOf(const Sprites::PatchSIBone& bone) const;
    // The texture's size in pixels (1 x 1 without a texture, so texture coordinates stay finite).
    float getTextureWidth() const;
    float getTextureHeight() const;

    // Building in code: the records are appended and owned; call resolveReferences afterwards.
    Sprites::PatchSIBone* addBone(std::unique_ptr<Sprites::PatchSIBone> bone);
    Sprites::PatchSIControlPoint* addControlPoint(std::unique_ptr<Sprites::PatchSIControlPoint> point);
    Sprites::PatchSISide* addSide(std::unique_ptr<Sprites::PatchSISide> side);
    Sprites::PatchSIQuad* addQuad(std::unique_ptr<Sprites::PatchSIQuad> quad);
    // A texture held without a use (images built in code); unload leaves it alone.
    void setTexture(Texture* texture);

    int32_t getBoneCount() const { return static_cast<int32_t>(m_bones.size()); }
    Sprites::PatchSIBone* getBone(int32_t i) const { return m_bones[static_cast<size_t>(i)].get(); }
    int32_t getControlPointCount() const { return static_cast<int32_t>(m_points.size()); }
    Sprites::PatchSIControlPoint* getControlPoint(int32_t i) const { return m_points[static_cast<size_t>(i)].get(); }
    int32_t getSideCount() const { return static_cast<int32_t>(m_sides.size()); }
    Sprites::PatchSISide* getSide(int32_t i) const { return m_sides[static_cast<size_t>(i)].get(); }
    int32_t getQuadCount() const { return static_cast<int32_t>(m_quads.size()); }
    Sprites::PatchSIQuad* getQuad(int32_t i) const { return m_quads[static_cast<size_t>(i)].get(); }
    const std::string& getImageName() const { return m_imageName; }
    Texture* getTexture() const { return m_texture; }
    float getAnchorX() const { return m_anchorX; }
    float getAnchorY() const { return m_anchorY; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setAnchor(float x, float y) { m_anchorX = x, m_anchorY = y; }
    void setScale(float x, float y) { m_scaleX = x, m_scaleY = y; }

    // Every record's position in its list as its index, counting from 0.
    void assignIndices();

private:
    // The reason the data cannot be drawn, or empty.
    std::string check() const;
    void clearResolution();

    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    std::string m_imageName;
    std::vector<std::unique_ptr<Sprites::PatchSIBone>> m_bones;
    std::vector<std::unique_ptr<Sprites::PatchSISide>> m_sides;
    std::vector<std::unique_ptr<Sprites::PatchSIQuad>> m_quads;
    std::vector<std::unique_ptr<Sprites::PatchSIControlPoint>> m_points;
    Texture* m_texture = nullptr;
    bool m_textureManaged = false;
    bool m_resolved = false;
    bool m_refused = false;
};

} // namespace Kesto
