/*
 * Turns a patch image into an indexed triangle grid and bends that grid by bone matrices. Loading
 * numbers the image's records, binds the control points to the bones' rest frames, tessellates the
 * rest shape and sets the bones to rest. After that, updateDeformation turns the current matrices
 * into control points and those into vertex positions, while indices and texture coordinates stay
 * as tessellated. The curves and patches used on the way belong to the image, not the view, so
 * they are refilled before they are evaluated.
 */
#include "engine/sprites/PatchSIView.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/PatchSI.h"

namespace Kesto {

using Sprites::PatchSIBone;
using Sprites::PatchSIControlPoint;
using Sprites::PatchSIQuad;

PatchSIView::PatchSIView(PatchSI* image) : m_image(image) { useRegisteredDrawable(image); }

PatchSIView::~PatchSIView() { Resource::unuseIfManaged(m_image); }

Drawable* PatchSIView::getDrawable() { return m_image; }

void PatchSIView::load() {
    // The image loads before the mesh is built because the texture's size divides the texture
    // coordinates. Rebuilding also resets the bones, so matrices set before a load are lost.
    Resource::loadIfManaged(m_image);
    prepareMesh();
    m_loaded = true;
}

void PatchSIView::unload() {
    Resource::releaseIfManaged(m_image);
    m_loaded = false;
}

void PatchSIView::prepareMesh() {
    // The counts drop to zero before the early return, so an unusable image leaves paint nothing
    // to draw.
    m_vertexCount = m_triangleCount = 0;
    m_inBone1.clear(), m_inBone2.clear(), m_current.clear(), m_follows.clear();
    m_boneMatrices.clear();
    m_vertices.clear(), m_indices.clear();
    // A refused or unresolved image has no mesh and draws nothing.
    if (!m_image || !m_image->isUsable()) return;
    // Later steps find bone matrices and point positions through these indices, so they must match
    // the lists before any deformation.
    m_image->assignIndices();
    bindControlPoints();
    tessellate();
    // With the rest matrices in place, a bound point transforms back to its placed rest position,
    // so bones that are not driven leave their points where they were.
    m_boneMatrices.resize(static_cast<size_t>(m_image->getBoneCount()));
    for (int32_t b = 0; b < m_image->getBoneCount(); ++b)
        m_boneMatrices[static_cast<size_t>(b)] = m_image->restMatrixOf(*m_image->getBone(b));
}

void PatchSIView::bindControlPoints() {
    const size_t count = static_cast<size_t>(m_image->getControlPointCount());
    m_inBone1.assign(count * 2, 0.0f);
    m_inBone2.assign(count * 2, 0.0f);
    m_current.assign(count * 2, 0.0f);
    m_follows.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const PatchSIControlPoint& p = *m_image->getControlPoint(static_cast<int32_t>(i));
        const Vector2 rest = m_image->place(p.x, p.y);
        // The same bone given twice counts as one, since blending two equal results would change
        // nothing.
        const bool usesBone2 = p.bone2 && p.bone2 != p.bone1;
        if (p.bone1) {
            // The inverse rest matrix expresses the placed point in the bone's own frame, so any
            // later bone matrix can carry it along. For a bone without length the result is
            // stored, but m_follows keeps it from being read.
            const Vector2 local = m_image->restMatrixOf(*p.bone1).inverse().transform(rest);
            m_inBone1[i * 2] = local.x, m_inBone1[i * 2 + 1] = local.y;
        }
        if (usesBone2) {
            const Vector2 local = m_image->restMatrixOf(*p.bone2).inverse().transform(rest);
            m_inBone2[i * 2] = local.x, m_inBone2[i * 2 + 1] = local.y;
        }
        // A bone without length has no rest frame to measure the point in: the point stays at rest.
        const bool weighted = usesBone2 && p.boneWeight != 1.0f;
        // Bone 1 is required: a point with only bone 2 stays at rest. At a weight of exactly 1
        // bone 2 is not read, so its missing length does not matter then.
        m_follows[i] = p.bone1 && !p.bone1->isSingular() && !(weighted && p.bone2->isSingular());
        m_current[i * 2] = rest.x, m_current[i * 2 + 1] = rest.y;
    }
}

