// The transformer framework: list order, restarts, the class set, lists read from XML through the
// drawable class set (with the entries refused), and frames that allocate nothing.

#include "engine/core/math/Random.h"
#include "engine/reflection/ReadXml.h"
#include "engine/sprites/Accelerator.h"
#include "engine/sprites/AffineTranslateXY.h"
#include "engine/sprites/CancelRotationsTransformer.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/EventTransformer.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/IncrementalRotator.h"
#include "engine/sprites/IncrementalTargetV.h"
#include "engine/sprites/Sinusoidal.h"
#include "engine/sprites/TransformerClasses.h"
#include "engine/sprites/Translator.h"

#include "tests/engine/sprites/TransformerTestTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

// Installed by the sanitizer runtimes; absent (null) in a plain build.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

using namespace Kesto;
using SpriteTest::make;
using SpriteTest::Rig;

namespace {

// A particle-state-like owner of a transformer list.
struct ListHolder : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) { list.reflect(f, "transformers"); }
    TransformerList list;
};
KESTO_DEFINE_CLASS_DESC(ListHolder, "SpriteTest::ListHolder", nullptr)

AngleZFader* turnBy(float degrees) {
    // Equal start and end values make the fader constant, so the full turn is there at time 0.
    return make<AngleZFader>([&](Fader& f) { f.startValue = f.endValue = degrees; });
}

Translator* moveBy(float x) {
    return make<Translator>([&](Translator& t) { t.x = x; });
}

} // namespace

TEST(Transformers, ListOrderIsPartOfTheMeaning) {
    // The fader turns the axes by 90 degrees first, so the move of 10 along x lands at (10 * cos
    // 90, 10 * sin 90) = (0, 10). The same two in the other order give (10, 0), since the move
    // then comes before the turn.
    Rig turnFirst({turnBy(90.0f), moveBy(10.0f)});
    turnFirst.frameAt(0);
    EXPECT_NEAR(turnFirst.target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turnFirst.target.y, 10.0f, 1e-5f) << "the translation follows the rotated axes";
    Rig moveFirst({moveBy(10.0f), turnBy(90.0f)});
    moveFirst.frameAt(0);
    EXPECT_NEAR(moveFirst.target.x, 10.0f, 1e-5f);
    EXPECT_NEAR(moveFirst.target.y, 0.0f, 1e-5f);
    // Cancelling sets the angle back to 0 before the move, which then runs along the plain x axis;
    // without it the result would be (0, 10) again.
    Rig cancelled({turnBy(90.0f), make<CancelRotationsTransformer>([](auto&) {}), moveBy(10.0f)});
    cancelled.frameAt(0);
    EXPECT_NEAR(cancelled.target.x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cancelled.target.angle, 0.0f);
}

TEST(Transformers, ARestartDrawsTheRandomKeysAgain) {
    std::srand(7);
    Rig rig({make<Translator>([](Translator& t) {
        t.x = 10.0f;
        t.randomX = 20.0f;
    })});
    std::vector<float> draws;
    for (int run = 0; run < 8; ++run) {
        // The first run uses the rig as it was built; the later ones call start(), which draws the
        // random part again.
        if (run > 0) rig.executers.start();
        rig.frameAt(100);
        const float x = rig.target.x;
        rig.frameAt(900);
        EXPECT_EQ(rig.target.x, x) << "the draw is fixed for the run";
        EXPECT_GE(x, 10.0f);
        // x is 10 plus a random part from 0 up to but not including 20.
        EXPECT_LT(x, 30.0f);
        draws.push_back(x);
    }
    // Sorting brings equal draws next to each other, since std::unique compares neighbours; it
    // returns end() only if all eight differ.
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(std::unique(draws.begin(), draws.end()), draws.end()) << "each start draws anew";
}

