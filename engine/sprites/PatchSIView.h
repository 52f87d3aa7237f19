#pragma once
// The view of a patch image: it tessellates the image into a triangle mesh when loaded and draws
// it. A driver bends it each frame: setBoneMatrix for the bones it moves, then updateDeformation.
// Undriven, every bone keeps its rest matrix and the mesh its rest shape.

#include "engine/core/math/Matrix23.h"
#include "engine/sprites/Drawable.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class PatchSI;

class PatchSIView : public View {
public:
    // Floats per vertex: x, y, z, then the texture coordinate.
    static constexpr size_t kVertexFloats = 5;

    // Takes one use of the image.
    explicit PatchSIView(PatchSI* image);
    ~PatchSIView() override;

    // Loads the image, builds the mesh afresh and puts every bone back at rest.
    void load() override;
    // Gives the image's load back; the mesh stays.
    void unload() override;
    int32_t execute(int64_t dt) override {
        (void)dt;
        return -1;
    }
    // Loads first when not loaded, then draws the mesh under the graphic's current transform.
    void paint(Graphic* graphic) override;
    Drawable* getDrawable() override;
    // Called by the driver once a frame before it hands in the bone matrices; does nothing.
    virtual int32_t executeHook(int64_t dt) {
        (void)dt;
        return -1;
    }

    // The bone's current transform [a b tx; c d ty]; an index outside the image is ignored.
    void setBoneMatrix(int32_t bone, const Matrix23& matrix);
    // Moves the control points by their bones and the vertices with them; allocates nothing.
    void updateDeformation();

    bool isLoaded() const { return m_loaded; }
    uint32_t getVertexCount() const { return m_vertexCount; }
    uint32_t getTriangleCount() const { return m_triangleCount; }
    const std::vector<float>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }
    // The control point's current placed position.
    Vector2 getPointPosition(int32_t point) const;
    // The bone's current matrix (identity for an index outside the image).
    Matrix23 getBoneMatrix(int32_t bone) const;

private:
    void prepareMesh();
    void bindControlPoints();
    void tessellate();

    PatchSI* m_image;
    bool m_loaded = false;
    uint32_t m_triangleCount = 0;
    uint32_t m_vertexCount = 0;
    // Per control point, two floats each: the position in bone 1's rest frame, in bone 2's, and
    // the current placed position. A point that follows no bone has no flag set.
    std::vector<float> m_inBone1;
    std::vector<float> m_inBone2;
    std::vector<float> m_current;
    std::vector<uint8_t> m_follows;
    std::vector<Matrix23> m_boneMatrices;
    std::vector<float> m_vertices;
    std::vector<uint16_t> m_indices;
};

} // namespace Kesto