void PatchSIView::tessellate() {
    uint32_t vertices = 0, triangles = 0;
    for (int32_t q = 0; q < m_image->getQuadCount(); ++q) {
        const PatchSIQuad& quad = *m_image->getQuad(q);
        const uint32_t h = static_cast<uint32_t>(quad.getDivisionsU()), l = static_cast<uint32_t>(quad.getDivisionsV());
        // Without steps along u or v the grid would divide by 0: such a quad makes nothing.
        if (h == 0 || l == 0) continue;
        // A grid of h by l cells has one more vertex than cells each way: h = 2 and l = 3 give 12
        // vertices and 12 triangles.
        vertices += (h + 1) * (l + 1);
        triangles += 2 * h * l;
    }
    m_vertexCount = vertices;
    m_triangleCount = triangles;
    m_vertices.assign(static_cast<size_t>(vertices) * kVertexFloats, 0.0f);
    m_indices.assign(static_cast<size_t>(triangles) * 3, 0);

    const float width = m_image->getTextureWidth(), height = m_image->getTextureHeight();
    uint32_t base = 0;
    size_t index = 0;
    for (int32_t q = 0; q < m_image->getQuadCount(); ++q) {
        PatchSIQuad& quad = *m_image->getQuad(q);
        const uint32_t h = static_cast<uint32_t>(quad.getDivisionsU()), l = static_cast<uint32_t>(quad.getDivisionsV());
        if (h == 0 || l == 0) continue;
        quad.patch.clear();
        for (int32_t s = 0; s < 4; ++s) quad.patch.setSide(s, &quad.sides[static_cast<size_t>(s)]->fillFromRest());
        for (uint32_t i = 0; i <= h; ++i) {
            for (uint32_t j = 0; j <= l; ++j) {
                const Vector2 p = quad.patch.evaluate(static_cast<float>(i) / static_cast<float>(h),
                                                      static_cast<float>(j) / static_cast<float>(l));
                const Vector2 placed = m_image->place(p.x, p.y);
                // Vertices run along v first, l + 1 for each step of u. With l = 3, the vertex at
                // i = 1, j = 2 is base + 6.
                float* v = &m_vertices[static_cast<size_t>(base + i * (l + 1) + j) * kVertexFloats];
                v[0] = placed.x, v[1] = placed.y, v[2] = 0.0f;
                // Texture coordinates come from the pixel position before placing, so anchor and
                // scale do not shift the picture on the mesh.
                v[3] = p.x / width, v[4] = p.y / height;
            }
        }
        for (uint32_t i = 0; i < h; ++i) {
            for (uint32_t j = 0; j < l; ++j) {
                const uint32_t b = base + i * (l + 1) + j;
                // Two triangles share the cell's diagonal from b + 1 to b + l + 1: with l = 3 and
                // b = 6 they are 6, 7, 10 and 7, 10, 11.
                const uint32_t corners[6] = {b, b + 1, b + l + 1, b + 1, b + l + 1, b + l + 2};
                // The narrowing loses nothing while the image keeps to kMaxVertices, whose highest
                // index is 65535.
                for (uint32_t c : corners) m_indices[index++] = static_cast<uint16_t>(c);
            }
        }
        base += (h + 1) * (l + 1);
    }
}

void PatchSIView::setBoneMatrix(int32_t bone, const Matrix23& matrix) {
    if (bone < 0 || static_cast<size_t>(bone) >= m_boneMatrices.size()) return;
    m_boneMatrices[static_cast<size_t>(bone)] = matrix;
}

Matrix23 PatchSIView::getBoneMatrix(int32_t bone) const {
    if (bone < 0 || static_cast<size_t>(bone) >= m_boneMatrices.size()) return Matrix23();
    return m_boneMatrices[static_cast<size_t>(bone)];
}

Vector2 PatchSIView::getPointPosition(int32_t point) const {
    const size_t at = static_cast<size_t>(point) * 2;
    if (point < 0 || at + 1 >= m_current.size()) return {0.0f, 0.0f};
    return {m_current[at], m_current[at + 1]};
}

