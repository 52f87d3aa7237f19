#pragma once
// One renderable 3D object: a list of draw resources (".drc" paths) of which one is active, one
// draw object per draw resource, an optional animation player or a pose shared with another
// object, a world matrix and a colour. It writes "WorldMatrix", "ColorAlpha" and "BoneMatrices"
// into its active draw object and asks its owner to show or hide that draw object.
//
// Set-up modes: 0 static (no player, no bones), 1 skeleton only (a player without layers showing
// the skeleton's bind pose), 2 animation layers (a player over clip databases), 3 shared pose
// (skinned with a pose owned elsewhere). A draw-resource or clip-database path that leaves the
// resource root is refused (left empty) with a message; an empty draw-resource path stands for no
// resource, and writes to a missing active draw object are skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GameElement.h"
#include "engine/brim/SkeletonPose.h"
#include "engine/core/math/Matrix44.h"

namespace Kesto::BrimCpu {

class AnimPlayer;
class BoneMask;
class DrawObject;
class DrawResource;
class SkinnedDrawObjectBase;

class SkinnedDrawObject : public GameElement {
public:
    enum Mode : int32_t { kStatic = 0,
                          kSkeleton = 1,
                          kLayers = 2,
                          kSharedPose = 3 };

    // A null owner is never asked to show anything.
    explicit SkinnedDrawObject(SkinnedDrawObjectBase* owner);
    // Frees the lists; the owner unloads first.
    ~SkinnedDrawObject() override;
    // Takes the other object's set-up: mode, skeleton, clip-database and draw-resource paths,
    // layer count, shared pose, bone masks, world matrix and colour. What this object had loaded
    // goes first (unload); its owner stays, and the copy is loaded again by its own load.
    SkinnedDrawObject& operator=(const SkinnedDrawObject& other);
    SkinnedDrawObject(const SkinnedDrawObject&) = delete;

    // Builds the draw objects, then creates and loads the player (modes 1 and 2).
    void load() override;
    // Hidden first when shown; the player, the draw objects and the draw resources go, the paths stay.
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override { return !m_started; }
    bool isFinished() override { return !m_started; }
    // Layer 0 switches to the clip of that index at once.
    void setState(int32_t clipIndex) override;
    // Layer 0 goes to the clip of that index by its transition rules.
    void setStateBlended(int32_t clipIndex, int32_t blendMs, bool flagA, bool flagB) override;
    // Player update by milliseconds / 1000, then the bone matrices; answers -1.
    virtual int32_t updateMs(float milliseconds, bool chain);

    // Set-up, before load. Each empties the clip-database and draw-resource paths, then keeps the
    // one draw-resource path given.
    void setupStatic(const char* drawResource);
    void setupSkeleton(const char* drawResource, const char* skeleton);
    void setupLayers(const char* drawResource, const char* clipDataBase, int32_t layerCount);
    void setupSharedPose(const char* drawResource, const Brim::SkeletonPose* pose);
    // Grows the list with empty paths up to layer + 1 entries (a negative layer is ignored).
    void setLayerClipDataBase(int32_t layer, const char* path);
    // Every state's draw resource, the first being the one the set-up gave.
    void setDrawResources(const std::vector<std::string>& paths);
    // One mask per layer, kept by the caller; handed to the player when there is one.
    void setLayerMasks(std::vector<BoneMask>* masks);
    void setSharedPose(const Brim::SkeletonPose* pose) { m_sharedPose = pose; }
    std::vector<BoneMask>* getLayerMasks() const { return m_masks; }

    // The player's update (dt in seconds) when there is one, then the bone matrices.
    void update(bool chain, float dt);
    // The player's clocks only (AnimPlayer::advance): no pose, no bone matrices.
    void advance(bool chain, float dt);
    // The active draw resource's bones from the player's output (modes 1, 2) or the shared pose
    // (mode 3) into "BoneMatrices", as many as both the resource and the pose have.
    void updateBoneMatrices();
    // Row-major, translation in elements 3, 7 and 11; written transposed.
    void setWorldMatrix(const float* matrix);
    const float* getWorldMatrix() const { return m_world.m; }
    // The colour written is the colour set times the object's own tint (white unless a model gives
    // one); the colour read back is that product.
    void setColorAlpha(const float* colour);
    const float* getColorAlpha() const { return m_written; }
    void setTint(const float* tint);
    const float* getTint() const { return m_tint; }
    // Hides the old active draw object and shows the new one when started; nothing for the index
    // already active. Bone matrices are left to the caller.
    void setActiveDrawResource(uint32_t index);
    uint32_t getActiveDrawResource() const { return m_active; }
    void enableMaterialVariant(uint32_t nameHash);
    // The shared pose when set, else the player's output, else null.
    const Brim::SkeletonPose* getSkeletonPose() const;
    // The bone's world position without rotation; the object's own position for an unknown bone,
    // the world matrix itself without a player.
    Matrix44 getBoneWorldMatrix(uint32_t boneNameHash) const;

    AnimPlayer* getAnimPlayer() const { return m_player.get(); }
    // The draw object at the active index (index 0 past the list), or null.
    DrawObject* getActiveDrawObject() const;
    uint32_t getDrawObjectCount() const { return uint32_t(m_drawObjects.size()); }
    DrawObject* getDrawObject(uint32_t i) const { return i < m_drawObjects.size() ? m_drawObjects[i].get() : nullptr; }
    DrawResource* getDrawResource(uint32_t i) const { return i < m_drawResources.size() ? m_drawResources[i] : nullptr; }
    int32_t getMode() const { return m_mode; }
    int32_t getLayerCount() const { return m_layerCount; }
    const std::string& getSkeletonPath() const { return m_skeletonPath; }
    const std::vector<std::string>& getClipDataBasePaths() const { return m_clipDataBases; }
    const std::vector<std::string>& getDrawResourcePaths() const { return m_drawResourcePaths; }
    bool isLoaded() const { return m_loaded != 0; }
    bool isStarted() const { return m_started != 0; }

private:
    void resetSetup(const char* drawResource, int32_t mode);
    void buildDrawObjects();
    void createPlayer();
    void writeColour();

    SkinnedDrawObjectBase* m_owner;
    int32_t m_mode = kStatic;
    std::string m_skeletonPath;
    std::vector<std::string> m_clipDataBases;
    std::vector<std::string> m_drawResourcePaths;
    const Brim::SkeletonPose* m_sharedPose = nullptr;
    uint32_t m_active = 0;
    int32_t m_layerCount = 0;
    std::vector<BoneMask>* m_masks = nullptr;
    std::unique_ptr<AnimPlayer> m_player;
    std::vector<DrawResource*> m_drawResources;
    std::vector<std::unique_ptr<DrawObject>> m_drawObjects;
    Matrix44 m_world;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_written[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t m_loaded = 0;
    uint8_t m_started = 0;
};

} // namespace Kesto::BrimCpu
