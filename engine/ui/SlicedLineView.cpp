/*
 * Lays a bar out as three line views over sub-images and keeps views and images loaded or unloaded
 * together. setImages swaps the images and hands over to layout, which divides the segment between
 * the caps and the middle; load, unload and start then pass on to the parts. m_loaded ties these
 * together: a loaded bar has its parts taken down and brought up again around each change.
 */
#include "engine/ui/SlicedLineView.h"

#include "engine/sprites/SubImage.h"

#include <cmath>

namespace Kesto {

namespace {
// Cuts towards zero, so 12.9 gives 12; NaN and infinity give 0 and cannot spread into the part
// positions.
float integerPart(float value) { return std::isfinite(value) ? std::trunc(value) : 0.0f; }

// The cap's length along the bar at thickness w: w times the image's width over its height.
float capLength(const SubImage* image, float w) {
    if (!image) return 0.0f;
    const float width = integerPart(image->getScaleX() * static_cast<float>(image->getClipRight() - image->getClipX()));
    const float height = integerPart(image->getScaleY() * static_cast<float>(image->getClipBottom() - image->getClipY()));
    // An image 30 wide and 20 high at thickness 10 gives 10 * 30 / 20 = 15. A height cut to zero
    // gives no cap instead of a division by zero.
    return height != 0.0f ? w * width / height : 0.0f;
}

bool sameSegment(const Segment2& a, const Segment2& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void place(LineView& view, SubImage* image, const Vector2& from, const Vector2& to, float w) {
    view.setImage(image);
    view.setSegment(Segment2(from, to));
    view.setThickness(w);
    view.setAlignment(LineView::kAlignCentred);
    view.setStretched(true);
    view.setOrientation(LineView::kOrientation8);
}

void swapImage(SubImage*& slot, SubImage* image) {
    // The new image was looked up, with its own use, before this call, so choosing the same image
    // again never takes its uses to zero here. The slot takes that use over and adds none.
    Resource::unuseIfManaged(slot);
    slot = image;
}
} // namespace

SlicedLineView::~SlicedLineView() {
    Resource::unuseIfManaged(m_middleImage);
    Resource::unuseIfManaged(m_startCapImage);
    Resource::unuseIfManaged(m_endCapImage);
}

void SlicedLineView::setImages(const Segment2& segment, uint32_t middleHash, uint32_t startCapHash,
                               uint32_t endCapHash, float thickness) {
    // Loaded images are given back before they are let go, and the new ones loaded in their place.
    const bool loaded = m_loaded;
    // unload also clears m_loaded, so layout below neither skips an unchanged segment nor loads
    // the parts itself; the final load does that once.
    if (loaded) unload();
    swapImage(m_middleImage, getSubImageByHash(middleHash));
    swapImage(m_startCapImage, getSubImageByHash(startCapHash));
    swapImage(m_endCapImage, getSubImageByHash(endCapHash));
    layout(segment, thickness);
    if (loaded) load();
}

void SlicedLineView::layout(const Segment2& segment, float w) {
    if (m_loaded && sameSegment(segment, m_segment)) return;
    m_segment = segment;
    // The parts are unloaded while they still have the image and geometry they were loaded with.
    if (m_loaded) {
        m_startCap.unload();
        m_middle.unload();
        m_endCap.unload();
    }
    if (w < 0.0f)
        w = m_middleImage ? integerPart(m_middleImage->getScaleY() *
                                        static_cast<float>(m_middleImage->getClipBottom() - m_middleImage->getClipY()))
                          : 0.0f;
    float a = capLength(m_startCapImage, w);
    float e = capLength(m_endCapImage, w);
    const float length = segment.length();
    const float d = length - a - e;
    // Each cap gives up half of the missing length. With a length of 20 and two caps of 15, d is
    // -10, both become 10 and the middle starts and ends at the same point.
    if (d < 0.0f) {
        a += d * 0.5f;
        e += d * 0.5f;
    }
    const Vector2 p1 = segment.start(), p2 = segment.end();
    // A bar of no length keeps every part on its one point.
    const Vector2 pa = length > 0.0f ? p1 + (p2 - p1) * (a / length) : p1;
    // The end cap is measured back from the far end: a length of 100 with e = 15 puts the joint at
    // 0.85 of the way.
    const Vector2 pe = length > 0.0f ? p1 + (p2 - p1) * (1.0f - e / length) : p1;
    place(m_startCap, m_startCapImage, p1, pa, w);
    place(m_middle, m_middleImage, pa, pe, w);
    place(m_endCap, m_endCapImage, pe, p2, w);
    if (m_loaded) {
        m_startCap.load();
        m_middle.load();
        m_endCap.load();
    }
}

void SlicedLineView::load() {
    Resource::loadIfManaged(m_middleImage);
    Resource::loadIfManaged(m_startCapImage);
    Resource::loadIfManaged(m_endCapImage);
    m_startCap.load();
    m_middle.load();
    m_endCap.load();
    m_loaded = true;
}

void SlicedLineView::unload() {
    // Reverse of load: the views let go before the images they draw are released.
    m_loaded = false;
    m_startCap.unload();
    m_middle.unload();
    m_endCap.unload();
    Resource::releaseIfManaged(m_middleImage);
    Resource::releaseIfManaged(m_startCapImage);
    Resource::releaseIfManaged(m_endCapImage);
}

void SlicedLineView::start() {
    m_startCap.start();
    m_middle.start();
    m_endCap.start();
}

void SlicedLineView::paint(Graphic* graphic) {
    if (m_segment.x0 == m_segment.x1 && m_segment.y0 == m_segment.y1) return;
    m_startCap.paint(graphic);
    m_endCap.paint(graphic);
    m_middle.paint(graphic);
}

} // namespace Kesto
