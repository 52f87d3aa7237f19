/*
 * Draws a rectangle cut from a texture, placed around an anchor and scaled. The clip is held as
 * four edges, while the data stores a position and a size, so reflect converts between them. load
 * takes the texture by name and unload gives it back; SubImageView passes both calls on to its
 * image and paints through draw. The integer edges from getLeft and its siblings feed the hit test
 * and the bounds.
 */
#include "engine/sprites/SubImage.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/TextureMgr.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Kesto {

namespace {
// Edges held to the 32-bit range, whatever the data says.
int32_t clampEdge(int64_t value) {
    constexpr int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < low ? low : (value > high ? high : value));
}

// Truncated toward zero and held to the 32-bit range (0 for a NaN).
int32_t truncateEdge(float value) {
    if (std::isnan(value)) return 0;
    // Casting a float outside the 32-bit range is undefined, so both ends are caught first. The
    // upper test uses 2147483648 because a float cannot hold 2147483647 exactly.
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Widened before subtracting, so edges at opposite ends of the 32-bit range do not overflow. The
// result is negative when to lies below from.
int64_t span(int32_t from, int32_t to) { return static_cast<int64_t>(to) - from; }
} // namespace

KESTO_DEFINE_CLASS_DESC(SubImage, "Kesto::SubImage", &Drawable::classDesc())
KESTO_DEFINE_CLASS_DESC(SimpleImage, "Kesto::SimpleImage", &SubImage::classDesc())

SubImage::~SubImage() { unload(); }

void SubImage::load() {
    // A texture already held is not requested again, so repeated loads are matched by the single
    // release and unuse in unload.
    if (m_texture || m_imageName.empty()) return;
    m_texture = TexResourceMgr::getTexture(m_imageName.c_str());
}

void SubImage::unload() {
    if (!m_texture) return;
    // Release has to come before unuse, after which the texture may no longer exist.
    Resource::release(m_texture);
    Resource::unuse(m_texture);
    // The texture may be gone now: nothing draws with it until the next load.
    m_texture = nullptr;
}

void SubImage::reflect(ReflectiveFunctor& f) {
    // The sizes pass through locals because the members hold right and bottom edges; reading
    // starts from 65535 rather than from the present clip.
    uint16_t width = 65535, height = 65535;
    if (!f.isReading()) {
        width = static_cast<uint16_t>(span(m_clipX, m_clipRight));
        height = static_cast<uint16_t>(span(m_clipY, m_clipBottom));
    }
    reflectImageName(f, m_imageName, "original");
    reflectField(f, m_clipX, "clipX");
    reflectField(f, m_clipY, "clipY");
    reflectField(f, width, "clipWidth");
    reflectField(f, height, "clipHeight");
    reflectField(f, m_anchorX, "anchorX");
    reflectField(f, m_anchorY, "anchorY");
    reflectField(f, m_scaleX, "scaleX");
    reflectField(f, m_scaleY, "scaleY");
    reflectField(f, m_alpha, "alpha");
    if (f.isReading()) {
        // Position 10 and width 32 give the right edge 42. The sum is made in 64 bits, so
        // 2147483600 plus 100 is held at 2147483647 instead of overflowing.
        m_clipRight = clampEdge(int64_t(m_clipX) + width);
        m_clipBottom = clampEdge(int64_t(m_clipY) + height);
    }
}

// Replaces the keys of SubImage instead of adding to them: anchor, scale and alpha are neither
// read nor written here, and a read clip starts at 0, 0.
void SimpleImage::reflect(ReflectiveFunctor& f) {
    uint16_t width = static_cast<uint16_t>(span(m_clipX, m_clipRight));
    uint16_t height = static_cast<uint16_t>(span(m_clipY, m_clipBottom));
    reflectImageName(f, m_imageName, "name");
    reflectField(f, width, "width");
    reflectField(f, height, "height");
    if (f.isReading()) setClip(0, 0, width, height);
}

// Takes edges, not sizes: (10, 0, 42, 16) is a clip 32 wide and 16 high.
void SubImage::setClip(int32_t x, int32_t y, int32_t right, int32_t bottom) {
    m_clipX = x;
    m_clipY = y;
    m_clipRight = right;
    m_clipBottom = bottom;
}

int32_t SubImage::getLeft() const { return truncateEdge(-m_anchorX); }
int32_t SubImage::getTop() const { return truncateEdge(-m_anchorY); }
// The absolute span keeps right from falling below left when the clip edges are reversed: anchor 5
// with clip edges 40 and 10 gives left -5 and right 25.
int32_t SubImage::getRight() const { return clampEdge(getLeft() + std::llabs(span(m_clipX, m_clipRight))); }
int32_t SubImage::getBottom() const { return clampEdge(getTop() + std::llabs(span(m_clipY, m_clipBottom))); }

GameElement* SubImage::createPlayer(PlayerFactory*) { return new SubImageView(this); }

void SubImage::draw(Graphic* graphic) {
    if (!graphic) return;
    // The scale applies to the anchor as well as the size, which keeps the anchor point at the
    // origin: anchor 8 and width 32 at scale 2 cover x from -16 to 48.
    graphic->drawQuad(m_texture, -m_anchorX * m_scaleX, -m_anchorY * m_scaleY,
                      m_scaleX * static_cast<float>(span(m_clipX, m_clipRight)),
                      m_scaleY * static_cast<float>(span(m_clipY, m_clipBottom)), static_cast<float>(m_clipX),
                      static_cast<float>(m_clipY), static_cast<float>(m_clipRight), static_cast<float>(m_clipBottom),
                      0.0f);
}

bool SubImage::hitTest(Graphic* graphic, float x, float y) {
    const int32_t left = getLeft(), top = getTop(), right = getRight(), bottom = getBottom();
    if (!graphic) {
        return static_cast<float>(left) <= x && x <= static_cast<float>(right) && static_cast<float>(top) <= y &&
               y <= static_cast<float>(bottom);
    }
    return graphic->hitTest(x, y, m_scaleX * static_cast<float>(left), m_scaleY * static_cast<float>(top),
                            m_scaleX * static_cast<float>(right), m_scaleY * static_cast<float>(bottom));
}

AARectangle SubImage::getBounds() {
    return AARectangle(Vector2{m_scaleX * static_cast<float>(getLeft()), m_scaleY * static_cast<float>(getTop())},
                       Vector2{m_scaleX * static_cast<float>(getRight()), m_scaleY * static_cast<float>(getBottom())});
}

// ---- view --------------------------------------------------------------------------------------

SubImageView::SubImageView(SubImage* image) : m_image(image) { useRegisteredDrawable(image); }

SubImageView::~SubImageView() { Resource::unuseIfManaged(m_image); }

void SubImageView::load() { Resource::loadIfManaged(m_image); }

void SubImageView::unload() { Resource::releaseIfManaged(m_image); }

void SubImageView::paint(Graphic* graphic) {
    if (isVisible() && m_image) m_image->draw(graphic);
}

} // namespace Kesto
