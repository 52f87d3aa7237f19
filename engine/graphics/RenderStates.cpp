/*
 * Clears ignored bits from a record, hashes it and looks it up in one of five fixed-size tables,
 * whose index becomes the id. Finding a known record takes no lock; adding one does, and the new
 * count is published last so that readers don't meet a half-written record. Records are not moved,
 * changed or removed once added, so ids and the references returned by the getters stay good as
 * long as the tables exist. The remaining functions work out vertex layouts: element sizes,
 * strides and element lists built from legacy flags.
 */
#include "engine/graphics/RenderStates.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/threads/Sync.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace Kesto {

namespace {

// Records are kept normalised (meaningless bits cleared), so that equal hashes of different
// records are told apart by their bytes while ignored bits still compare equal.
template <typename Record, int Capacity>
class StateTable {
public:
    explicit StateTable(const char* name) : m_name(name) {}

    // A new record is only added while more than `reserve` places are free; otherwise a full
    // table stops the program (reserve 0) or the answer is kNoRenderState (reserve > 0, see
    // tryRegister).
    uint8_t intern(const Record& record, uint32_t hash, int reserve = 0) {
        // The common case, a record already known, ends here without the lock. The acquire load
        // pairs with the release store below, so all entries under this count are completely
        // written.
        const uint8_t known = find(record, hash, m_count.load(std::memory_order_acquire));
        if (known != kNoRenderState) return known;
        std::lock_guard<CountingLock> guard(m_lock);
        const uint8_t count = m_count.load(std::memory_order_acquire);
        // Another thread may have added the same record between the first search and taking the
        // lock. Without this second search, one record could get two ids.
        const uint8_t again = find(record, hash, count);
        if (again != kNoRenderState) return again;
        // With capacity 32 and reserve 8, a table holding 23 records still takes one more, while
        // at 24 the sum reaches 32 and the record is refused. Known records were returned above,
        // so they are found even then.
        if (reserve > 0 && count + reserve >= Capacity) return kNoRenderState;
        if (count >= Capacity)
            assertFailed("count < capacity", __FILE__, __LINE__, "the %s table is full (%d records)", m_name, Capacity);
        m_records[count] = record;
        m_hashes[count] = hash;
        // Must come after both writes: the release store is what makes the entry visible to
        // searches that run without the lock.
        m_count.store(static_cast<uint8_t>(count + 1), std::memory_order_release);
        return count;
    }

    // An id at or above the count, kNoRenderState included, yields a default-constructed record
    // instead of reading past the entries in use.
    const Record& get(uint8_t id) const {
        static const Record none{};
        return id < m_count.load(std::memory_order_acquire) ? m_records[id] : none;
    }

private:
    // The hash is a quick filter and the byte comparison decides. Floats are therefore compared by
    // their bits, so depth biases of 0.0 and -0.0 make two different records.
    uint8_t find(const Record& record, uint32_t hash, uint8_t count) const {
        for (uint8_t i = 0; i < count; ++i)
            if (m_hashes[i] == hash && std::memcmp(&m_records[i], &record, sizeof(Record)) == 0) return i;
        return kNoRenderState;
    }

    const char* m_name;
    Record m_records[Capacity] = {};
    uint32_t m_hashes[Capacity] = {};
    // Number of records in use and also the next id to hand out. The largest capacity is 64, so
    // the value fits a byte and an id can't collide with kNoRenderState.
    std::atomic<uint8_t> m_count{0};
    CountingLock m_lock;
};

// Each table numbers its records from 0 in the order they are first registered, so an id means
// something only together with its kind of state.
StateTable<VertexDeclaration, kVertexDeclarationCapacity> s_declarations("vertex declaration");
StateTable<BlendState, kBlendStateCapacity> s_blendStates("blend state");
StateTable<DepthState, kDepthStateCapacity> s_depthStates("depth state");
StateTable<StencilState, kStencilStateCapacity> s_stencilStates("stencil state");
StateTable<RasterizerState, kRasterizerStateCapacity> s_rasterizerStates("rasterizer state");

BlendState normalised(BlendState s) {
    s.writeMask &= 0x0F;
    return s;
}
DepthState normalised(DepthState s) {
    s.flags &= 1;
    return s;
}
// The padding has to be cleared as well, because the table compares the whole struct while the
// hash leaves the padding out.
RasterizerState normalised(RasterizerState s) {
    s.clipDistanceMask &= 0x3F;
    s.padding[0] = s.padding[1] = 0;
    return s;
}

// Copies a zero-terminated list (at most 12 elements) into a declaration.
VertexDeclaration declarationOf(const VertexElement* elements) {
    // Starts out all zero, so the unused elements compare equal and the 13th always remains as the
    // end marker. A null list gives an empty declaration with stride 0.
    VertexDeclaration declaration;
    int n = 0;
    while (elements && n < kMaxVertexElements && !elements[n].isEnd()) {
        declaration.elements[n] = elements[n];
        ++n;
    }
    declaration.stride = computeVertexStride(declaration.elements);
    return declaration;
}

} // namespace

