#pragma once
// Skeletons and animation data, the two binary resources of skeletal animation.
//
// A skeleton file: u32 version 3, u32 block size, the packed skeleton block, then its skeleton
// pose. The block (little-endian; an offset field holds a position relative to itself, 0 = none):
//    0  "60SE"                      16  u16 bone count         18  u16 float-track count
//   24  offset rest pose (n transforms of 48 bytes)            32  offset bone name hashes (n u32)
//   44  offset float-track flags (m bytes)                     48  offset extension table
//   60  u32 joint count             64  joint table ({child, parent info} u16 pairs)
// The extension table: u32 count at 0, offset at 4 to count u32 keys, offset at 12 to count u32
// values, each an offset relative to itself. SkeletonLayout below is the one description of these
// positions; the reader checks a block against it once at load and the writer builds blocks by it.
//
// An animation-data file: a string (not kept), u32 data size, the data (a compressed clip blob,
// held 16-byte aligned and checked once at load).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/brim/CompressedClip.h"
#include "engine/brim/PoseStack.h"
#include "engine/brim/SkeletonPose.h"
#include "engine/core/math/Matrix44.h"
#include "engine/files/SerializeStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto::BrimCpu {

struct SkeletonLayout {
    static constexpr uint32_t kMagic = 0x45533036u; // "60SE"
    static constexpr uint32_t kMagicAt = 0;
    static constexpr uint32_t kBoneCountAt = 16;
    static constexpr uint32_t kFloatCountAt = 18;
    static constexpr uint32_t kRestPoseAt = 24;
    static constexpr uint32_t kBoneNamesAt = 32;
    static constexpr uint32_t kFloatFlagsAt = 44;
    static constexpr uint32_t kExtensionsAt = 48;
    static constexpr uint32_t kJointCountAt = 60;
    static constexpr uint32_t kJointsAt = 64;
    static constexpr uint32_t kHeaderBytes = 64;
    // Extension table fields, from the table's start.
    static constexpr uint32_t kExtCountAt = 0;
    static constexpr uint32_t kExtKeysAt = 4;
    static constexpr uint32_t kExtValuesAt = 12;
    static constexpr uint32_t kExtBytes = 16;
    static constexpr uint32_t kExtensionKey = 0xf1882b9du;
    // Joint parent info.
    static constexpr uint16_t kParentIsRoot = 0x4000;
    static constexpr uint16_t kScaleCompensate = 0x8000;
    static constexpr uint16_t kParentMask = 0x3FFF;
};

// What a writer puts into a block.
struct SkeletonBlockDesc {
    struct Joint {
        uint16_t child;
        uint16_t parentInfo;
    };
    std::vector<uint32_t> boneNames;           // one per bone
    std::vector<Brim::AnimTransform> restPose; // one per bone
    std::vector<Joint> joints;
    std::vector<uint8_t> floatFlags; // one per float track
    std::vector<uint8_t> extension;  // the record under the extension key (none when empty)
};

// The packed block of a description (8-byte multiple).
std::vector<uint8_t> buildSkeletonBlock(const SkeletonBlockDesc& desc);
// Why a block cannot be used (empty when it can): every offset, array and joint must lie inside.
std::string checkSkeletonBlock(const uint8_t* block, uint32_t size);
// The record of the extension key in a checked block, or null.
const uint8_t* findExtensionRecord(const uint8_t* block, uint32_t size);

// The rotation of 90 degrees about X from animation space to render space, and its inverse.
const Matrix44& getAnimToRenderRotation();
// Turns a model matrix (column by column) from animation space into render space in place.
void animToRenderSpace(float* matrix);
const Matrix44& getRenderToAnimRotation();

class Skeleton : public PathBasedResource {
public:
    enum : int32_t { kStateNoFile = 1 };
    static constexpr uint32_t kVersion = 3;

    // Backslashes of the path become slashes; nothing is read.
    explicit Skeleton(const char* path);
    ~Skeleton() override;

