/*
 * Draws skinned 3D objects, in the scene and in the menus, through one DrawDatabase that holds a
 * view per render pass. init creates the database, its views and the dynamic group that the
 * objects join. In a frame, updateConstantBuffers copies the parameter blocks into transient
 * memory and binds them to the views, after which the paint methods sort and draw those views.
 * Shader parameters of single objects take another path, through writeParameter to each object's
 * active draw object. While no database exists, these operations log a refusal and do nothing.
 */
#include "game/presentation/RenderPipeLine.h"

#include "engine/app/Application.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/renderer/DrawDatabase.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/NameRegistry.h"
#include "engine/renderer/View.h"
#include "game/presentation/SceneSkinPresets.h"

#include <algorithm>
#include <cstring>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

BrimManager* g_brimManager = nullptr; // created once per process, owned by the application

constexpr const char* kCameraBuffer = "CB_CAMERA";

// Name hashes computed and registered once.
struct Names {
    uint32_t camera;
    uint32_t blocks[RenderPipeLine::kBlockCount];
    uint32_t parameters[RenderPipeLine::kParameterCount];
    Names() {
        camera = HashedName(kCameraBuffer).value;
        for (int i = 0; i < RenderPipeLine::kBlockCount; ++i) blocks[i] = HashedName(RenderPipeLine::kBlockNames[i]).value;
        for (int i = 0; i < RenderPipeLine::kParameterCount; ++i)
            parameters[i] = HashedName(RenderPipeLine::kParameterNames[i]).value;
    }
    // Finds the stored hash by comparing text, and gives 0 for a name that is neither the camera's
    // nor a block's. It serves createViews; the per-frame code indexes the arrays directly.
    uint32_t byName(const char* name) const {
        if (std::strcmp(name, kCameraBuffer) == 0) return camera;
        for (int i = 0; i < RenderPipeLine::kBlockCount; ++i)
            if (std::strcmp(name, RenderPipeLine::kBlockNames[i]) == 0) return blocks[i];
        return 0;
    }
};

// The table is built on the first call. The pipeline's constructor makes that call, so the hashing
// is done before any parameter is written.
const Names& names() {
    static const Names n;
    return n;
}

// The order in which every view binds its eight blocks each frame.
constexpr RenderPipeLine::BlockId kBindOrder[8] = {
    RenderPipeLine::kMenusCommon,
    RenderPipeLine::kSkinCommon,
    RenderPipeLine::kSkinPlaymo,
    RenderPipeLine::kSkinTotem,
    RenderPipeLine::kSkinRetro,
    RenderPipeLine::kSkinChristmas,
    RenderPipeLine::kGlobalParams,
    RenderPipeLine::kPowerUpParams,
};

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

} // namespace

// An active index outside the list falls back to entry 0: with two objects, 1 gives the second,
// while -1 or 5 gives the first. A missing or empty list gives null.
DrawObject* SkinnedDrawObjects::activeObject() const {
    if (!list || count == 0) return nullptr;
    return list[active >= 0 && uint32_t(active) < count ? uint32_t(active) : 0u];
}

// Rows must stand in the order of the ViewId values, because m_views is filled by row number and
// read by ViewId. The last value marks a menu view, which gets the menu camera and
// kMenuBufferOrder instead of the scene's.
const RenderPipeLine::ViewSpec RenderPipeLine::kViews[kViewCount] = {
    {"GROUND_STENCIL", "GROUND_STENCIL", 1, 1, false},
    {"MAIN", "FORWARD", 1, 1, false},
    {"OUTLINE", "OUTLINE", 1, 1, false},
    {"ALPHA_BLEND", "ALPHA_BLEND", 0, 2, false},
    {"SECOND_ALPHA_BLEND", "SECOND_ALPHA_BLEND", 0, 2, false},
    {"ADDITIVE_BLEND", "ADDITIVE_BLEND", 0, 2, false},
    {"SECOND_ADDITIVE_BLEND", "SECOND_ADDITIVE_BLEND", 0, 2, false},
    {"MIRROR", "FORWARD_MIRROR", 0, 1, false},
    {"MIRROR_OUTLINE", "MIRROR_OUTLINE", 0, 1, false},
    {"MENU", "MENU", 0, 1, true},
    {"MENU_OUTLINE", "MENU_OUTLINE", 0, 1, true},
};

