// The stand-in render pipeline without a device: its eleven views, the dynamic group, and the
// frame skipped before init and for views without a camera.

#include <gtest/gtest.h>

#include "engine/core/hash/HashedName.h"
#include "engine/renderer/View.h"
#include "game/presentation/RenderPipeLine.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;

TEST(RenderPipeLine, ViewsGroupAndFramesWithoutCameras) {
    RenderPipeLine pipeline;
    // Before init: nothing to update, nothing created.
    pipeline.updateConstantBuffers(16.0f);
    EXPECT_EQ(pipeline.getDatabase(), nullptr);

    pipeline.init();
    DrawDatabase* database = pipeline.getDatabase();
    ASSERT_NE(database, nullptr);
    ASSERT_NE(RenderPipeLine::getBrimManager(), nullptr);
    EXPECT_EQ(pipeline.getGroupSlot(), 0);
    ASSERT_EQ(database->getViewCount(), uint32_t(RenderPipeLine::kViewCount));
    for (uint32_t i = 0; i < RenderPipeLine::kViewCount; ++i) {
        const RenderPipeLine::ViewSpec& spec = RenderPipeLine::kViews[i];
        const DrawDatabase::View& view = *database->getView(uint32_t(pipeline.getViewIndex(RenderPipeLine::ViewId(i))));
        EXPECT_EQ(view.name, spec.name);
        ASSERT_EQ(view.passNames.size(), 1u);
        EXPECT_EQ(view.passNames[0], djb2Hash(spec.pass));
        EXPECT_EQ(view.description.lodMode, spec.lodMode);
        ASSERT_EQ(view.passRows.size(), 1u);
        EXPECT_EQ(view.passRows[0].depthMode, spec.depthMode);
        EXPECT_EQ(view.passRows[0].cullMode, 0u);
        EXPECT_EQ(view.passRows[0].depthCamera,
                  spec.menu ? view.description.lodCamera : &pipeline.getSceneCamera());
    }
    EXPECT_STREQ(RenderPipeLine::kViews[RenderPipeLine::kMain].pass, "FORWARD");

    // No camera set: every view keeps an unbound "CB_CAMERA", and the frame still runs.
    pipeline.updateConstantBuffers(16.0f);
    for (uint32_t i = 0; i < database->getViewCount(); ++i) {
        const BufferSlice* camera = database->getView(i)->findConstantBuffer(djb2Hash("CB_CAMERA"));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->buffer, nullptr);
    }
    EXPECT_EQ(database->frameLock().getStatus(), 0u);

    pipeline.shutdown();
    EXPECT_EQ(pipeline.getDatabase(), nullptr);
}
