/*
 * Checks how a PassRow keys, culls, sorts and paints draw calls. The tests put calls into a row
 * with add() or addRange(), or write row.pairs directly, then read the pairs or the lines that
 * sortAndPaint() leaves in a RecordingContext. Depth and cull settings are fields of the row, read
 * when a call is added or tested, so they must be set first. Programs are made-up addresses that
 * identify a call in the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/Camera.h"
#include "engine/renderer/PassRow.h"
#include "RecordingContext.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using KestoTest::fakePointer;
using KestoTest::RecordingContext;

namespace {

// Draw lines of the log, in order.
std::vector<std::string> draws(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // rfind with start 0 can match at the first character alone, so this is a prefix test; state
    // and binding lines are left out.
    for (const std::string& line : log)
        if (line.rfind("draw ", 0) == 0) out.push_back(line);
    return out;
}

TEST(PassRow, EmptyRowOpensAndClosesSortAndPaintAndDrawsNothing) {
    Profiler profiler;
    profiler.start(4, 1024, 64);
    profiler.beginFrame();
    const uint32_t frame = profiler.getFrameCounter();
    RecordingContext rec;
    PassRow row;
    row.sortAndPaint(rec.context, "MainView");
    EXPECT_TRUE(rec.log.empty());
    profiler.beginFrame();
    profiler.beginFrame();
    Profiling::CpuThreadInfo* buffer = profiler.getCurrentThreadInfo();
    ASSERT_NE(buffer, nullptr);
    std::vector<std::string> names;
    // Follows the frame's chain of events up to kNoEvent; an extra event would show up as an extra
    // name.
    for (uint32_t e = buffer->firstEventOfFrame(frame); e != Profiling::kNoEvent; e = buffer->nextEvent(frame, e))
        names.push_back(buffer->getEventName(e));
    const std::vector<std::string> expected{"MainView", "Sort", "Paint"};
    EXPECT_EQ(names, expected);
    profiler.stop();
}

TEST(PassRow, RowsSortAscendingAndPaintTheSameOrderTwice) {
    for (int n : {16, 17, 500}) {
        std::vector<DrawCall> calls(static_cast<size_t>(n));
        PassRow row;
        const float origin[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) {
            // Distinct programs tell apart calls with equal keys. Keys repeat every 15 entries: i
            // = 0 and i = 15 both give priority 0 and pipeline 0, so even the row of 16 holds a
            // tie.
            calls[size_t(i)].program = fakePointer<ShaderProgram>(0x1000 + 0x10 * uintptr_t(i));
            // Many equal keys: five priorities, three pipelines.
            row.add(&calls[size_t(i)], origin, makeTemplateKey((i * 7) % 5, uint32_t((i * 13) % 3)));
        }
        RecordingContext rec;
        row.sortAndPaint(rec.context, "view");
        ASSERT_EQ(row.pairs.size(), size_t(n));
        EXPECT_TRUE(std::is_sorted(row.pairs.begin(), row.pairs.end(),
                                   [](const SortPair& a, const SortPair& b) { return a.key < b.key; }))
            << n;
        const std::vector<std::string> first = draws(rec.log);
        ASSERT_EQ(first.size(), size_t(n));
        // Painted in the row's order.
        for (int i = 0; i < n; ++i) {
            char line[64];
            std::snprintf(line, sizeof(line), "draw %p 0 1", static_cast<void*>(row.pairs[size_t(i)].drawCall->program));
            ASSERT_EQ(first[size_t(i)], line) << n << " " << i;
        }
        // The pairs stay in the row after painting, so the second call sorts a sorted row; calls
        // with equal keys must keep their places for the two logs to match.
        rec.log.clear();
        row.sortAndPaint(rec.context, "view");
        EXPECT_EQ(draws(rec.log), first) << n;
    }
}

// The larger key is pushed first and must be drawn last. Keys have to compare as unsigned: as
// signed 64-bit numbers, bit 63 would make the high key negative and put it first.
TEST(PassRow, KeyBitSixtyThreeDecidesBeforeBitZero) {
    DrawCall high, low;
    high.program = fakePointer<ShaderProgram>(0x6300);
    low.program = fakePointer<ShaderProgram>(0x0100);
    PassRow row;
    row.pairs.push_back({0x8000'0000'0000'0000ull, &high});
    row.pairs.push_back({0x0000'0000'0000'0001ull, &low});
    RecordingContext rec;
    row.sortAndPaint(rec.context, "");
    const std::vector<std::string> expected{"draw 0x100 0 1", "draw 0x6300 0 1"};
    EXPECT_EQ(draws(rec.log), expected);
}

TEST(PassRow, PrioritiesNeverInterleave) {
    // Same program and states in two priorities, at every depth.
    std::vector<DrawCall> calls(40);
    PassRow row;
    row.depthMode = 2;
    Camera3D eye;
    row.depthCamera = &eye;
    for (size_t i = 0; i < calls.size(); ++i) {
        const float point[3] = {float(i), 0, 0};
        row.add(&calls[i], point, makeTemplateKey(i % 2 ? 4 : 9, calls[i].pipelineHash()));
    }
    RecordingContext rec;
    row.sortAndPaint(rec.context, "v");
    // A sort key holds the priority in bits 60 to 63. Odd i gets priority 4, so the first 20 pairs
    // are the odd calls. Addresses in calls rise with i, as does the distance, so falling pointers
    // below mean far first.
    for (size_t i = 0; i < row.pairs.size(); ++i)
        EXPECT_EQ(row.pairs[i].key >> 60, i < 20 ? 4u : 9u) << i;
    // Far first inside a priority.
    for (size_t i = 1; i < 20; ++i) EXPECT_GE(row.pairs[i - 1].drawCall, row.pairs[i].drawCall);
}

TEST(PassRow, DepthBitsFromTheDepthCameraEye) {
    PassRow row;
    DrawCall call;
    const float point[3] = {10, 0, 0};
    row.depthMode = 1;
    // The depth bits are computed in add() with the settings of that moment: setting the camera
    // later leaves this entry's key at 0.
    row.add(&call, point, 0); // no depth camera: depth bits 0
    Camera3D camera;
    camera.cameraToWorld[3] = 9; // eye at (9, 0, 0): squared distance 1
    row.depthCamera = &camera;
    row.add(&call, point, 0);
    row.depthMode = 0;
    row.add(&call, point, 0);
    ASSERT_EQ(row.pairs.size(), 3u);
    EXPECT_EQ(row.pairs[0].key, 0u);
    // (10 - 9) squared = 1, and 0x3C00 is 1.0 as a 16-bit half float.
    EXPECT_EQ(row.pairs[1].key, 0x3C00u);
    EXPECT_EQ(row.pairs[2].key, 0u);
}

// Inside means n.p - d >= 0: normal (-1, 0, 0) with d = -10 gives -x + 10 >= 0, so x <= 10.
Plane plane(float a, float b, float c, float d) {
    Plane p;
    p.normal = Vector3(a, b, c);
    p.d = d;
    return p;
}

// At x = 12 the distance to the x <= 10 plane is -12 + 10 = -2, equal to minus the radius: the
// frustum test keeps a sphere on that boundary, the clip plane rejects it. At 12.5 it is -2.5,
// which the frustum rejects; at 11.9 it is -1.9, which the clip plane keeps.
TEST(PassRow, SphereTouchingFromOutsidePassesTheFrustumButNotTheClipPlane) {
    // Box planes |x|, |y|, |z| <= 10, inside a.x + b.y + c.z - d >= 0.
    const Plane planes[6] = {plane(1, 0, 0, -10), plane(-1, 0, 0, -10), plane(0, 1, 0, -10),
                             plane(0, -1, 0, -10), plane(0, 0, 1, -10), plane(0, 0, -1, -10)};
    const BoundingSphere touching{{12, 0, 0}, 2}; // signed distance exactly -2 on the -x side
    const BoundingSphere outside{{12.5f, 0, 0}, 2};
    EXPECT_TRUE(sphereInFrustum(planes, touching));
    EXPECT_FALSE(sphereInFrustum(planes, outside));

    PassRow row;
    row.cullMode = 2;
    row.clipPlane[0] = -1; // keeps x < 10
    row.clipPlane[3] = -10;
    const BoundingBox box{{-1, -1, -1}, {1, 1, 1}};
    EXPECT_FALSE(row.isVisible(touching, box));
    EXPECT_TRUE(row.isVisible(BoundingSphere{{11.9f, 0, 0}, 2}, box));
    // Cull mode 1 has no clip plane; without a cull camera the frustum tests are skipped.
    row.cullMode = 1;
    EXPECT_TRUE(row.isVisible(touching, box));
}

TEST(PassRow, CallAtThePerspectiveEyeIsNeverScreenCulled) {
    Camera3D camera;
    camera.setPerspective(0, 1.0f, 1.0f, 0.1f, 100.0f);
    camera.lookAt(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    camera.update();
    PassRow row;
    row.cullCamera = &camera;
    // No finite screen size exceeds this threshold, so it culls the call at a distance; the one at
    // the eye, with distance 0, must still pass.
    row.minScreenSize = std::numeric_limits<float>::max();
    const Matrix44& world = camera.cameraToWorld;
    const BoundingSphere atEye{{world[3], world[7], world[11]}, 0.5f};
    const BoundingBox box{{-1, -1, -1}, {1, 1, 1}};
    EXPECT_TRUE(row.isVisible(atEye, box));
    EXPECT_FALSE(row.isVisible(BoundingSphere{{0, 0, 0}, 0.5f}, box)); // small at a distance
    row.minScreenSize = 0.01f;
    EXPECT_TRUE(row.isVisible(BoundingSphere{{0, 0, 0}, 0.5f}, box));
}

TEST(PassRow, FrustumCullingWithACamera) {
    Camera3D camera;
    camera.setPerspective(0, 1.0f, 1.0f, 0.1f, 100.0f);
    // The camera stands at z = 5 and looks towards -z, so z = 20 is 15 units behind it.
    camera.lookAt(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    camera.update();
    PassRow row;
    row.cullMode = 1;
    row.cullCamera = &camera;
    const BoundingBox box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    EXPECT_TRUE(row.isVisible(BoundingSphere{{0, 0, 0}, 0.5f}, box)); // in front
    const BoundingBox behindBox{{-0.5f, -0.5f, 19.5f}, {0.5f, 0.5f, 20.5f}};
    EXPECT_FALSE(row.isVisible(BoundingSphere{{0, 0, 20}, 0.5f}, behindBox)); // behind the eye
}

TEST(PassRow, AddRangeWithoutCullingKeepsUnboundedEntries) {
    DrawDatabase::DrawCallPool pool;
    for (int i = 0; i < 5; ++i) *pool.allocate(0).key = makeTemplateKey(1, uint32_t(i));
    for (uint32_t cullMode : {0u, 1u, 2u}) {
        PassRow row;
        row.cullMode = cullMode; // 1 and 2 without a cull camera skip the frustum tests
        // Start and count: entries 1, 2 and 3 are added. The capacity of 3 shows one exact
        // reservation for the range.
        row.addRange(pool, 1, 3);
        ASSERT_EQ(row.pairs.size(), 3u) << cullMode;
        EXPECT_EQ(row.pairs.capacity(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(row.pairs[i].drawCall, &pool.drawCall(i + 1));
            EXPECT_EQ(row.pairs[i].key, makeSortKey(makeTemplateKey(1, i + 1), 0));
        }
    }
}

TEST(PassRow, AddRangeCullsInvisibleEntries) {
    DrawDatabase::DrawCallPool pool;
    for (int i = 0; i < 4; ++i) {
        DrawCallSlot slot = pool.allocate(0);
        *slot.sphere = BoundingSphere{{float(i) * 10.0f, 0, 0}, 1};
        *slot.box = BoundingBox{{float(i) * 10.0f - 1, -1, -1}, {float(i) * 10.0f + 1, 1, 1}};
    }
    PassRow row;
    row.cullMode = 2;
    // With -x + 15 the sphere centres at x = 0, 10, 20 and 30 have distances 15, 5, -5 and -15;
    // the last two lie below minus the radius of 1 and are dropped. No cull camera is set, so the
    // clip plane alone decides.
    row.clipPlane[0] = -1; // keeps x < 15
    row.clipPlane[3] = -15;
    row.addRange(pool, 0, 4);
    ASSERT_EQ(row.pairs.size(), 2u);
    EXPECT_EQ(row.pairs[0].drawCall, &pool.drawCall(0));
    EXPECT_EQ(row.pairs[1].drawCall, &pool.drawCall(1));
}

} // namespace