    void load() override;
    // Only clears loaded; the block and pose stay until the next read.
    void unload() override { m_loaded = false; }

    // Reading replaces the block and the pose; a block that fails its check is freed and refused.
    bool serialize(SerializeStream& stream);

    uint32_t getBoneCount() const;
    uint32_t getFloatCount() const;
    // The first bone with this name hash, -1 when none.
    int32_t findBone(uint32_t nameHash) const;
    // Bone-count model matrices of the rest pose, rotated into render space.
    void computeBindPose(Brim::SkeletonPose& out) const;
    Brim::PoseSkeleton getPoseSkeleton() const;
    Brim::ClipSkeleton getClipSkeleton() const;

    const Brim::AnimTransform* getRestPose() const;
    const uint16_t* getJoints() const;
    uint32_t getJointCount() const;
    const uint8_t* getBlock() const { return m_block; }
    uint32_t getBlockSize() const { return m_blockSize; }
    const uint8_t* getExtensionRecord() const { return m_extension; }
    const Brim::SkeletonPose& getPose() const { return m_pose; }
    void setPose(const Brim::SkeletonPose& pose) { m_pose = pose; }
    bool isLoaded() const { return m_loaded; }

    // Sets the block from bytes (copied); false and no block when it fails its check.
    bool setBlock(const uint8_t* bytes, uint32_t size);

private:
    void freeBlock();
    bool allocBlock(uint32_t size);

    uint32_t m_blockSize = 0;
    uint8_t* m_block = nullptr;
    const uint8_t* m_extension = nullptr;
    bool m_loaded = false;
    Brim::SkeletonPose m_pose;
};

class AnimData : public PathBasedResource {
public:
    // kStateNoFile: missing or short file; kStateMalformed: the clip blob fails its check (one
    // message, no data kept).
    enum : int32_t { kStateNoFile = 1,
                     kStateMalformed = 2 };

    explicit AnimData(const char* path);
    ~AnimData() override;

    void load() override;
    void unload() override;

    const uint8_t* getData() const { return m_data; }
    uint32_t getDataSize() const { return m_dataSize; }
    // A number that no other data of any AnimData in the process has had (0: no data), so that
    // what is kept of the data can tell it from data loaded later at the same address.
    uint64_t getSerial() const { return m_serial; }
    // Sets the clip blob from bytes (copied, 16-byte aligned), as a load would; false, no data and
    // kStateMalformed when the blob fails its check.
    bool setData(const uint8_t* bytes, uint32_t size);

private:
    uint32_t m_dataSize = 0;
    uint8_t* m_data = nullptr;
    uint64_t m_serial = 0;
};

// One bit per bone of a skeleton: bit i of word i/64.
class BoneMask {
public:
    explicit BoneMask(const Skeleton* skeleton);
    void setAll(bool value);
    void setBone(uint32_t nameHash, bool value);
    bool test(uint32_t index) const { return index < m_bones && (m_words[index / 64] >> (index % 64)) & 1u; }
    const std::vector<uint64_t>& getWords() const { return m_words; }
    const Skeleton* getSkeleton() const { return m_skeleton; }

private:
    const Skeleton* m_skeleton;
    uint32_t m_bones;
    std::vector<uint64_t> m_words;
};

class SkeletonResourceMgr : public ThreadSafeResourceMgrT<Skeleton, const char*> {
public:
    Skeleton* create(const char* key) override { return new Skeleton(key); }
    const char* getTypeName() override { return "Skeleton"; }
};

class AnimDataResourceMgr : public ThreadSafeResourceMgrT<AnimData, const char*> {
public:
    AnimDataResourceMgr() { setReportOnDestroy(true); }
    AnimData* create(const char* key) override { return new AnimData(key); }
    const char* getTypeName() override { return "AnimData"; }
};

using SkeletonResH = TResH<SkeletonResourceMgr, 12u>;
using AnimDataResH = TResH<AnimDataResourceMgr, 12u>;

} // namespace Kesto::BrimCpu
