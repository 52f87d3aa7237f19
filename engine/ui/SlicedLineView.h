#pragma once
// A bar along a segment made of three line views: a start cap, a stretched middle and an end cap,
// each as long as its image's proportions give at the bar's thickness. A bar shorter than its two
// caps shrinks both caps alike until they meet, and the middle comes to nothing.

#include "engine/core/math/Segment2.h"
#include "engine/ui/LineView.h"

#include <cstdint>

namespace Kesto {

class Graphic;
class SubImage;

class SlicedLineView {
public:
    SlicedLineView() = default;
    // Gives back the uses of the three images; the line views give back theirs.
    ~SlicedLineView();
    SlicedLineView(const SlicedLineView&) = delete;
    SlicedLineView& operator=(const SlicedLineView&) = delete;

    // Looks the three sub-images up by name (one use each; a name the repository does not hold, or
    // one of another kind, gives none and that part draws nothing), then lays the bar out. A loaded
    // bar stays loaded with its new images.
    void setImages(const Segment2& segment, uint32_t middleHash, uint32_t startCapHash, uint32_t endCapHash,
                   float thickness);
    // Places the three parts along the segment; a negative thickness is the middle image's height.
    // While loaded, the same segment again changes nothing; another one rebuilds the parts.
    void layout(const Segment2& segment, float thickness);
    void load();
    void unload();
    // Makes the three parts visible and active.
    void start();
    // The start cap, the end cap and the middle, in that order; nothing for a bar whose two ends
    // are one point.
    void paint(Graphic* graphic);

    bool isLoaded() const { return m_loaded; }
    const Segment2& getSegment() const { return m_segment; }
    LineView& getStartCap() { return m_startCap; }
    LineView& getEndCap() { return m_endCap; }
    LineView& getMiddle() { return m_middle; }

private:
    LineView m_startCap;
    LineView m_endCap;
    LineView m_middle;
    SubImage* m_middleImage = nullptr;
    SubImage* m_startCapImage = nullptr;
    SubImage* m_endCapImage = nullptr;
    bool m_loaded = false;
    Segment2 m_segment;
};

} // namespace Kesto
