#pragma once
// A 3D model inside a 2D menu: a game element owning one 3D assembly that stands wherever the
// menu's layout paints the element. Each paint turns the element's screen position into the
// assembly's world matrix (51 pixels a world unit, the screen centre at the origin, screen y along
// -z, all on the world axes in force) so that the render pipeline's menu views draw it there with
// the "Menu" material variant.
// Skin costumes swap the parts of a title character (arms, legs, hat at objects 2 to 4).
//
// The pipeline is the one the current game engine's registry holds (Display3DDependency). Without
// one the object loads nothing and draws nothing, and says so once.

#include "engine/graphics/GameElement.h"
#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {
struct Camera3D;
namespace BrimCpu {
class Brim3DA;
} // namespace BrimCpu
} // namespace Kesto
class RenderPipeLine;
struct SkinCostume;
struct SkinElement;

class MenuObject3D : public Kesto::GameElement {
public:
    static constexpr float kPixelsPerUnit = 51.0f;

    // The steps of a paint as numbers: where the element's screen point lies in the world, the eye
    // looking at it, their distance and the world matrix set on the assembly. The directions are
    // those of the world axes in force (getWorldAxes): after a game world has set the 3D scene's
    // mirrored axes, the placement is the identity axes' one carried over by them.
    struct Placement {
        Kesto::Vector3 target;
        Kesto::Vector3 eye;
        float distance = 0.0f;
        Kesto::Matrix44 world;
    };
    // False, with nothing computed, for a camera whose top bound is 0 (not set up) or not finite.
    static bool computePlacement(float x, float y, float screenWidth, float screenHeight, const Kesto::Camera3D& camera,
                                 float scale, Placement& out);

    ~MenuObject3D() override;
    MenuObject3D(const MenuObject3D&) = delete;
    MenuObject3D& operator=(const MenuObject3D&) = delete;

    // The assembly, then "Menu" on every object.
    void load() override;
    void unload() override;
    // Active and visible, the assembly started, its character parameters reset, and a world matrix
    // of scale 0 so nothing shows before the first paint.
    void start() override;
    void stop() override;
    void stopNow() override;
    // The assembly's update by milliseconds (chained), then its parameters reset again; -1.
    int32_t execute(int64_t dt) override;
    // Places the assembly at the graphic's current translation; nothing once it has finished.
    void paint(Kesto::Graphic* graphic) override;

    // The three elements in order.
    void applyCostume(const SkinCostume& costume);
    // Swaps object part type + 2 for the element's model, keeping its pose and whether it was
    // stopped. Nothing for a bot, without a loaded assembly, for another part type, past the
    // object list, or when the element has no model path inside the resource tree.
    void setSkinElement(const SkinElement& element);

    Kesto::BrimCpu::Brim3DA* getAssembly() const { return m_assembly.get(); }
    Kesto::Camera3D* getCamera() const { return m_camera; }
    RenderPipeLine* getPipeline() const { return m_pipeline; }
    float getScale() const { return m_scale; }
    // The model's size at the next paint.
    void setScale(float scale) { m_scale = scale; }
    // A turn of the model about its own z axis (towards the eye), in degrees, applied after the
    // placement at each paint.
    void setTurn(float degrees) { m_turn = degrees; }
    float getTurn() const { return m_turn; }
    // Whether the assembly is there and loaded.
    bool isLoaded() const;

protected:
    // Finds the pipeline and creates the assembly of path with it (scale 2); without a pipeline the
    // path waits for one.
    explicit MenuObject3D(std::string path);
    // What the model is: the title character's number for its skin parts, and whether it is a bot.
    virtual int32_t getModelNumber() const { return 0; }
    virtual bool isBot() const { return false; }
    // The visible flag, passed on to the assembly, which starts when shown and stops when hidden.
    void showAssembly(bool visible);
    // The assembly's new path (unloaded when it was loaded); the owner loads it again.
    void renameAssembly(const std::string& path);

private:
    // The pipeline of the current registry, its menu camera, and the assembly once there is one;
    // false (said once) without a pipeline.
    bool lookUpPipeline();

    std::unique_ptr<Kesto::BrimCpu::Brim3DA> m_assembly;
    Kesto::Camera3D* m_camera = nullptr;
    float m_scale = 1.0f;
    float m_turn = 0.0f;
    RenderPipeLine* m_pipeline = nullptr;
    std::string m_path;
    bool m_reportedMissing = false;
};
