/*
 * Reads skeleton and animation files into single memory blocks that are used in place, through
 * accessors that compute addresses from offsets stored in the block. A skeleton block has to pass
 * checkSkeletonBlock before Skeleton keeps it, because the later lookups read it without bounds
 * checks; buildSkeletonBlock writes the same layout from a description. AnimData follows a similar
 * path for clip blobs, with checkClipBlob as the gate and a fresh serial number for each accepted
 * blob. Pointers handed out by either class point into its block and die when that block is
 * replaced or freed. BoneMask sits on top and turns bone names into bits through the skeleton it
 * was made from.
 */
#include "engine/brim/Skeleton.h"

#include <atomic>
#include <cstring>

#include "engine/brim/CompressedClip.h"
#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"

namespace Kesto::BrimCpu {

namespace {

using L = SkeletonLayout;

// Copies through memcpy because the position may not be aligned for a direct read. The caller must
// have checked that four bytes exist there.
uint32_t rd32(const uint8_t* b, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
uint16_t rd16(const uint8_t* b, uint64_t at) {
    uint16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
}
void wr32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void wr16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// The position an offset field points at (0 when absent).
uint64_t target(const uint8_t* b, uint64_t field) {
    // Offsets count from the field itself, not from the block start: a field at 16 that holds 48
    // points at 64. The sum is made in 64 bits, so a huge offset cannot wrap back into the block.
    const uint32_t off = rd32(b, field);
    return off ? field + off : 0;
}

// Whether [at, at + bytes) lies inside the block with the given alignment.
bool inside(uint64_t at, uint64_t bytes, uint32_t size, uint32_t align) {
    // Alignment is that of the position within the block, so it carries over to the address only
    // if the block itself is allocated at least that aligned.
    return at % align == 0 && at + bytes <= size;
}

// The alignment must be a power of two, since the mask clears the low bits: 70 aligned to 16 is 85
// with the low four bits cleared, 80.
uint32_t alignUp(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

// A size of 0 asks for one alignment unit instead, so a null result can be read as a failed
// allocation.
uint8_t* allocAligned(uint32_t size, uint32_t align = 8) {
    return static_cast<uint8_t*>(memAlignedAlloc(size ? size : align, align, __FILE__, __LINE__));
}

// Counterpart of useAndLoad in openFile; a file obtained there must come through here once.
void releaseFile(File* file) {
    Resource::release(file);
    Resource::unuse(file);
}

// The file of a path, loaded; null (released) when it was not obtained.
File* openFile(const std::string& path) {
    File* file = FileResMgrHandle::getResourceMgr()->useAndLoad(path.c_str());
    // Any state other than none counts as failure, and the file is given back here, so a caller
    // has to release only a non-null result.
    if (file && file->getState() != kResourceStateNone) {
        releaseFile(file);
        return nullptr;
    }
    return file;
}

// Reads the file of a path through a stream; false when it was not obtained or read fails.
template <class Read>
bool readFile(const std::string& path, Read read) {
    File* file = openFile(path);
    if (!file) return false;
    SerializeStream stream;
    stream.initRead(file, 0);
    const bool ok = read(stream);
    // The stream reads from the file, so it is closed before the file is released. Both steps run
    // whether or not the callback succeeded.
    stream.close();
    releaseFile(file);
    return ok;
}

int32_t stateOf(bool ok) { return ok ? int32_t(kResourceStateNone) : int32_t(Skeleton::kStateNoFile); }

} // namespace

// Returns an empty string for a good block, otherwise the reason for refusal. The header size is
// tested first because the reads of the fixed fields depend on it.
std::string checkSkeletonBlock(const uint8_t* b, uint32_t size) {
    if (!b || size < L::kHeaderBytes) return "the block is shorter than its 64-byte header";
    if (rd32(b, L::kMagicAt) != L::kMagic) return "the block does not start with \"60SE\"";
    const uint32_t n = rd16(b, L::kBoneCountAt);
    const uint32_t m = rd16(b, L::kFloatCountAt);
    if (n > Brim::kMaxPoseBones) return std::to_string(n) + " bones";
    if (m > Brim::kMaxPoseFloats) return std::to_string(m) + " float tracks";
    const uint64_t rest = target(b, L::kRestPoseAt);
    // With no bones the rest pose may be absent. Otherwise it needs 48 bytes per bone, so 10 bones
    // at position 80 need a block of at least 560 bytes.
    if (n && (!rest || !inside(rest, 48ull * n, size, 4))) return "the rest pose lies outside the block";
    const uint64_t names = target(b, L::kBoneNamesAt);
    if (n && (!names || !inside(names, 4ull * n, size, 4))) return "the bone names lie outside the block";
    const uint64_t flags = target(b, L::kFloatFlagsAt);
    // The flags are optional: a zero offset passes even when there are float tracks.
    if (flags && !inside(flags, m, size, 1)) return "the float-track flags lie outside the block";
    if (const uint64_t ext = target(b, L::kExtensionsAt)) {
        if (!inside(ext, L::kExtBytes, size, 4)) return "the extension table lies outside the block";
        const uint32_t count = rd32(b, ext + L::kExtCountAt);
        const uint64_t keys = target(b, ext + L::kExtKeysAt);
        const uint64_t values = target(b, ext + L::kExtValuesAt);
        if (count && keys && !inside(keys, 4ull * count, size, 4)) return "the extension keys lie outside the block";
        if (count && values) {
            if (!inside(values, 4ull * count, size, 4)) return "the extension values lie outside the block";
            for (uint32_t i = 0; i < count; ++i) {
                // A value entry of 0 means the key has no record, which is accepted.
                const uint64_t record = target(b, values + 4ull * i);
                if (record && record >= size) return "an extension record lies outside the block";
            }
        }
    }
    const uint32_t joints = rd32(b, L::kJointCountAt);
    // The product is taken in 64 bits, since a large joint count times four would wrap in 32 bits
    // and pass the test.
    if (uint64_t(L::kJointsAt) + 4ull * joints > size) return "the joint table lies outside the block";
    // The entry where each bone is first a child, to see that parents come before their children.
    std::vector<uint32_t> listedAt(n, UINT32_MAX);
    for (uint32_t j = 0; j < joints; ++j) {
        const uint32_t child = rd16(b, L::kJointsAt + 4ull * j);
        if (child >= n) return "joint " + std::to_string(j) + " has child " + std::to_string(child);
        // A bone listed as child more than once keeps its first entry, the earliest point at which
        // it has a matrix.
        if (listedAt[child] == UINT32_MAX) listedAt[child] = j;
    }
    // This needs a second pass, because listedAt must be complete before a parent listed too late
    // can be seen. With entries {1, parent 2} and {2, root}, listedAt[2] is 1, which is not before
    // entry 0, so the block is refused. A bone that is its own parent fails the same way.
    for (uint32_t j = 0; j < joints; ++j) {
        const uint32_t info = rd16(b, L::kJointsAt + 4ull * j + 2);
        // With the root flag set the parent bits are not looked at, so they may hold anything.
        if (info & L::kParentIsRoot) continue;
        const uint32_t parent = info & L::kParentMask;
        if (parent >= n) return "joint " + std::to_string(j) + " has parent " + std::to_string(parent);
        if (listedAt[parent] != UINT32_MAX && listedAt[parent] >= j)
            return "joint " + std::to_string(j) + " comes before its parent";
    }
    return {};
}

// Expects a block that passed checkSkeletonBlock, since the key and value arrays are read
// unchecked. The first matching key decides: if it has no record the result is null and later
// entries are not tried.
const uint8_t* findExtensionRecord(const uint8_t* b, uint32_t size) {
    const uint64_t ext = target(b, L::kExtensionsAt);
    if (!ext) return nullptr;
    const uint32_t count = rd32(b, ext + L::kExtCountAt);
    const uint64_t keys = target(b, ext + L::kExtKeysAt);
    const uint64_t values = target(b, ext + L::kExtValuesAt);
    if (!count || !keys || !values) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (rd32(b, keys + 4ull * i) != L::kExtensionKey) continue;
        const uint64_t record = target(b, values + 4ull * i);
        return record && record < size ? b + record : nullptr;
    }
    return nullptr;
}

// Positions are all computed first, then written. If the joints end at byte 72, two bones and one
// float track put the rest pose at 80, the names at 176, the flags at 184 and the extension table
// at 188; without an extension the block ends at 192.
std::vector<uint8_t> buildSkeletonBlock(const SkeletonBlockDesc& desc) {
    const uint32_t n = uint32_t(desc.boneNames.size());
    const uint32_t m = uint32_t(desc.floatFlags.size());
    const uint32_t jointsEnd = L::kJointsAt + 4u * uint32_t(desc.joints.size());
    const uint32_t rest = alignUp(jointsEnd, 16);
    const uint32_t names = rest + 48u * n;
    const uint32_t flags = names + 4u * n;
    const uint32_t ext = alignUp(flags + m, 4);
    const bool hasExt = !desc.extension.empty();
    // The eight extra bytes hold the single key and the single value offset that follow the table.
    const uint32_t record = alignUp(ext + L::kExtBytes + 8u, 8);
    const uint32_t end = alignUp(hasExt ? record + uint32_t(desc.extension.size()) : ext, 8);

    // Zero filling makes every offset that is not written below read as absent, and gives padding
    // a fixed content.
    std::vector<uint8_t> b(end, 0);
    // Stores the distance from the field, the form that target resolves, so the block can be
    // copied anywhere without patching.
    auto offset = [&](uint32_t field, uint32_t at) { wr32(b, field, at - field); };
    wr32(b, L::kMagicAt, L::kMagic);
    wr16(b, L::kBoneCountAt, uint16_t(n));
    wr16(b, L::kFloatCountAt, uint16_t(m));
    if (n) {
        offset(L::kRestPoseAt, rest);
        offset(L::kBoneNamesAt, names);
    }
    if (m) offset(L::kFloatFlagsAt, flags);
    wr32(b, L::kJointCountAt, uint32_t(desc.joints.size()));
    for (size_t j = 0; j < desc.joints.size(); ++j) {
        wr16(b, L::kJointsAt + 4u * uint32_t(j), desc.joints[j].child);
        wr16(b, L::kJointsAt + 4u * uint32_t(j) + 2, desc.joints[j].parentInfo);
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Bones beyond the end of the given rest pose get the identity transform.
        const Brim::AnimTransform t = i < desc.restPose.size() ? desc.restPose[i] : Brim::AnimTransform{};
        std::memcpy(b.data() + rest + 48u * i, &t, 48);
        wr32(b, names + 4u * i, desc.boneNames[i]);
    }
    if (m) std::memcpy(b.data() + flags, desc.floatFlags.data(), m);
    if (hasExt) {
        offset(L::kExtensionsAt, ext);
        wr32(b, ext + L::kExtCountAt, 1);
        offset(ext + L::kExtKeysAt, ext + L::kExtBytes);
        offset(ext + L::kExtValuesAt, ext + L::kExtBytes + 4);
        wr32(b, ext + L::kExtBytes, L::kExtensionKey);
        // This offset counts from the value slot, not from the table that leads to it.
        offset(ext + L::kExtBytes + 4, record);
        std::memcpy(b.data() + record, desc.extension.data(), desc.extension.size());
    }
    return b;
}

const Matrix44& getAnimToRenderRotation() {
    static const Matrix44 rotation = Matrix44::makeRotationX(90.0f);
    return rotation;
}

// Replaces m with rotation times m. Matrices are stored by column, so row 1 of column 3 is m[13].
// The result is gathered in a separate array because each column's old values are needed until all
// its rows are done.
void animToRenderSpace(float* m) {
    const Matrix44& r = getAnimToRenderRotation();
    float product[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += r.at(row, k) * m[4 * c + k];
            product[4 * c + row] = sum;
        }
    std::memcpy(m, product, sizeof(product));
}

const Matrix44& getRenderToAnimRotation() {
    static const Matrix44 rotation = Matrix44::makeRotationX(-90.0f);
    return rotation;
}

Skeleton::Skeleton(const char* path) {
    PathBasedResource::setPath(path);
    m_path = Path(path).getPath();
}

Skeleton::~Skeleton() { freeBlock(); }

// The extension pointer points into the block, so it has to be cleared together with it.
void Skeleton::freeBlock() {
    memFreeChecked(m_block, __FILE__, __LINE__);
    m_block = nullptr;
    m_blockSize = 0;
    m_extension = nullptr;
}

// The old block is freed first, so a failed allocation leaves the skeleton empty rather than with
// its former data.
bool Skeleton::allocBlock(uint32_t size) {
    freeBlock();
    m_block = allocAligned(size);
    if (!m_block) return false;
    m_blockSize = size;
    return true;
}

// On failure the skeleton ends up without a block. The bytes must not lie in the current block,
// which is freed before the copy.
bool Skeleton::setBlock(const uint8_t* bytes, uint32_t size) {
    if (!checkSkeletonBlock(bytes, size).empty() || !allocBlock(size)) {
        freeBlock();
        return false;
    }
    std::memcpy(m_block, bytes, size);
    // Searched in the copy, not in the caller's bytes, so that the pointer lives as long as the
    // block.
    m_extension = findExtensionRecord(m_block, size);
    return true;
}

// Handles both directions in one order: version, block size, block, pose. When reading, the block
// is fully checked before anything is looked up in it.
bool Skeleton::serialize(SerializeStream& stream) {
    uint32_t version = kVersion;
    if (!stream.serializeU32(version) || version != kVersion) return false;
    uint32_t size = m_blockSize;
    if (!stream.serializeU32(size)) return false;
    if (!stream.isReading()) return stream.serializeBytes(m_block, size) && m_pose.serialize(stream);
    // Refused before allocating: a block longer than the rest of the file.
    if (size > stream.bytesLeft()) return false;
    if (!allocBlock(size)) return false;
    if (!stream.serializeBytes(m_block, size)) {
        freeBlock();
        return false;
    }
    // The size test comes first so that the magic is read only from a block that has a header.
    // This refusal is not logged here, unlike the one below.
    if (size < L::kHeaderBytes || rd32(m_block, 0) != L::kMagic) {
        freeBlock();
        return false;
    }
    if (std::string reason = checkSkeletonBlock(m_block, size); !reason.empty()) {
        freeBlock();
        logMessage("Skeleton %s: %s; the skeleton is refused\n", m_path.c_str(), reason.c_str());
        return false;
    }
    m_extension = findExtensionRecord(m_block, size);
    m_pose.setBoneCount(0);
    return m_pose.serialize(stream);
}

void Skeleton::load() {
    if (m_loaded) return;
    // Set before the attempt, so a failed load is not repeated by later calls.
    m_loaded = true;
    if (!FileMgr::isSafeRelativePath(m_path.c_str(), "skeleton path")) {
        setState(kStateNoFile);
        return;
    }
    const bool read = readFile(m_path, [this](SerializeStream& stream) { return serialize(stream); });
    if (!read) logMessage("Skeleton %s: the file could not be read; the skeleton has no bone\n", m_path.c_str());
    setState(stateOf(read));
}

uint32_t Skeleton::getBoneCount() const { return m_block ? rd16(m_block, L::kBoneCountAt) : 0; }
uint32_t Skeleton::getFloatCount() const { return m_block ? rd16(m_block, L::kFloatCountAt) : 0; }
uint32_t Skeleton::getJointCount() const { return m_block ? rd32(m_block, L::kJointCountAt) : 0; }

const Brim::AnimTransform* Skeleton::getRestPose() const {
    const uint64_t at = m_block ? target(m_block, L::kRestPoseAt) : 0;
    return at ? reinterpret_cast<const Brim::AnimTransform*>(m_block + at) : nullptr;
}

const uint16_t* Skeleton::getJoints() const {
    return m_block ? reinterpret_cast<const uint16_t*>(m_block + L::kJointsAt) : nullptr;
}

// Linear search; the first bone with the hash wins, and -1 means none. The names need no presence
// test, because a checked block with bones has them.
int32_t Skeleton::findBone(uint32_t nameHash) const {
    const uint32_t n = getBoneCount();
    if (!n) return -1;
    const uint64_t names = target(m_block, L::kBoneNamesAt);
    for (uint32_t i = 0; i < n; ++i)
        if (rd32(m_block, names + 4ull * i) == nameHash) return int32_t(i);
    return -1;
}

Brim::ClipSkeleton Skeleton::getClipSkeleton() const {
    Brim::ClipSkeleton s;
    s.boneCount = getBoneCount();
    s.floatCount = getFloatCount();
    s.restPose = getRestPose();
    return s;
}

Brim::PoseSkeleton Skeleton::getPoseSkeleton() const {
    Brim::PoseSkeleton s;
    s.boneCount = getBoneCount();
    s.floatCount = getFloatCount();
    const uint64_t flags = m_block ? target(m_block, L::kFloatFlagsAt) : 0;
    s.floatFlags = flags ? m_block + flags : nullptr;
    return s;
}

// Composes the rest pose under an identity root, then rotates each matrix into render space.
void Skeleton::computeBindPose(Brim::SkeletonPose& out) const {
    const uint32_t n = getBoneCount();
    out.setBoneCount(n);
    // Checks that the pose really took the requested size before the kernel writes n matrices into
    // it.
    if (!n || out.getBoneCount() != n) return;
    Brim::localToModel(out.getMatrices(), getRestPose(), Brim::AnimTransform{}, getJoints(), getJointCount());
    // localToModel writes the upper three rows, while this rotation reads all sixteen floats, so
    // the bottom row has to be present in the pose already.
    for (uint32_t i = 0; i < n; ++i) animToRenderSpace(out.getMatrix(i));
}

namespace {
// Incremented before use, so the first blob gets 1 and 0 stays free to mean no data. It is atomic
// so that loads on different threads still get distinct numbers.
std::atomic<uint64_t> g_animDataSerial{0};
} // namespace

AnimData::AnimData(const char* path) { setPath(path ? path : ""); }

AnimData::~AnimData() { unload(); }

void AnimData::unload() {
    memFreeChecked(m_data, __FILE__, __LINE__);
    m_data = nullptr;
    m_dataSize = 0;
    m_serial = 0;
}

// The current data goes first, even if the new bytes are then refused, so they must not point into
// it.
bool AnimData::setData(const uint8_t* bytes, uint32_t size) {
    unload();
    if (!bytes || !Brim::checkClipBlob(bytes, size).empty()) {
        setState(kStateMalformed);
        return false;
    }
    m_data = allocAligned(size, 16);
    if (!m_data) {
        setState(kStateMalformed);
        return false;
    }
    std::memcpy(m_data, bytes, size);
    m_dataSize = size;
    m_serial = ++g_animDataSerial;
    setState(kResourceStateNone);
    return true;
}

void AnimData::load() {
    // Tests the data rather than a flag, so a failed load is tried again on the next call, unlike
    // in Skeleton.
    if (m_data) return;
    const bool ok = readFile(m_path, [this](SerializeStream& stream) {
        std::string name; // read, not kept
        uint32_t size = 0;
        // Refused before allocating: data longer than the rest of the file.
        if (!stream.serializeString(name) || !stream.serializeU32(size) || size > stream.bytesLeft()) return false;
        // The clip sampler reads the blob at a 16-byte aligned address.
        m_data = allocAligned(size, 16);
        m_dataSize = size;
        return m_data && stream.serializeBytes(m_data, size);
    });
    if (!ok) {
        // The read may have failed after the allocation; this frees the partly filled buffer.
        unload();
        setState(kStateNoFile);
        return;
    }
    if (std::string reason = Brim::checkClipBlob(m_data, m_dataSize); !reason.empty()) {
        logMessage("Animation %s: %s; the clip is refused\n", m_path.c_str(), reason.c_str());
        unload();
        setState(kStateMalformed);
        return;
    }
    // Assigned only once the blob is accepted. A reload gets a new number, which tells it from
    // earlier data even at the same address.
    m_serial = ++g_animDataSerial;
    setState(kResourceStateNone);
}

// One bit per bone, all clear at first, with the word count rounded up: 70 bones take two words.
// Members initialize in declaration order, so m_bones must be declared before m_words.
BoneMask::BoneMask(const Skeleton* skeleton)
    : m_skeleton(skeleton), m_bones(skeleton ? skeleton->getBoneCount() : 0), m_words((m_bones + 63) / 64, 0) {}

void BoneMask::setAll(bool value) {
    for (uint32_t i = 0; i < m_words.size(); ++i) {
        // With 70 bones the second word covers 6, giving the mask 0x3F, so bits past the last bone
        // stay clear. A full word is handled apart because shifting a 64-bit value by 64 is
        // undefined.
        const uint32_t bits = std::min(64u, m_bones - 64u * i);
        m_words[i] = value ? (bits == 64 ? ~0ull : (1ull << bits) - 1) : 0;
    }
}

void BoneMask::setBone(uint32_t nameHash, bool value) {
    const int32_t bone = m_skeleton ? m_skeleton->findBone(nameHash) : -1;
    // Unknown names are ignored. The upper bound matters if the skeleton has gained bones since
    // the mask was sized.
    if (bone < 0 || uint32_t(bone) >= m_bones) return;
    // Bone 70 is bit 6 of word 1.
    const uint64_t bit = 1ull << (uint32_t(bone) % 64);
    uint64_t& word = m_words[uint32_t(bone) / 64];
    word = value ? word | bit : word & ~bit;
}

} // namespace Kesto::BrimCpu
