// The graph of drawables and their parts, finished once for a whole repository: each drawable's
// parts are looked at a few times however long the chains below it, a part leading back to its
// container is cut, and a nesting deeper than the limit is cut with the names of the drawables.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableGraph.h"
#include "engine/sprites/DrawableRepository.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::ProbeDrawable;

namespace {

// A bundle that counts how often its parts are asked for.
class CountingBundle : public DrawableBundle {
public:
    explicit CountingBundle(int64_t& asked) : m_asked(asked) {}
    Drawable* getPart(int32_t index) override {
        ++m_asked;
        return DrawableBundle::getPart(index);
    }

private:
    int64_t& m_asked;
};

// The levels of drawables from d down, at most the limit plus 2 looked at.
int32_t nesting(Drawable* d) {
    int32_t levels = 0;
    std::vector<Drawable*> level{d};
    while (!level.empty() && levels <= kMaxDrawableNesting + 1) {
        ++levels;
        std::vector<Drawable*> below;
        for (Drawable* x : level)
            for (int32_t i = 0; i < x->getPartCount(); ++i)
                if (Drawable* part = x->getPart(i)) below.push_back(part);
        std::sort(below.begin(), below.end());
        below.erase(std::unique(below.begin(), below.end()), below.end());
        level = std::move(below);
    }
    return levels;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

struct ShapeCase {
    const char* name;
    int32_t bundles;
    bool ring;        // the last bundle leads back to the first
    size_t leadsBack; // parts cut for leading back
};

class DrawableGraphShapes : public ::testing::TestWithParam<ShapeCase> {};

// A chain (or a ring) of bundles in code, each bundle's part the next one, the chain ending on a
// plain drawable: finishing the references asks each bundle for its parts a few times, not once
// per bundle above it; afterwards nothing leads back to itself and nothing nests deeper than the
// limit, and the cuts are told with the names of the bundle and of its part.
TEST_P(DrawableGraphShapes, EachDrawableIsLookedAtAFewTimes) {
    const ShapeCase& c = GetParam();
    int64_t asked = 0;
    ProbeDrawable leaf;
    leaf.setName("leaf");
    std::vector<std::unique_ptr<CountingBundle>> bundles;
    for (int32_t i = 0; i < c.bundles; ++i) {
        bundles.push_back(std::make_unique<CountingBundle>(asked));
        bundles.back()->setName(("b" + std::to_string(i)).c_str());
    }
    std::vector<Drawable*> all;
    for (int32_t i = 0; i < c.bundles; ++i) {
        Drawable* next = &leaf;
        if (i + 1 < c.bundles) next = bundles[static_cast<size_t>(i + 1)].get();
        else if (c.ring) next = bundles[0].get();
        bundles[static_cast<size_t>(i)]->addElement(djb2Hash("idle"), next);
        all.push_back(bundles[static_cast<size_t>(i)].get());
    }
    all.push_back(&leaf);
    testing::internal::CaptureStdout();
    finishDrawableReferences(all);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(asked, 6 * int64_t{c.bundles});
    EXPECT_EQ(occurrences(out, "leads back to the bundle itself"), c.leadsBack) << out;
    // The first bundle finished cuts the ring.
    const std::string ringCut = "Drawable \"b0\": element 0 (\"b" + std::to_string(1 % c.bundles) + "\") leads back";
    EXPECT_EQ(out.find(ringCut) != std::string::npos, c.ring) << out;
    for (const auto& b : bundles) {
        EXPECT_LE(nesting(b.get()), kMaxDrawableNesting) << b->getName();
        Drawable* part = b->getPart(0);
        EXPECT_FALSE(part && drawableLeadsTo(part, b.get())) << b->getName();
    }
    // Cut at the bundle whose part has the limit's levels below it, and every limit's levels above
    // (a cut ring ends on its first bundle, a chain on the plain drawable).
    const int32_t levels = c.bundles + (c.ring ? 0 : 1);
    const int32_t cuts = (levels - 1) / kMaxDrawableNesting;
    EXPECT_EQ(occurrences(out, "nests drawables more than"), static_cast<size_t>(cuts)) << out;
    if (cuts > 0) {
        const int32_t at = c.bundles - kMaxDrawableNesting;
        const std::string message = "Drawable \"b" + std::to_string(at) + "\": part 0 (\"" +
                                    (at + 1 < c.bundles ? "b" + std::to_string(at + 1) : std::string("leaf")) +
                                    "\") nests drawables more than " + std::to_string(kMaxDrawableNesting) + " deep";
        EXPECT_NE(out.find(message), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DrawableGraphShapes,
                         ::testing::Values(ShapeCase{"ShortChain", 10, false, 0},
                                           ShapeCase{"ChainAtTheLimit", kMaxDrawableNesting - 1, false, 0},
                                           ShapeCase{"ChainOneTooDeep", kMaxDrawableNesting, false, 0},
                                           ShapeCase{"LongChain", 8000, false, 0},
                                           ShapeCase{"SelfReference", 1, true, 1},
                                           ShapeCase{"LongRing", 8000, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- read from the repository --------------------------------------------------------------------

class DrawableGraphRepository : public SpriteTest::ResourceRoot {};

// A chain of bundles thousands of levels deep (views built level by level would run out of
// stack), read from a file: the repository cuts it every limit's levels, telling the names, and the
// view of its top is built, loaded, played and painted.
TEST_F(DrawableGraphRepository, ADeepChainIsCutAndItsTopShown) {
    constexpr int32_t kBundles = 20000;
    std::string xml = R"(<DrawableRep><drawables><ELEMENT name="dot" __type__="Kesto::SubImage"/>)";
    for (int32_t i = 0; i < kBundles; ++i) {
        const std::string next = i + 1 < kBundles ? "b" + std::to_string(i + 1) : std::string("dot");
        xml += "<ELEMENT name=\"b" + std::to_string(i) + "\" __type__=\"Kesto::DrawableBundle\"><elements><ELEMENT ref=\"" +
               next + "\" name=\"idle\"/></elements></ELEMENT>";
    }
    xml += "</drawables></DrawableRep>";
    write("gfx/sprites.xml", xml);
    testing::internal::CaptureStdout();
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(repository.getCount(), kBundles + 1);
    EXPECT_EQ(occurrences(out, "nests drawables more than"), static_cast<size_t>(kBundles / kMaxDrawableNesting));
    const int32_t firstCut = kBundles - kMaxDrawableNesting;
    EXPECT_NE(out.find("Drawable \"b" + std::to_string(firstCut) + "\": part 0 (\"b" + std::to_string(firstCut + 1) +
                       "\") nests drawables more than"),
              std::string::npos);
    for (int32_t i = 0; i < kBundles; i += 997)
        EXPECT_LE(nesting(repository.getDrawable(i + 1)), kMaxDrawableNesting) << i;

    std::unique_ptr<GameElement> top(createDrawableView(djb2Hash("b0"), nullptr));
    ASSERT_NE(top, nullptr);
    top->load();
    top->start();
    EXPECT_EQ(top->execute(16), -1);
    Graphic graphic;
    top->paint(&graphic);
    top->stopNow();
    top->unload();
}

} // namespace