// Indexed by BlockId, as is the size table in getBlockSize. A new block needs its entry at the
// same position in both, and a case in getBlockData.
const char* const RenderPipeLine::kBlockNames[kBlockCount] = {
    "CB_GLOBAL_PARAMS",
    "CB_MENUS_COMMON",
    "CB_SKIN_COMMON",
    "CB_SKIN_TOTEM",
    "CB_SKIN_PLAYMO",
    "CB_SKIN_RETRO",
    "CB_SKIN_CHRISTMAS",
    "CB_POWERUP_PARAMS",
};

// createViews adds the buffers to a view in this order. The camera stands first here but last in
// the menu order.
const char* const RenderPipeLine::kSceneBufferOrder[9] = {
    "CB_CAMERA",
    "CB_MENUS_COMMON",
    "CB_SKIN_COMMON",
    "CB_SKIN_PLAYMO",
    "CB_SKIN_TOTEM",
    "CB_SKIN_RETRO",
    "CB_SKIN_CHRISTMAS",
    "CB_GLOBAL_PARAMS",
    "CB_POWERUP_PARAMS",
};

const char* const RenderPipeLine::kMenuBufferOrder[9] = {
    "CB_GLOBAL_PARAMS",
    "CB_MENUS_COMMON",
    "CB_SKIN_COMMON",
    "CB_SKIN_PLAYMO",
    "CB_SKIN_TOTEM",
    "CB_SKIN_RETRO",
    "CB_SKIN_CHRISTMAS",
    "CB_POWERUP_PARAMS",
    "CB_CAMERA",
};

// This differs from the order of kViews: the ground stencil and both mirror views are painted
// before the main view, and the four blended views come last, since blending needs what lies
// behind already drawn.
const RenderPipeLine::ViewId RenderPipeLine::kScenePaintOrder[9] = {
    kGroundStencil,
    kMirror,
    kMirrorOutline,
    kMain,
    kOutline,
    kAlphaBlend,
    kAdditiveBlend,
    kSecondAlphaBlend,
    kSecondAdditiveBlend,
};

// Indexed by Parameter. The spelling matters: draw objects are searched by the hash of these
// strings, and a name that is not found makes writeParameter skip the object without a message.
const char* const RenderPipeLine::kParameterNames[kParameterCount] = {
    "flattenRefPosition",
    "characterScared",
    "characterScaredAlmostFinished",
    "gulperEnergizerAlmostFinished",
    "characterInvincible",
    "gulperIsMoving",
    "gulperHasPowerUp",
    "gulperHasPowerDown",
    "gulperInvicibilityTimer",
    "timer",
    "explosionAppearProgression",
    "explosionActiveProgression",
    "explosionDisappearProgression",
};

// Each size must belong to the structure that getBlockData returns for the same id, because
// updateConstantBuffers copies that many bytes from it.
uint32_t RenderPipeLine::getBlockSize(BlockId block) {
    static constexpr uint32_t kSizes[kBlockCount] = {
        sizeof(GlobalParamsBlock),
        sizeof(MenusCommonBlock),
        sizeof(SkinCommonBlock),
        sizeof(SkinTotemBlock),
        sizeof(SkinPlaymoBlock),
        sizeof(SkinRetroBlock),
        sizeof(SkinChristmasBlock),
        sizeof(PowerUpParamsBlock),
    };
    return kSizes[block];
}

