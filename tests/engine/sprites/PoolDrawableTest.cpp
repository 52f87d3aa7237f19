// Pooled drawables: views pick a random entry of the pool and paint its shared view while they
// play; a pool without entries, without a drawable, rebuilt smaller or freed leaves them painting
// nothing.

#include "engine/graphics/Graphic.h"
#include "engine/sprites/PoolDrawable.h"
#include "engine/sprites/PoolDrawableView.h"

#include "ProbeDrawable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace Kesto;
using SpriteTest::ProbeDrawable;
using SpriteTest::ProbeView;

namespace {

// createView returns a pointer of a wider type, so the cast down to PoolDrawableView is unchecked
// and holds only for a PoolDrawable's own views. The unique_ptr takes ownership, and a view made
// as a temporary is destroyed at the end of its statement.
std::unique_ptr<PoolDrawableView> makeView(PoolDrawable& pool) {
    return std::unique_ptr<PoolDrawableView>(static_cast<PoolDrawableView*>(pool.createView(nullptr)));
}

// Returns -1 when the pool has no shared view for the entry, so a missing view can't pass for one
// that was painted 0 times.
int paintsOfEntry(const PoolDrawable& pool, int32_t entry) {
    auto* shared = static_cast<ProbeView*>(pool.getPooledView(entry));
    return shared ? shared->paints : -1;
}

TEST(PoolDrawables, ViewsPickEveryEntryOfThePoolAtRandomAndPaintItsSharedView) {
    ProbeDrawable probe;
    PoolDrawable pool;
    pool.setDrawable(&probe);
    pool.load();
    std::set<int32_t> picked;
    // With 10 equally likely entries, one given entry is missed in 200 picks with a chance of
    // 0.9^200, below one in a billion, so finding all 10 does not hang on a lucky seed.
    for (int i = 0; i < 200; ++i) {
        const int32_t entry = makeView(pool)->getEntry();
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, 10);
        picked.insert(entry);
    }
    EXPECT_EQ(picked.size(), 10u);

    auto view = makeView(pool);
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(paintsOfEntry(pool, view->getEntry()), 0) << "nothing while not playing";
    view->start();
    view->paint(&graphic);
    EXPECT_EQ(paintsOfEntry(pool, view->getEntry()), 1);
    EXPECT_EQ(static_cast<ProbeView*>(pool.getPooledView(view->getEntry()))->executes, 0) << "never executed";
}

TEST(PoolDrawables, AStoppedViewsUpdateReturnsZeroAndKeepsItsTime) {
    ProbeDrawable probe;
    PoolDrawable pool;
    pool.setDrawable(&probe);
    auto view = makeView(pool);
    view->start();
    EXPECT_EQ(view->execute(40), -1);
    view->stop();
    EXPECT_TRUE(view->isFinished());
    // Time stays at 40 rather than 65, because the stopped view drops the 25. The 0 returned here
    // differs from the -1 of a playing view.
    EXPECT_EQ(view->execute(25), 0);
    EXPECT_EQ(view->getTime(), 40);
}

struct EmptyCase {
    const char* name;
    bool withDrawable;
    uint16_t size;
};

class PoolDrawablesEmpty : public testing::TestWithParam<EmptyCase> {};

TEST_P(PoolDrawablesEmpty, ViewsOfAPoolWithNothingToShowPaintNothing) {
    ProbeDrawable probe;
    PoolDrawable pool;
    if (GetParam().withDrawable) pool.setDrawable(&probe);
    pool.setPoolSize(GetParam().size);
    pool.load();
    auto view = makeView(pool);
    view->start();
    Graphic graphic;
    view->paint(&graphic);
    EXPECT_EQ(view->getBoundingBox().isEmpty(), true);
    EXPECT_EQ(pool.getPooledView(view->getEntry()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolDrawablesEmpty,
                         testing::Values(EmptyCase{"SizeZero", true, 0}, EmptyCase{"NoDrawable", false, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PoolDrawables, AViewKeepsItsEntryAndPaintsNothingWhileThePoolLacksIt) {
    ProbeDrawable probe;
    PoolDrawable pool;
    pool.setDrawable(&probe);
    pool.load();
    // Draws views until one holds an entry from 5 to 9, the half that disappears once the pool is
    // rebuilt with 5 entries.
    std::unique_ptr<PoolDrawableView> view;
    while (!view || view->getEntry() < 5) view = makeView(pool);
    view->start();
    Graphic graphic;

    pool.setPoolSize(5);
    pool.load(); // rebuilt smaller
    view->paint(&graphic);
    EXPECT_EQ(pool.getPooledView(view->getEntry()), nullptr);

    pool.unload(); // freed
    view->paint(&graphic);
    EXPECT_FALSE(pool.hasPool());

    pool.setPoolSize(10);
    pool.load();
    view->paint(&graphic);
    // The rebuilt pool holds new shared views whose counters start at 0, so the 1 is this paint
    // alone.
    EXPECT_EQ(paintsOfEntry(pool, view->getEntry()), 1) << "the same entry of the pool built again";
}

} // namespace