TEST(Transformers, TheClassSetHoldsTheConcreteClassesInOrder) {
    // Notes the name of each class as it is registered and passes the call on, so the set still
    // fills as usual. The comparison with expected therefore checks the order too.
    struct Recording : ClassesSet {
        void registerClass(Reflective::ClassDesc* desc, Reflective::CreateFunction create) override {
            names.push_back(desc->name);
            ClassesSet::registerClass(desc, create);
        }
        std::vector<std::string> names;
    } set;
    registerTransformerClasses(set);
    const std::vector<std::string> expected = {
        "Kesto::Translator",
        "Kesto::AngleZFader",
        "Kesto::CancelRotationsTransformer",
        "Kesto::GreenFader",
        "Kesto::BlueFader",
        "Kesto::RedFader",
        "Kesto::AlphaFader",
        "Kesto::RGBFader",
        "Kesto::GreenSinusoidal",
        "Kesto::BlueSinusoidal",
        "Kesto::RedSinusoidal",
        "Kesto::AlphaSinusoidal",
        "Kesto::RGBSinusoidal",
        "Kesto::TranslatorXSinusoidal",
        "Kesto::TranslatorYSinusoidal",
        "Kesto::SpeedFader",
        "Kesto::ScaleXFader",
        "Kesto::ScaleYFader",
        "Kesto::ScaleXYFader",
        "Kesto::ScaleXSinusoidal",
        "Kesto::ScaleYSinusoidal",
        "Kesto::ScaleXYSinusoidal",
        "Kesto::AffineTranslateXY",
        "Kesto::AffineTranslatePath",
        "Kesto::AffineTranslatePathPoint",
        "Kesto::AngleZSinusoidal",
        "Kesto::RotatorFader",
        "Kesto::SpriteSetStateTransformer",
        "Kesto::SpriteStartSubElementTransformer",
        "Kesto::IncrementalTargetAlpha",
        "Kesto::IncrementalTargetScaleX",
        "Kesto::IncrementalTargetScaleY",
        "Kesto::IncrementalTargetAngleZ",
        "Kesto::IncrementalRotator",
        "Kesto::Accelerator",
    };
    EXPECT_EQ(set.names, expected);

    const ClassesSet& drawables = getDrawableClassesSet();
    for (const std::string& name : expected) {
        const Reflective::ClassDesc* desc = drawables.findClass(djb2Hash(name.c_str()));
        ASSERT_NE(desc, nullptr) << name;
        // Names that are not transformers are skipped, since the cast to Transformer below would
        // be invalid for them.
        if (!desc->isA(&Transformer::classDesc())) continue;
        // Every concrete transformer of the set makes an executer.
        Reflective* object = desc->create();
        ASSERT_NE(object, nullptr) << name;
        SpriteTest::RecordingTarget target;
        EXPECT_NE(static_cast<Transformer*>(object)->createExecuter(&target), nullptr) << name;
        desc->destroy(object);
    }
    // Shared base classes must stay out of the set, so that data can't create them: the next test
    // has a Kesto::Fader entry refused for that.
    for (const char* base : {"Kesto::Transformer", "Kesto::Fader", "Kesto::Sinusoidal", "Kesto::EventTransformer",
                             "Kesto::IncrementalTargetV"}) {
        EXPECT_EQ(drawables.findClass(djb2Hash(base)), nullptr) << base;
    }
}

TEST(Transformers, AListReadFromDataKeepsItsOrderAndSkipsWhatCannotRun) {
    // Of the six entries, numbered from 0, entries 1 and 2 name no registered transformer class
    // and entry 4 has a period of 0. Entries 0, 3 and 5 remain and become 0, 1 and 2 of the list,
    // while the messages keep the numbers from the data.
    const char* xml = R"(<state><transformers>
        <ELEMENT __type__="Kesto::AngleZFader" startValue="90" endValue="90"/>
        <ELEMENT __type__="Kesto::Fader" startValue="3"/>
        <ELEMENT __type__="Kesto::NoSuchTransformer"/>
        <ELEMENT __type__="Kesto::Translator" x="10"/>
        <ELEMENT __type__="Kesto::AlphaSinusoidal" amplitude="1" period="0"/>
        <ELEMENT __type__="Kesto::AffineTranslateXY"><PATH manageState="0"><points>
            <ELEMENT time="0" x="0"/><ELEMENT time="500" x="5"/><ELEMENT time="500" x="7"/>
            <ELEMENT time="300" x="9"/><ELEMENT time="1000" x="100"/>
        </points></PATH></ELEMENT>
    </transformers></state>)";
    ReadXml reader(&getDrawableClassesSet());
    ASSERT_TRUE(reader.parse(xml));
    ListHolder holder;
    testing::internal::CaptureStdout();
    {
        const std::string name = "spark";
        const DrawableBeingRead beingRead(name);
        reflectTop(reader, holder, nullptr);
    }
    // Capture ends before the next ASSERT, because a failing ASSERT returns from the test and
    // would leave stdout captured.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(holder.list.getTransformerCount(), 3);
    EXPECT_STREQ(holder.list.getTransformer(0)->getClassDesc()->name, "Kesto::AngleZFader");
    EXPECT_STREQ(holder.list.getTransformer(1)->getClassDesc()->name, "Kesto::Translator");
    const auto* path = dynamic_cast<AffineTranslateXY*>(holder.list.getTransformer(2));
    ASSERT_NE(path, nullptr);
    // Times must rise: the second 500 and the 300 are dropped, as neither is later than the kept
    // point at 500. That leaves the points at 0, 500 and 1000 ms.
    ASSERT_EQ(path->path.points.size(), 3u) << "points that do not come after the one before are dropped";
    // 750 is halfway from 500 to 1000, so x = 5 + 0.5 * (100 - 5) = 52.5.
    EXPECT_FLOAT_EQ(path->path.evaluate(750).point.x, 52.5f);
    for (const char* message : {"\"spark\": entry 1 of \"transformers\" is of no transformer class",
                                "\"spark\": entry 2 of \"transformers\" is of no transformer class",
                                "\"spark\": entry 4 of \"transformers\" (Kesto::AlphaSinusoidal) has a period of 0",
                                "\"spark\": path point 2 at 500 ms", "\"spark\": path point 3 at 300 ms"}) {
        EXPECT_NE(out.find(message), std::string::npos) << message << "\n"
                                                        << out;
    }

    // The executers follow the list: turned, then moved along the turned axes, then the path.
    SpriteTest::RecordingTarget target;
    TransformerExecuters executers;
    executers.build(holder.list, &target);
    ASSERT_EQ(executers.getCount(), 3);
    executers.start();
    // The executers take the time from the target, so it is set before the frame. At 250 ms the
    // path is halfway from x 0 to 5, which adds 2.5; the turn by 90 degrees sends both moves along
    // y, giving 10 + 2.5.
    target.time = 250;
    executers.execute(0);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 10.0f + 2.5f, 1e-4f);
}