// Only fills the blocks with starting values; the database and its views wait for init. A view id
// of -1 means that the view does not exist.
RenderPipeLine::RenderPipeLine()
    : m_menusCommon(ScenePresets::winScreenMenusCommon()), m_skinCommon(makeDefaultSkinCommon()),
      m_skinPlaymo(makeDefaultSkinPlaymo()), m_skinTotem(makeDefaultSkinTotem()), m_skinRetro(makeDefaultSkinRetro()),
      m_skinChristmas(makeDefaultSkinChristmas()), m_powerUpParams(makeDefaultPowerUpParams()) {
    for (int32_t& view : m_views) view = -1;
    (void)names();
}

RenderPipeLine::~RenderPipeLine() { shutdown(); }

BrimManager* RenderPipeLine::getBrimManager() { return g_brimManager; }

// m_database is set only between init and shutdown, so it doubles as the initialised flag. The
// operation's name goes into the log, and the caller is expected to return on false.
bool RenderPipeLine::ready(const char* operation) const {
    if (m_database) return true;
    logMessage("RenderPipeLine::%s: the pipeline is not initialised; refused\n", operation);
    return false;
}

const void* RenderPipeLine::getBlockData(BlockId block) const {
    switch (block) {
    case kGlobalParams: return &m_globalParams;
    case kMenusCommon: return &m_menusCommon;
    case kSkinCommon: return &m_skinCommon;
    case kSkinTotem: return &m_skinTotem;
    case kSkinPlaymo: return &m_skinPlaymo;
    case kSkinRetro: return &m_skinRetro;
    case kSkinChristmas: return &m_skinChristmas;
    case kPowerUpParams: return &m_powerUpParams;
    default: return nullptr;
    }
}

void RenderPipeLine::init() {
    if (m_database) return;
    // The manager outlives the pipeline: shutdown leaves it in place, and a later init finds it
    // and neither creates nor registers another.
    if (!g_brimManager) {
        g_brimManager = new BrimManager();
        if (Application* app = Application::getInstance()) app->addManager(g_brimManager);
    }
    m_database = std::make_unique<DrawDatabase>();
    createViews();
    m_group = m_database->createDynamicGroup(0, 32768.0f, 64.0f, 31744.0f);
    m_database->selectDynamicGroup(m_group);
    // These two blocks replace the constructor's values on every init, so changes made to them are
    // lost when the pipeline is shut down and initialised again. The common block keeps its value
    // if the preset is absent.
    if (const SkinCommonBlock* totem = ScenePresets::workingSkinCommon(1)) m_skinCommon = *totem;
    m_skinTotem = ScenePresets::skinTotem();
}

void RenderPipeLine::createViews() {
    for (uint32_t i = 0; i < kViewCount; ++i) {
        const ViewSpec& spec = kViews[i];
        // One camera serves both the level of detail and the depth sorting of a view, taken as it
        // is set at the time of creation.
        const Camera3D* camera = spec.menu ? m_menuCamera : m_sceneCamera;
        ViewDescription description;
        description.lodMode = spec.lodMode;
        description.lodCamera = camera;
        description.lodFactors[0] = 0.0f;
        description.lodFactors[1] = 1.0f;
        description.fading = 0;
        CullSettings cull;
        DepthSettings depth;
        depth.depthMode = spec.depthMode;
        depth.depthCamera = camera;
        // The pass, not the view's name, goes into the hash, and the two can differ: MAIN draws
        // the pass FORWARD, and MIRROR draws FORWARD_MIRROR.
        const uint32_t pass = HashedName(spec.pass).value;
        const int32_t view = int32_t(m_database->createView(spec.name, &pass, 1, description, cull, depth));
        m_views[i] = view;
        for (const char* buffer : spec.menu ? kMenuBufferOrder : kSceneBufferOrder) {
            // The camera buffer has its own call because setCameraConstants fills it from a camera
            // each frame, while the other eight receive slices by name hash.
            if (std::strcmp(buffer, kCameraBuffer) == 0) m_database->addCameraConstantBuffer(uint32_t(view));
            else m_database->addViewConstantBuffer(uint32_t(view), names().byName(buffer));
        }
    }
}

