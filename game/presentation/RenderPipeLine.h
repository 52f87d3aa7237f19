#pragma once
// The game's 3D render pipeline, reduced to what draws its 3D objects: it owns the renderer
// manager and the draw database, declares the eleven views with their camera buffers and one
// dynamic group, refreshes the camera buffers and runs the database each frame, and paints a view
// after clearing the target.

#include <cstdint>
#include <memory>

#include "engine/brimhigh/SkinnedDrawObjectBase.h"
#include "engine/graphics/Camera.h"
#include "engine/renderer/DrawDatabase.h"

namespace Kesto {
class Graphic;
class GraphicContext;
namespace BrimCpu {
class BrimManager;
class DrawObject;
} // namespace BrimCpu
} // namespace Kesto

class RenderPipeLine : public Kesto::BrimCpu::SkinnedDrawObjectBase {
public:
    enum ViewId {
        kGroundStencil,
        kMain,
        kOutline,
        kAlphaBlend,
        kSecondAlphaBlend,
        kAdditiveBlend,
        kSecondAdditiveBlend,
        kMirror,
        kMirrorOutline,
        kMenu,
        kMenuOutline,
        kViewCount
    };
    struct ViewSpec {
        const char* name;
        const char* pass;
        uint32_t lodMode;
        uint32_t depthMode;
        bool menu;
    };
    static const ViewSpec kViews[kViewCount];

    RenderPipeLine();
    ~RenderPipeLine() override;
    RenderPipeLine(const RenderPipeLine&) = delete;
    RenderPipeLine& operator=(const RenderPipeLine&) = delete;

    // The one renderer manager (created once, registered with the application), the database, its
    // views with "CB_CAMERA", and the dynamic group, selected.
    void init();
    // Once per frame: pools marked for reset, each view's camera buffer from its camera, then the
    // database's frame with the pivot (0, 0). Skipped before init; a view whose camera is not set
    // keeps no camera buffer this frame (logged).
    void updateConstantBuffers(float frameMs);
    // Clears the target, then sorts and paints the view's first pass row.
    void paintView(ViewId view, Kesto::Graphic* graphic, Kesto::GraphicContext& context, const float* clearColor);
    void shutdown();

    void addSkinnedObject(Kesto::BrimCpu::DrawObject* object);
    void removeSkinnedObject(Kesto::BrimCpu::DrawObject* object);
    // A skinned object's active draw object (none: nothing).
    void addSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override;
    void removeSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override;

    // The cameras are copied; the views read these copies.
    void setSceneCamera(const Kesto::Camera3D& camera);
    void setMenuCamera(const Kesto::Camera3D& camera);
    const Kesto::Camera3D& getSceneCamera() const { return m_sceneCamera; }

    Kesto::BrimCpu::DrawDatabase* getDatabase() const { return m_database.get(); }
    int32_t getViewIndex(ViewId view) const { return m_views[view]; }
    int32_t getGroupSlot() const { return m_group; }

    static Kesto::BrimCpu::BrimManager* getBrimManager();

private:
    std::unique_ptr<Kesto::BrimCpu::DrawDatabase> m_database;
    int32_t m_views[kViewCount];
    int32_t m_group = -1;
    Kesto::Camera3D m_sceneCamera;
    Kesto::Camera3D m_menuCamera;
    bool m_sceneCameraSet = false;
    bool m_menuCameraSet = false;
};
