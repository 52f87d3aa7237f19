#pragma once
// The game's one 3D pipeline over the renderer's draw database: it owns the database, declares
// the eleven views (camera queues) with their passes and constant buffers, keeps the CPU copies of
// the eight shader constant blocks and uploads them every frame, paints the in-game 3D scene and
// the 3D menu scenes, and takes the draw objects of skinned objects into its dynamic group. It also
// writes the per-object shader parameters of single draw objects.
//
// Everything but the constructor, the camera and block setters is refused (one log line) before
// init and after shutdown.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/brimhigh/SkinnedDrawObjectBase.h"
#include "engine/graphics/Camera.h"
#include "engine/renderer/DrawDatabase.h"
#include "game/presentation/SceneConstantBlocks.h"

namespace Kesto {
class Graphic;
class GraphicContext;
struct Camera3D;
namespace BrimCpu {
class BrimManager;
class DrawDatabase;
class DrawObject;
} // namespace BrimCpu
} // namespace Kesto

// The draw objects of one skinned object as the pipeline sees them: its list and its active
// index. The active draw object is the entry at the active index, or entry 0 when the index lies
// outside the list; an empty list has none.
struct SkinnedDrawObjects {
    Kesto::BrimCpu::DrawObject* const* list = nullptr;
    uint32_t count = 0;
    int32_t active = 0;