// The group is destroyed while its database still exists, and the ids are reset because they mean
// nothing without it. A second call returns at once, so the destructor may follow an explicit
// shutdown.
void RenderPipeLine::shutdown() {
    if (!m_database) return;
    if (m_group >= 0) m_database->destroyDynamicGroup(m_group);
    m_group = -1;
    m_database.reset();
    for (int32_t& view : m_views) view = -1;
}

// Prepares one frame: every block is copied once into a transient slice, all views share those
// slices, and the database then executes with the step in milliseconds. Changes made to a block
// after this call show only after the next one.
void RenderPipeLine::updateConstantBuffers(float dtMs) {
    if (!ready("updateConstantBuffers")) return;
    m_database->markDynamicPoolsForReset();
    // A slice that cannot be reserved stays as constructed and is still handed to the views below.
    BufferSlice slices[kBlockCount];
    for (int b = 0; b < kBlockCount; ++b) {
        const uint32_t size = getBlockSize(BlockId(b));
        // Without a graphics backend (tools, tests of the game's logic) nothing can be reserved.
        if (!getGraphicsBackend()) continue;
        slices[b] = allocTransientConstants(size, 0);
        if (!slices[b].data) continue;
        if (BlockId(b) == kMenusCommon) {
            // The menus' light, like the menu objects, stands on the world axes in force.
            MenusCommonBlock menus = m_menusCommon;
            // The light is moved in the local copy. Writing the result back to m_menusCommon would
            // apply the axes again on every frame, and the light would drift.
            Float3Slot& light = menus.defaultPointLightPosition;
            const Vector3 carried = getWorldAxes().transformPoint(Vector3{light.x, light.y, light.z});
            light.x = carried.x;
            light.y = carried.y;
            light.z = carried.z;
            std::memcpy(slices[b].data, &menus, size);
        } else {
            std::memcpy(slices[b].data, getBlockData(BlockId(b)), size);
        }
    }
    for (uint32_t i = 0; i < kViewCount; ++i) {
        const uint32_t view = uint32_t(m_views[i]);
        const Camera3D* camera = kViews[i].menu ? m_menuCamera : m_sceneCamera;
        // Without a camera the view still gets its blocks; only the camera constants are left out.
        if (camera) m_database->setCameraConstants(view, *camera);
        for (BlockId block : kBindOrder) m_database->setViewConstantBuffer(view, names().blocks[block], slices[block]);
    }
    const float pivot[2] = {0.0f, 0.0f};
    m_database->execute(pivot, dtMs);
}