void PatchSIView::updateDeformation() {
    // The size test also stops a view whose mesh was not prepared, or whose image has since gained
    // control points.
    if (!m_image || !m_image->isUsable() || m_follows.size() != static_cast<size_t>(m_image->getControlPointCount()))
        return;
    for (size_t i = 0; i < m_follows.size(); ++i) {
        // Points without the flag keep the rest position written when they were bound.
        if (!m_follows[i]) continue;
        const PatchSIControlPoint& p = *m_image->getControlPoint(static_cast<int32_t>(i));
        const float w = p.boneWeight;
        Vector2 moved = m_boneMatrices[static_cast<size_t>(p.bone1->index)].transform({m_inBone1[i * 2], m_inBone1[i * 2 + 1]});
        // This condition must agree with the one in bindControlPoints, which fills m_inBone2 and
        // rules out a bone 2 without length.
        if (p.bone2 && w != 1.0f && p.bone2 != p.bone1) {
            const Vector2 second =
                m_boneMatrices[static_cast<size_t>(p.bone2->index)].transform({m_inBone2[i * 2], m_inBone2[i * 2 + 1]});
            // With w = 0.25, x = 10 from bone 1 and x = 20 from bone 2 give 2.5 + 15 = 17.5.
            moved = {w * moved.x + (1.0f - w) * second.x, w * moved.y + (1.0f - w) * second.y};
        }
        m_current[i * 2] = moved.x, m_current[i * 2 + 1] = moved.y;
    }
    uint32_t base = 0;
    for (int32_t q = 0; q < m_image->getQuadCount(); ++q) {
        PatchSIQuad& quad = *m_image->getQuad(q);
        const uint32_t h = static_cast<uint32_t>(quad.getDivisionsU()), l = static_cast<uint32_t>(quad.getDivisionsV());
        // The same quads are skipped as in tessellate, which keeps base in step with the vertex
        // layout built there.
        if (h == 0 || l == 0) continue;
        for (int32_t s = 0; s < 4; ++s) quad.patch.setSide(s, &quad.sides[static_cast<size_t>(s)]->fillFrom(m_current));
        for (uint32_t i = 0; i <= h; ++i) {
            for (uint32_t j = 0; j <= l; ++j) {
                const Vector2 p = quad.patch.evaluate(static_cast<float>(i) / static_cast<float>(h),
                                                      static_cast<float>(j) / static_cast<float>(l));
                const size_t at = static_cast<size_t>(base + i * (l + 1) + j) * kVertexFloats;
                if (at + 1 >= m_vertices.size()) return;
                // m_current already holds placed positions, so the result is not placed again; z
                // and the texture coordinates are left alone.
                m_vertices[at] = p.x, m_vertices[at + 1] = p.y;
            }
        }
        base += (h + 1) * (l + 1);
    }
}

void PatchSIView::paint(Graphic* graphic) {
    // Loading here rebuilds the mesh at rest, so a bend made before an unload does not survive the
    // next paint.
    if (!m_loaded) load();
    if (!isVisible() || !graphic || !m_image || m_triangleCount == 0) return;
    // A batch waiting in a sprite batcher goes first, under the state it was made with.
    if (auto* batcher = dynamic_cast<VertexBufferSpritesGraphic*>(graphic)) batcher->flush();
    Graphic::setVertexFormat(LegacyVertex::kPosition | LegacyVertex::kTexcoord0);
    graphic->pushState();
    graphic->setBlendMode(kBlendModeNormal);
    Graphic::setTexture(kFragmentStage, 0, m_image->getTexture());
    graphic->applyBlendMode();
    graphic->drawIndexed(kTriangleList, m_vertices.data(), m_vertexCount, m_indices.data(),
                         static_cast<int32_t>(m_triangleCount * 3));
    graphic->popState();
    // Format and texture are set through static calls rather than on this graphic, so they are
    // cleared here by hand.
    Graphic::setVertexFormat(0);
    Graphic::setTexture(kFragmentStage, 0, nullptr);
}

} // namespace Kesto
