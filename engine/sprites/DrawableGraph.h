#pragma once
// The graph of drawables and their parts (bundle elements, assembly elements, animation frames,
// particle sprites, skinned-sprite references), looked at once for a whole repository: a part that
// leads back to its container, and a nesting too deep to build views of, are cut where they are.

#include <cstdint>
#include <vector>

namespace Kesto {

class Drawable;

// The deepest nesting of drawables kept: a drawable and the parts below it, at most this many levels
// (a drawable without parts is one level). Views, loads and bounds recurse once per level.
constexpr int32_t kMaxDrawableNesting = 64;

// Whether the container's part leads back to the container through parts (a part that is the
// container itself does). Called by the kinds' finishReferences, which cut such a part. While
// finishDrawableReferences runs, the answer comes from the graph it analysed once; otherwise the
// parts below the part are walked.
bool partLeadsBack(Drawable* container, Drawable* part);

// Calls finishReferences on every drawable of the list, in order (none skipped), with the graph of the
// list and every part below analysed once; then cuts every part nested deeper than
// kMaxDrawableNesting, with a message naming the container and the part. Afterwards no drawable leads
// back to itself and none is nested deeper than the limit (a generator's own particle, which it
// cannot drop, may add one level).
void finishDrawableReferences(const std::vector<Drawable*>& drawables);

} // namespace Kesto