// Values at the edge of the float range overflow on the way: the target never receives the
// infinity or the NaN, and a value that overflows later holds the last finite one.
TEST(Transformers, NoNaNOrInfinityReachesTheTarget) {
    // Close to the largest float, about 3.4e38: finite itself, but doubling it is not. The fader's
    // span is 3e38 - (-3e38) = 6e38, and mean plus amplitude of the sinusoidal reaches the same.
    constexpr float kHuge = 3e38f;
    AffineTranslatePathPoint from, to;
    from.x = -kHuge;
    to.time = 1000;
    to.x = kHuge;
    to.angleZ = kHuge;
    Rig rig({make<AlphaFader>([](Fader& f) {
                 f.startValue = -kHuge;
                 f.endValue = kHuge;
                 f.fadeInDuration = 1000;
             }),
             make<RotatorFader>([](Fader& f) { f.startValue = f.endValue = kHuge; }),
             make<SpeedFader>([](Fader& f) { f.startValue = f.endValue = kHuge; }),
             make<RedSinusoidal>([](Sinusoidal& s) { s.mean = s.amplitude = kHuge; }),
             make<Translator>([](Translator& t) { t.x = t.randomX = t.scrWRatio = kHuge; }),
             make<Accelerator>([](Accelerator& a) { a.speed = kHuge; }),
             make<IncrementalRotator>([](IncrementalRotator& r) { r.speed = kHuge; }),
             make<IncrementalTargetAlpha>([](IncrementalTargetV& t) { t.target = kHuge; }),
             make<IncrementalTargetAngleZ>([](IncrementalTargetV& t) {
                 t.target = kHuge;
                 t.fitDuration = false;
                 t.speedMax = kHuge;
             }),
             make<AffineTranslateXY>([&](AffineTranslateXY& t) { t.path.points = {from, to}; })},
            2000);
    // Frames run well past the path's last point and the end of the alpha fade, both at 1000 ms,
    // so values after the end are checked as well as those on the way.
    for (int64_t t = 0; t <= 3000; t += 100) rig.frameAt(t, 100);
    EXPECT_EQ(rig.target.nonFinite, 0);
}

namespace {
// Once installed, the hooks see allocations from the whole process, so this flag limits counting
// to the frames under test.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
// Runs as part of an allocation, so it must not allocate itself; it touches just two atomics.
void countAllocation(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
}
void ignoreFree(const volatile void*) {}
} // namespace

TEST(Transformers, ExecutingFramesAllocatesNothing) {
    AffineTranslatePathPoint a, b, c;
    b.time = 500;
    b.x = 50.0f;
    b.angleZFollowPathDirection = true;
    b.state = 1.0f;
    c.time = 1000;
    c.y = 80.0f;
    Rig rig({turnBy(5.0f), moveBy(3.0f), make<SpeedFader>([](auto&) {}), make<RotatorFader>([](auto&) {}),
             make<ScaleXYSinusoidal>([](auto& s) { s.amplitude = 0.5f; }),
             make<AffineTranslateXY>([&](AffineTranslateXY& t) {
                 t.path.points = {a, b, c};
                 t.path.interpolation = 1;
                 t.path.loop = true;
             }),
             make<Accelerator>([](auto& s) { s.speedLimits = true; }), make<IncrementalRotator>([](auto&) {}),
             make<IncrementalTargetAlpha>([](auto&) {}), make<IncrementalTargetAngleZ>([](auto&) {}),
             make<SpriteSetStateTransformer>([](auto& s) {
                 s.enable = true;
                 s.period = 100;
             }),
             make<SpriteStartSubElementTransformer>([](auto& s) { s.enable = true; })},
            5000);
    // The hook function is a weak symbol whose address is null in a plain build, so it has to be
    // tested before the call below.
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    // Static, so that a repeated run of this test in one process does not add the hooks a second
    // time and count each allocation twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    ASSERT_TRUE(installed);
    g_allocations = 0;
    g_counting = true;
    // Steps of 16 up to 3000 give 188 frames, which run well past the 1000 ms path and so cover
    // its looping too.
    for (int64_t t = 0; t <= 3000; t += 16) rig.frameAt(t, 16);
    // Counting stops before the checks, since a check may allocate.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Guards against a run in which nothing happened: state changes must have reached the target
    // for the zero above to mean something.
    EXPECT_GT(rig.target.stateChanges, 0);
}