void RenderPipeLine::paintScene() {
    if (!ready("paintScene")) return;
    GraphicContext* context = getCurrentGraphicContext();
    if (!context) return;
    // Cleared once, ahead of the first view: the views build up one picture, and a clear between
    // them would wipe out the earlier ones.
    context->clear(4, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    for (ViewId view : kScenePaintOrder) m_database->sortAndPaint(uint32_t(m_views[view]), 0, *context);
}

// Nothing is cleared here, so the menu objects are drawn over what the target already holds.
void RenderPipeLine::paintMenu() {
    if (!ready("paintMenu")) return;
    if (GraphicContext* context = getCurrentGraphicContext()) m_database->sortAndPaint(uint32_t(m_views[kMenu]), 0, *context);
}

void RenderPipeLine::paintMenuWithOutline() {
    if (!ready("paintMenuWithOutline")) return;
    if (GraphicContext* context = getCurrentGraphicContext()) {
        m_database->sortAndPaint(uint32_t(m_views[kMenu]), 0, *context);
        m_database->sortAndPaint(uint32_t(m_views[kMenuOutline]), 0, *context);
    }
}

// Paints a single view into the caller's context. The clear needs both a graphic and a colour, and
// clearColor must then point to four floats.
void RenderPipeLine::paintView(ViewId view, Graphic* graphic, GraphicContext& context, const float* clearColor) {
    if (!ready("paintView")) return;
    if (graphic && clearColor)
        graphic->clear(Color4{clearColor[0], clearColor[1], clearColor[2], clearColor[3]}, 1, true, true);
    m_database->sortAndPaint(uint32_t(m_views[view]), 0, context);
}

// The object joins the group that init created, and removeSkinnedObject takes it out of that same
// group, so both belong between init and shutdown.
void RenderPipeLine::addSkinnedObject(DrawObject* object) {
    if (!ready("addSkinnedObject") || !object) return;
    m_database->addDynamicObject(m_group, object);
}

void RenderPipeLine::removeSkinnedObject(DrawObject* object) {
    if (!ready("removeSkinnedObject") || !object) return;
    m_database->removeDynamicObject(m_group, object);
}

// Writes the same values to the active draw object of every entry. Objects without an active draw
// object or without this parameter are skipped, so one call can cover objects whose shaders
// differ.
void RenderPipeLine::writeParameter(Objects objects, Parameter parameter, const float* values, uint32_t count) {
    if (!ready(kParameterNames[parameter])) return;
    for (const SkinnedDrawObjects& skinned : objects) {
        DrawObject* object = skinned.activeObject();
        if (!object) continue;
        const ParameterHandle handle = object->findParameter(names().parameters[parameter]);
        // The size is in bytes, four per float: the flattening position has 3 values and passes
        // 12.
        if (handle) object->setParameter(handle, 0, values, count * 4);
    }
}

void RenderPipeLine::setFlag(Objects objects, Parameter parameter, bool value) {
    const float v = value ? 1.0f : 0.0f;
    writeParameter(objects, parameter, &v, 1);
}

// Values are limited to 0 to 1 before writing: 1.5 arrives as 1 and -0.2 as 0.
void RenderPipeLine::setUnit(Objects objects, Parameter parameter, float value) {
    const float v = clampUnit(value);
    writeParameter(objects, parameter, &v, 1);
}

void RenderPipeLine::setFlattenRefPosition(Objects objects, float x, float y, float z) {
    const float v[3] = {x, y, z};
    writeParameter(objects, kFlattenRefPosition, v, 3);
}

// Zeroes the flattening position and the parameters in kOrder; "gulperIsMoving" is not among them
// and keeps its value. The check at the top gives one refusal message instead of one for each
// write.
void RenderPipeLine::resetCharacterShaderParams(Objects objects) {
    if (!ready("resetCharacterShaderParams")) return;
    static constexpr Parameter kOrder[] = {
        kGulperHasPowerUp,
        kGulperHasPowerDown,
        kGulperEnergizerAlmostFinished,
        kTimer,
        kExplosionAppearProgression,
        kExplosionActiveProgression,
        kExplosionDisappearProgression,
        kCharacterScared,
        kCharacterScaredAlmostFinished,
        kCharacterInvincible,
        kGulperInvicibilityTimer,
    };
    setFlattenRefPosition(objects, 0.0f, 0.0f, 0.0f);
    for (Parameter parameter : kOrder) setUnit(objects, parameter, 0.0f);
}

// Adds the draw object that is active at this moment, and removal looks it up afresh. When the
// active one is to change, remove the object before the change and add it again afterwards, so
// that both calls meet the right one.
void RenderPipeLine::addSkinnedObject(SkinnedDrawObject* object) {
    if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) addSkinnedObject(active);
}

void RenderPipeLine::removeSkinnedObject(SkinnedDrawObject* object) {
    if (DrawObject* active = object ? object->getActiveDrawObject() : nullptr) removeSkinnedObject(active);
}
