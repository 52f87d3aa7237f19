#pragma once
// A shell state for the 3D display tests: a few draw objects in the game's render pipeline, seen
// through the picture camera under the 3D scene's mirrored world axes (the maze stands on the x-y
// plane with z up, and the lit material culls the faces turned away under those axes). A test's
// state makes its objects in setUp, once the pipeline is ready, and paints them in paint; the
// state lets the objects, the pipeline and the resources go when the shell closes.

#include "engine/app/GameState.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "game/presentation/RenderPipeLine.h"
#include "tests/support/ScreenProjection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace KestoTest {

class PipelineSceneState : public Kesto::GameState {
public:
    // Each frame's camera is written to *camera, where the test projects its points from.
    PipelineSceneState(Kesto::Camera3D* camera, const Kesto::Vector3& eye, const Kesto::Vector3& target)
        : m_camera(camera), m_eye(eye), m_target(target) {}
    ~PipelineSceneState() override {
        for (std::unique_ptr<Kesto::BrimCpu::DrawObject>& object : m_objects) m_pipeline.removeSkinnedObject(object.get());
        m_objects.clear();
        m_pipeline.shutdown();
        for (Kesto::BrimCpu::DrawResource* resource : m_resources) {
            Kesto::Resource::release(resource);
            Kesto::Resource::unuse(resource);
        }
    }

    void paintState(Kesto::Graphic* graphic) final {
        Kesto::GraphicContext* context = Kesto::getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        Kesto::setWorldAxes(0, 4, 2);
        *m_camera = pictureCamera(m_eye, m_target);
        m_pipeline.setSceneCamera(m_camera);
        if (!m_ready) {
            m_ready = true;
            m_pipeline.init();
            setUp();
        }
        for (Kesto::BrimCpu::DrawResource* resource : m_resources) ASSERT_EQ(resource->getState(), 0);
        paint(graphic, *context);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

protected:
    virtual void setUp() = 0;
    virtual void paint(Kesto::Graphic* graphic, Kesto::GraphicContext& context) = 0;

    // A loaded resource, let go with the state; null (and a failure) when it does not load.
    Kesto::BrimCpu::DrawResource* use(const char* path) {
        Kesto::BrimCpu::DrawResource* resource = Kesto::BrimCpu::DrawResH::getResourceMgr()->useAndLoad(path);
        EXPECT_NE(resource, nullptr) << path;
        if (resource) m_resources.push_back(resource);
        return resource;
    }
    // Puts the object in the pipeline's dynamic group, kept until the state goes.
    Kesto::BrimCpu::DrawObject* keep(std::unique_ptr<Kesto::BrimCpu::DrawObject> object) {
        object->updateInstanceBounds(0, 1);
        m_pipeline.addSkinnedObject(object.get());
        m_objects.push_back(std::move(object));
        return m_objects.back().get();
    }
    size_t objectCount() const { return m_objects.size(); }

    RenderPipeLine m_pipeline;

private:
    Kesto::Camera3D* m_camera;
    Kesto::Vector3 m_eye, m_target;
    bool m_ready = false;
    std::vector<Kesto::BrimCpu::DrawResource*> m_resources;
    std::vector<std::unique_ptr<Kesto::BrimCpu::DrawObject>> m_objects;
};

} // namespace KestoTest