    Kesto::BrimCpu::DrawObject* activeObject() const;
};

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
        uint32_t lodMode;   // the first setting record's integer
        uint32_t depthMode; // the second setting record's integer
        bool menu;          // the menu camera's view (else the scene camera's)
    };
    static const ViewSpec kViews[kViewCount];

    // The eight blocks, in the order of their per-frame reservation.
    enum BlockId {
        kGlobalParams,
        kMenusCommon,
        kSkinCommon,
        kSkinTotem,
        kSkinPlaymo,
        kSkinRetro,
        kSkinChristmas,
        kPowerUpParams,
        kBlockCount
    };
    static const char* const kBlockNames[kBlockCount];
    static uint32_t getBlockSize(BlockId block);
    // The order in which a scene view (and a menu view) declares its nine buffers; "CB_CAMERA" is
    // declared where this list names it.
    static const char* const kSceneBufferOrder[9];
    static const char* const kMenuBufferOrder[9];
    // The painting order of paintScene.
    static const ViewId kScenePaintOrder[9];

    // The per-object shader parameters (always at array index 0).
    enum Parameter {
        kFlattenRefPosition,
        kCharacterScared,
        kCharacterScaredAlmostFinished,
        kGulperEnergizerAlmostFinished,
        kCharacterInvincible,
        kGulperIsMoving,
        kGulperHasPowerUp,
        kGulperHasPowerDown,
        kGulperInvicibilityTimer,
        kTimer,
        kExplosionAppearProgression,
        kExplosionActiveProgression,
        kExplosionDisappearProgression,
        kParameterCount
    };
    static const char* const kParameterNames[kParameterCount];

    RenderPipeLine();
    ~RenderPipeLine() override;
    RenderPipeLine(const RenderPipeLine&) = delete;
    RenderPipeLine& operator=(const RenderPipeLine&) = delete;

    // The cameras are not owned; the views take theirs at init, so both are set before it.
    void setSceneCamera(Kesto::Camera3D* camera) { m_sceneCamera = camera; }
    void setMenuCamera(Kesto::Camera3D* camera) { m_menuCamera = camera; }
    Kesto::Camera3D* getSceneCamera() const { return m_sceneCamera; }
    Kesto::Camera3D* getMenuCamera() const { return m_menuCamera; }

    // The one renderer manager (created once, registered with the application), the database with
    // its views and their buffers, the dynamic group made current, and the totem skin loaded into
    // the skin blocks. A second init while initialised changes nothing.
    void init();
    // Destroys the dynamic group and the database; skinned objects must have been removed.
    void shutdown();
    bool isInitialised() const { return m_database != nullptr; }

    // Once per frame: the pools marked for reset, one transient copy of each block, every view's
    // camera buffer and its eight blocks bound, then the database's frame. The menus' light
    // position, given on the identity axes, is uploaded on the world axes in force (as the menu
    // objects stand on them).
    void updateConstantBuffers(float dtMs);

    // Block setters: the caller's whole block, byte for byte.
    void setMenusCommonParams(const MenusCommonBlock& block) { m_menusCommon = block; }
    void setGlobalParams(const GlobalParamsBlock& block) { m_globalParams = block; }
    void setPowerUpParams(const PowerUpParamsBlock& block) { m_powerUpParams = block; }
    // The blocks the 3D scene writes directly.
    SkinCommonBlock& getSkinCommon() { return m_skinCommon; }
    SkinPlaymoBlock& getSkinPlaymo() { return m_skinPlaymo; }
    SkinTotemBlock& getSkinTotem() { return m_skinTotem; }
    SkinRetroBlock& getSkinRetro() { return m_skinRetro; }
    SkinChristmasBlock& getSkinChristmas() { return m_skinChristmas; }
    GlobalParamsBlock& getGlobalParams() { return m_globalParams; }
    PowerUpParamsBlock& getPowerUpParams() { return m_powerUpParams; }
    MenusCommonBlock& getMenusCommon() { return m_menusCommon; }
    // The bytes of a block as they are uploaded.
    const void* getBlockData(BlockId block) const;

    // In the current graphic context: clear (colour (0, 0, 0, 1), depth 1), then the scene views
    // in paint order. The menu views are not painted here.
    void paintScene();
    void paintMenu();
    void paintMenuWithOutline();
    // One view's first pass row into the context, after clearing the target with the colour when
    // one is given.
    void paintView(ViewId view, Kesto::Graphic* graphic, Kesto::GraphicContext& context, const float* clearColor);

    // Skinned objects hand over their active draw object when they start and stop.
    void addSkinnedObject(Kesto::BrimCpu::DrawObject* object);
    void removeSkinnedObject(Kesto::BrimCpu::DrawObject* object);
    // A skinned object's active draw object (none: nothing).
    void addSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override;
    void removeSkinnedObject(Kesto::BrimCpu::SkinnedDrawObject* object) override;
    void addSkinnedObject(const SkinnedDrawObjects& object) { addSkinnedObject(object.activeObject()); }
    void removeSkinnedObject(const SkinnedDrawObjects& object) { removeSkinnedObject(object.activeObject()); }

    // Per-object parameters, written into the active draw object of each skinned object given (one
    // for a single object, all of an assembly's in its order). A draw object whose material lacks
    // the parameter is left alone; floats are clamped to [0, 1].
    using Objects = std::span<const SkinnedDrawObjects>;
    void setFlattenRefPosition(Objects objects, float x, float y, float z);
    void setCharacterScared(Objects objects, bool value) { setFlag(objects, kCharacterScared, value); }
    void setCharacterScaredAlmostFinished(Objects objects, bool value) { setFlag(objects, kCharacterScaredAlmostFinished, value); }
    void setGulperEnergizerAlmostFinished(Objects objects, bool value) { setFlag(objects, kGulperEnergizerAlmostFinished, value); }
    void setCharacterInvincible(Objects objects, bool value) { setFlag(objects, kCharacterInvincible, value); }
    void setGulperIsMoving(Objects objects, bool value) { setFlag(objects, kGulperIsMoving, value); }
    void setGulperHasPowerUp(Objects objects, float value) { setUnit(objects, kGulperHasPowerUp, value); }
    void setGulperHasPowerDown(Objects objects, float value) { setUnit(objects, kGulperHasPowerDown, value); }
    void setGulperInvicibilityTimer(Objects objects, float value) { setUnit(objects, kGulperInvicibilityTimer, value); }
    void setTimer(Objects objects, float value) { setUnit(objects, kTimer, value); }
    void setExplosionAppearProgression(Objects objects, float value) { setUnit(objects, kExplosionAppearProgression, value); }
    void setExplosionActiveProgression(Objects objects, float value) { setUnit(objects, kExplosionActiveProgression, value); }
    void setExplosionDisappearProgression(Objects objects, float value) { setUnit(objects, kExplosionDisappearProgression, value); }
    // Zeros into the twelve character parameters in their order; "gulperIsMoving" is kept.
    void resetCharacterShaderParams(Objects objects);

    Kesto::BrimCpu::DrawDatabase* getDatabase() const { return m_database.get(); }
    int32_t getViewIndex(ViewId view) const { return m_views[view]; }
    int32_t getGroupSlot() const { return m_group; }

    static Kesto::BrimCpu::BrimManager* getBrimManager();

private:
    // False (logged once per call) before init or after shutdown.
    bool ready(const char* operation) const;
    void setFlag(Objects objects, Parameter parameter, bool value);
    void setUnit(Objects objects, Parameter parameter, float value);
    void writeParameter(Objects objects, Parameter parameter, const float* values, uint32_t count);
    void createViews();

    std::unique_ptr<Kesto::BrimCpu::DrawDatabase> m_database;
    int32_t m_group = -1;
    int32_t m_views[kViewCount];
    Kesto::Camera3D* m_sceneCamera = nullptr;
    Kesto::Camera3D* m_menuCamera = nullptr;

    MenusCommonBlock m_menusCommon;
    SkinCommonBlock m_skinCommon;
    SkinPlaymoBlock m_skinPlaymo;
    SkinTotemBlock m_skinTotem;
    SkinRetroBlock m_skinRetro;
    SkinChristmasBlock m_skinChristmas;
    GlobalParamsBlock m_globalParams;
    PowerUpParamsBlock m_powerUpParams;
};