// Hashes nine bytes: the five blend fields, then one byte for each write mask bit from red to
// alpha. A mask of 0x05 adds 1, 0, 1, 0.
uint32_t hashBlendState(const BlendState& s) {
    const uint8_t bytes[9] = {s.srcColor, s.dstColor, s.srcAlpha, s.dstAlpha, s.op,
                              uint8_t(s.writeMask & 1), uint8_t((s.writeMask >> 1) & 1),
                              uint8_t((s.writeMask >> 2) & 1), uint8_t((s.writeMask >> 3) & 1)};
    return fnv1a32(bytes, sizeof bytes);
}

uint32_t hashDepthState(const DepthState& s) {
    const uint8_t bytes[2] = {uint8_t(s.flags & 1), s.compare};
    return fnv1a32(bytes, sizeof bytes);
}

// The struct is seven single-byte fields without gaps, so it can be hashed directly and needs no
// normalising.
uint32_t hashStencilState(const StencilState& s) { return fnv1a32(&s, sizeof s); }

// Hashes fifteen bytes: the cull mode, six clip distance bits as a byte each, then the raw bytes
// of the two floats. A clip mask of 0x05 gives 1, 0, 1, 0, 0, 0.
uint32_t hashRasterizerState(const RasterizerState& s) {
    uint8_t bytes[15];
    bytes[0] = s.cull;
    for (int i = 0; i < 6; ++i) bytes[1 + i] = (s.clipDistanceMask >> i) & 1;
    std::memcpy(bytes + 7, &s.depthBiasConstant, 4);
    std::memcpy(bytes + 11, &s.depthBiasSlope, 4);
    return fnv1a32(bytes, sizeof bytes);
}

uint32_t hashVertexElements(const VertexElement* elements) {
    int n = 0;
    while (elements && n < kMaxVertexElements && !elements[n].isEnd()) ++n;
    // Every element's four bytes, then the four bytes of the ending zero element.
    VertexElement list[kMaxVertexElements + 1] = {};
    if (n) std::memcpy(list, elements, sizeof(VertexElement) * n);
    // The end marker is counted in, so one element hashes 8 bytes and an empty or null list hashes
    // 4 zero bytes.
    return fnv1a32(list, sizeof(VertexElement) * (n + 1));
}

uint8_t registerBlendState(const BlendState& state) {
    const BlendState s = normalised(state);
    return s_blendStates.intern(s, hashBlendState(s));
}
uint8_t registerDepthState(const DepthState& state) {
    const DepthState s = normalised(state);
    return s_depthStates.intern(s, hashDepthState(s));
}
uint8_t registerStencilState(const StencilState& state) { return s_stencilStates.intern(state, hashStencilState(state)); }
uint8_t registerRasterizerState(const RasterizerState& state) {
    const RasterizerState s = normalised(state);
    return s_rasterizerStates.intern(s, hashRasterizerState(s));
}
uint8_t registerVertexDeclaration(const VertexElement* elements) {
    const VertexDeclaration declaration = declarationOf(elements);
    // The stride is not part of the hash, but it is computed from the elements, so equal lists
    // also have equal strides.
    return s_declarations.intern(declaration, hashVertexElements(declaration.elements));
}

// States read from outside (the pipeline list file) leave a quarter of each table to the states
// the running game makes itself.
uint8_t tryRegisterBlendState(const BlendState& state) {
    const BlendState s = normalised(state);
    return s_blendStates.intern(s, hashBlendState(s), kBlendStateCapacity / 4);
}
uint8_t tryRegisterDepthState(const DepthState& state) {
    const DepthState s = normalised(state);
    return s_depthStates.intern(s, hashDepthState(s), kDepthStateCapacity / 4);
}
uint8_t tryRegisterStencilState(const StencilState& state) {
    return s_stencilStates.intern(state, hashStencilState(state), kStencilStateCapacity / 4);
}
uint8_t tryRegisterRasterizerState(const RasterizerState& state) {
    const RasterizerState s = normalised(state);
    return s_rasterizerStates.intern(s, hashRasterizerState(s), kRasterizerStateCapacity / 4);
}
uint8_t tryRegisterVertexDeclaration(const VertexElement* elements) {
    const VertexDeclaration declaration = declarationOf(elements);
    // The reserve is 64 / 4 = 16, so new declarations are refused once 48 are registered.
    return s_declarations.intern(declaration, hashVertexElements(declaration.elements), kVertexDeclarationCapacity / 4);
}

const BlendState& getBlendStateRecord(uint8_t id) { return s_blendStates.get(id); }
const DepthState& getDepthStateRecord(uint8_t id) { return s_depthStates.get(id); }
const StencilState& getStencilStateRecord(uint8_t id) { return s_stencilStates.get(id); }
const RasterizerState& getRasterizerStateRecord(uint8_t id) { return s_rasterizerStates.get(id); }
// For an unknown id the list begins with the end marker, so a loop that stops at isEnd() does
// nothing.
const VertexElement* getVertexElements(uint8_t id) { return s_declarations.get(id).elements; }
uint32_t getVertexStride(uint8_t id) { return id == kNoRenderState ? 0 : s_declarations.get(id).stride; }

uint32_t getVertexElementTypeSize(uint8_t type) {
    // Indexed by VertexElementType, so the order must follow that enum. An unknown type has size 0
    // and adds nothing to a stride.
    static const uint8_t sizes[] = {1, 1, 2, 2, 4, 4, 2, 4, 1, 1, 2, 2};
    return type < sizeof sizes ? sizes[type] : 0;
}

// The stride is the end of the last listed element, so the element reaching furthest must come
// last. Three floats at offset 0 followed by four bytes at offset 12 give 12 + 4 * 1 = 16. A
// padding element counts like the others.
uint32_t computeVertexStride(const VertexElement* elements) {
    const VertexElement* last = nullptr;
    for (int i = 0; elements && i < kMaxVertexElements && !elements[i].isEnd(); ++i) last = &elements[i];
    return last ? last->offset + last->count * getVertexElementTypeSize(last->type) : 0;
}

const char* getSemanticName(uint8_t semantic) {
    static const char* const names[] = {"Position", "Normal", "Tangent", "Color",
                                        "Texcoord0", "Texcoord1", "Texcoord2", "Texcoord3",
                                        "BoneWeights0", "BoneWeights1", "BoneIndices0", "BoneIndices1",
                                        "Padding"};
    return semantic < 13 ? names[semantic] : "";
}

// Packs the elements without gaps in the fixed order of the tests below, which is not the order of
// the flag bits. Flags 0x13 give position at 0, byte colour at 12 and texcoord at 16, with stride
// 24. At most seven elements and 76 bytes result, so the offsets fit their byte.
uint32_t buildLegacyVertexFormat(uint32_t flags, VertexElement* elements, uint32_t* strideOut) {
    int n = 0;
    uint32_t offset = 0;
    auto add = [&](uint8_t semantic, uint8_t type, uint8_t count) {
        elements[n++] = VertexElement{uint8_t(offset), semantic, type, count};
        offset += count * getVertexElementTypeSize(type);
    };
    if (flags & 0x01) add(kSemPosition, kElemF32, 3);
    if (flags & 0x10) add(kSemColor, kElemU8, 4);
    if (flags & 0x02) add(kSemTexcoord0, kElemF32, 2);
    if (flags & 0x04) add(kSemNormal, kElemF32, 3);
    if (flags & 0x08) add(kSemColor, kElemF32, 4);
    // The highest bone flag wins: 0x80 means three bones even when 0x40 or 0x20 is also set. Each
    // bone takes one float index and one float weight, so two bones add 16 bytes.
    const uint8_t bones = (flags & 0x80) ? 3 : (flags & 0x40) ? 2
                                           : (flags & 0x20)   ? 1
                                                              : 0;
    if (bones) {
        add(kSemBoneIndices0, kElemF32, bones);
        add(kSemBoneWeights0, kElemF32, bones);
    }
    elements[n] = VertexElement{};
    if (strideOut) *strideOut = offset;
    return offset;
}

} // namespace Kesto
