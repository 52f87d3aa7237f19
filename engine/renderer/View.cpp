/*
 * Turns materials, meshes and object instances into draw calls for one view. A view's passes and
 * named constant buffers must be in place before buildTemplates, because each template stores
 * pointers to the bindings it finds at that moment. Each frame, a BatchBuilder opens a call per
 * template and column, addInstance collects pointers to the per-instance bytes, and finish
 * allocates constant memory, copies those bytes and binds the slices. executeQuery then sorts the
 * view's ranges into pass rows and skips calls without instances, which is also how a call refused
 * by finish drops out.
 */
#include "engine/renderer/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/NameRegistry.h"

namespace Kesto::BrimCpu {

// buildTemplate compares pass names with this one to give that slot the mesh's bone buffer instead
// of a named binding.
const HashedName cbInverseBindPoseName("CB_INVERSE_BIND_POSE");

// ---- database parts ----

uint32_t DrawDatabase::createView(const ViewDescription& description, const char* name) {
    // Views are held by pointer, so a View keeps its address while the vector grows. The returned
    // index is the view's position in m_views.
    m_views.push_back(std::make_unique<View>(description, name));
    return uint32_t(m_views.size() - 1);
}

void DrawDatabase::unregisterPoolFromViews(DrawCallPool* pool) {
    for (const std::unique_ptr<View>& view : m_views) view->unregisterPool(pool);
}

// Returns the address of the stored pointer, not the texture itself, so a template that keeps it
// sees a texture bound later under the same name. An unknown name gives null.
Texture** DrawDatabase::findTextureBinding(uint32_t name) {
    const auto it = m_textureBindings.find(name);
    return it == m_textureBindings.end() ? nullptr : &it->second;
}

const BufferSlice* DrawDatabase::findBufferBinding(uint32_t name) {
    const auto it = m_bufferBindings.find(name);
    return it == m_bufferBindings.end() ? nullptr : &it->second;
}

// Unlike the two lookups above, this returns the stored pointer itself, so a holder does not see a
// later rebinding of the name.
const Sampler* DrawDatabase::findRWBinding(uint32_t name) {
    const auto it = m_rwBindings.find(name);
    return it == m_rwBindings.end() ? nullptr : it->second;
}

// ---- view ----

size_t DrawDatabase::View::InstanceKeyHash::operator()(const InstanceKey& key) const {
    // The key is packed byte by byte because the struct can hold padding after its 4-byte
    // instance, and hashing padding would give equal keys different hashes. The shifts also fix
    // the byte order.
    uint8_t bytes[12];
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(key.object));
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(address >> (8 * i));
    for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(key.instance >> (8 * i));
    return size_t(fnv1a64(bytes, sizeof(bytes)));
}

DrawDatabase::View::View(const ViewDescription& d, const char* viewName)
    : description(d), name(viewName ? viewName : "") {
    // Bit 0 is set for every view; bit 1 is the one isFading tests, and it decides whether LOD
    // states are kept.
    flags = uint8_t(1 | (d.fading ? 2 : 0));
}

DrawDatabase::View::~View() = default;

void DrawDatabase::View::addPass(uint32_t nameHash) {
    // The name is listed before the index is looked up, so buildTemplates still tries a pass
    // without a bit, provided another bit lets the object through the mask test.
    passNames.push_back(nameHash);
    NameRegistry* registry = NameRegistry::getInstance();
    const uint8_t index = registry ? registry->getPassIndex(nameHash) : NameRegistry::kNoIndex;
    if (index == NameRegistry::kNoIndex) {
        logMessage("View %s: the pass 0x%08x has no registry index; it adds no pass bit\n", name.c_str(), nameHash);
        return;
    }
    // Indices wrap at 64, so passes can share a bit: index 70 sets bit 6, as index 6 does. The
    // mask is therefore only a coarse filter, and the match by name in buildTemplates decides.
    passMask |= uint64_t(1) << (index % 64);
}

// The returned index is what a pool's row byte refers to in executeQuery, so rows past 255 cannot
// be reached from a range.
uint32_t DrawDatabase::View::addPassRow(const PassRow& row) {
    passRows.push_back(row);
    return uint32_t(passRows.size() - 1);
}

// Templates keep the address found here through findConstantBuffer. A name added after
// buildTemplates is not seen by the templates already built, which hold the database's binding or
// null instead.
void DrawDatabase::View::addConstantBuffer(uint32_t nameHash) { constantBuffers[nameHash] = makeBufferSlice(nullptr); }

BufferSlice* DrawDatabase::View::findConstantBuffer(uint32_t nameHash) {
    const auto it = constantBuffers.find(nameHash);
    return it == constantBuffers.end() ? nullptr : &it->second;
}

// Drops what belongs to one frame, the queued pairs and the ranges. Registered pools stay until
// unregisterPool.
void DrawDatabase::View::beginFrame() {
    for (PassRow& row : passRows) row.clear();
    ranges.clear();
}

void DrawDatabase::View::addRange(DrawCallPool* pool, uint32_t first, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_rangeLock);
    ranges.push_back({pool, first, count});
}

// Reuses a slot freed by unregisterPool before growing the list, so repeated registering and
// unregistering does not lengthen it.
void DrawDatabase::View::registerPool(DrawCallPool* pool, uint32_t first, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_poolLock);
    if (!freeSlots.empty()) {
        registeredPools[freeSlots.back()] = {pool, first, count};
        freeSlots.pop_back();
    } else {
        registeredPools.push_back({pool, first, count});
    }
}

// Clears the slot instead of erasing it, because erasing would shift later entries and make the
// indices in freeSlots wrong. A pool registered with several ranges loses all of them.
void DrawDatabase::View::unregisterPool(DrawCallPool* pool) {
    for (size_t i = 0; i < registeredPools.size(); ++i)
        if (registeredPools[i].pool == pool) {
            registeredPools[i].pool = nullptr;
            freeSlots.push_back(uint32_t(i));
        }
}

// Runs after the frame's calls are finished, since it reads their instance counts and spheres.
// Only calls of the ranges are tested one by one here; registered pools are handed whole to each
// pass row.
void DrawDatabase::View::executeQuery() {
    for (const Range& range : ranges)
        for (uint32_t i = range.first; i < range.first + range.count; ++i) {
            DrawCall& call = range.pool->drawCall(i);
            const uint8_t row = range.pool->row(i);
            // A count of 0 marks a call that got no instance or whose constant memory was refused
            // in finish. A row byte beyond the view's rows is skipped, as it would index past
            // passRows.
            if (call.instanceCount == 0 || row >= passRows.size()) continue;
            passRows[row].add(&call, range.pool->sphere(i).center, range.pool->key(i));
        }
    for (PassRow& row : passRows)
        for (const Range& entry : registeredPools)
            if (entry.pool) row.addRange(*entry.pool, entry.first, entry.count);
}

uint32_t DrawDatabase::View::countQueued() const {
    uint32_t n = 0;
    for (const PassRow& row : passRows) n += uint32_t(row.pairs.size());
    return n;
}

// Walks LODs, mesh entries, submeshes and passes, and adds one template for each pass that the
// submesh's material variant has. Templates are appended to the type's set, so the type must go
// through removeTemplates before it is built again, or each call would be drawn twice.
void DrawDatabase::View::buildTemplates(const DrawObject::ObjectType& object, DrawDatabase& database) {
    if (!(object.passMask & passMask) || !object.resource) return;
    uint32_t names[DrawObject::kMaxVariants];
    const uint32_t count = object.enabledVariantNames(names, DrawObject::kMaxVariants, 0);
    TemplateSet& set = templates[object.typeHash()];
    const DrawResource& resource = *object.resource;
    // The second bound is the size of the set's array of rows; LODs beyond it get no templates.
    for (uint32_t lod = 0; lod < resource.getLodCount() && lod < DrawResource::kMaxLods; ++lod)
        for (uint32_t e = resource.getLodBegin(lod); e < resource.getLodBegin(lod) + resource.getEntryCount(lod); ++e) {
            const Mesh* mesh = resource.getMesh(e);
            const MaterialSet& materials = resource.getMaterials(e);
            for (const SubMeshGpu& submesh : mesh->getSubMeshes()) {
                const Material* material = nullptr;
                // Finds the material whose key equals the submesh's material index; the first
                // match wins. A submesh without one is left out of every pass.
                for (uint32_t k = 0; k < materials.getCount() && !material; ++k)
                    if (int32_t(materials.keyAt(k)) == submesh.materialIndex) material = materials.materialAt(k);
                if (!material) continue;
                const Material::Variant& variant = material->getVariant(names, count);
                for (uint32_t passName : passNames) {
                    const Material::Pass* pass = variant.findPass(passName);
                    if (!pass) continue;
                    set.rows[lod].emplace_back();
                    buildTemplate(set.rows[lod].back(), object, submesh, *pass, database, *this, mesh->getBoneBuffer());
                }
            }
        }
}

// Frees the set that BatchBuilder::templatesOf may have cached, so a builder must go through reset
// or setView before it asks for this type again.
void DrawDatabase::View::removeTemplates(uint64_t typeHash) { templates.erase(typeHash); }

const TemplateSet* DrawDatabase::View::findTemplates(uint64_t typeHash) const {
    const auto it = templates.find(typeHash);
    return it == templates.end() ? nullptr : &it->second;
}

// Adds the same step to every transition, then drops the finished ones. With a step of 0.25, one
// that starts at 0 is gone after the fourth call.
void DrawDatabase::View::advanceTransitions(float step) {
    std::lock_guard<std::mutex> lock(m_transitionLock);
    for (auto& entry : transitions) entry.second.progress += step;
    std::erase_if(transitions, [](const auto& entry) { return entry.second.progress >= 1.0f; });
}

// Gives each instance an entry of -1 unless it already has one, as try_emplace leaves existing
// values alone. Objects with a single LOD have nothing to switch between and get no entry.
void DrawDatabase::View::addLodStates(const DrawObject& object) {
    if (!isFading() || !object.type.resource || object.type.resource->getLodCount() == 1) return;
    std::lock_guard<std::mutex> lock(m_lodStateLock);
    for (uint32_t i = 0; i < object.getInstanceCount(); ++i) lodStates.try_emplace(InstanceKey{&object, i}, -1);
}

// Must run while the object still exists with the same instance count. The keys hold its address,
// so entries left behind would be taken over by a new object allocated at that address.
void DrawDatabase::View::removeLodStates(const DrawObject& object) {
    if (!isFading() || !object.type.resource || object.type.resource->getLodCount() == 1) return;
    {
        // The inner scope releases this lock before the next one is taken, so the two are never
        // held together.
        std::lock_guard<std::mutex> lock(m_transitionLock);
        for (uint32_t i = 0; i < object.getInstanceCount(); ++i) transitions.erase(InstanceKey{&object, i});
    }
    std::lock_guard<std::mutex> lock(m_lodStateLock);
    for (uint32_t i = 0; i < object.getInstanceCount(); ++i) lodStates.erase(InstanceKey{&object, i});
}

// ---- templates ----

void buildTemplate(DrawCallTemplate& t, const DrawObject::ObjectType& object, const SubMeshGpu& submesh,
                   const Material::Pass& pass, DrawDatabase& database, DrawDatabase::View& view,
                   ConstantBuffer* meshBuffer) {
    using Pass = Material::Pass;
    // Counts of the pass's bindings by section. The call's arrays are sized from them, so every
    // loop below must fill exactly what was counted.
    const DrawResource& resource = *object.resource;
    const uint32_t a = pass.count(Pass::kTextures), b = pass.count(Pass::kTextureNames), c = pass.count(Pass::kBuffers),
                   d = pass.count(Pass::kInstanceBuffers), e = pass.count(Pass::kOtherBuffers),
                   f = pass.count(Pass::kRWBuffers);

    // Instance rows: at most 6 names and 3 rows; the rest bind nothing.
    bool overflow = d > DrawCallTemplate::kMaxInstanceBuffers;
    // Maps each instance-buffer name to a row, with repeated names sharing one. For names A, B, A,
    // C that all have a buffer, bindingRow becomes 0, 1, 0, 2 and rowCount 3; a further name D
    // would find no row left and keep kNoRow.
    for (uint32_t k = 0; k < d && k < DrawCallTemplate::kMaxInstanceBuffers; ++k) {
        const uint32_t nameK = pass.names(Pass::kInstanceBuffers)[k];
        t.bindingRow[k] = DrawCallTemplate::kNoRow;
        bool earlier = false;
        for (uint32_t j = 0; j < k && !earlier; ++j)
            if (pass.names(Pass::kInstanceBuffers)[j] == nameK) {
                t.bindingRow[k] = t.bindingRow[j];
                earlier = true;
            }
        if (earlier) continue;
        const int32_t buffer = resource.findConstantBuffer(nameK);
        // The resource has no such buffer, so the binding keeps kNoRow and the empty slice set
        // below.
        if (buffer < 0) continue;
        if (t.rowCount == DrawCallTemplate::kMaxRows) {
            overflow = true;
            continue;
        }
        const uint8_t r = t.rowCount++;
        t.rowBuffer[r] = uint8_t(buffer);
        t.rowCommonData[r] = resource.getCommonData(buffer);
        t.rowCommonSize[r] = uint16_t(resource.getCommonSize(buffer));
        t.bindingRow[k] = r;
    }
    if (overflow) {
        // Once per material pass.
        static std::mutex lock;
        // Shared by every caller, hence the lock; the pass's address identifies what was already
        // reported.
        static std::vector<const Pass*> reported;
        std::lock_guard<std::mutex> guard(lock);
        if (std::find(reported.begin(), reported.end(), &pass) == reported.end()) {
            reported.push_back(&pass);
            logMessage(
                "Draw-call template: a pass of %s names %u instance buffers; those past 6 names or 3 rows "
                "bind nothing\n",
                resource.getDebugName().c_str(), d);
        }
    }

    // Constant-buffer references; the inverse bind pose takes the mesh's bone buffer.
    std::vector<const BufferSlice*> references;
    std::vector<uint16_t> referenceSlots;
    int32_t boneSlot = -1;
    for (uint32_t k = 0; k < e; ++k) {
        const uint32_t nameK = pass.names(Pass::kOtherBuffers)[k];
        const uint16_t slot = pass.slots(Pass::kOtherBuffers)[k];
        // Only the first slot of this name takes the bone buffer. Without a mesh buffer, or for a
        // second slot, the name is looked up like any other.
        if (nameK == cbInverseBindPoseName && meshBuffer && boneSlot < 0) {
            boneSlot = slot;
            continue;
        }
        // The view's own buffer takes precedence over the database's. A name found in neither is
        // stored as null, which keeps references and referenceSlots in step.
        const BufferSlice* reference = view.findConstantBuffer(nameK);
        if (!reference) reference = database.findBufferBinding(nameK);
        references.push_back(reference);
        referenceSlots.push_back(slot);
    }
    // Constant buffers lie in the order pass buffers, bone buffer, instance buffers. With 2 pass
    // buffers and a bone buffer the first instance binding is 3, and finish relies on this index
    // to place its slices.
    t.firstInstanceBinding = uint8_t(c + (boneSlot >= 0 ? 1 : 0));

    DrawCall& call = t.drawCall;
    call.allocateBindings(uint16_t(a), uint16_t(b), uint16_t(t.firstInstanceBinding + d), uint16_t(references.size()),
                          uint16_t(f));
    // addInstance recognises the first instance by the count going from 0 to 1, so a template must
    // start at 0.
    call.instanceCount = 0;
    // Splits a packed slot into two bytes, stage then index, for entry k of a section.
    auto pair = [&](int section, uint32_t k, uint16_t slot) {
        call.bindingPairs(section)[2 * k] = uint8_t(slotStage(slot));
        call.bindingPairs(section)[2 * k + 1] = uint8_t(slotIndex(slot));
    };
    for (uint32_t k = 0; k < a; ++k) {
        call.textures()[k] = pass.textures()[k];
        pair(0, k, pass.slots(Pass::kTextures)[k]);
    }
    for (uint32_t k = 0; k < b; ++k) {
        call.textureRefs()[k] = database.findTextureBinding(pass.names(Pass::kTextureNames)[k]);
        pair(1, k, pass.slots(Pass::kTextureNames)[k]);
    }
    uint32_t slice = 0;
    for (uint32_t k = 0; k < c; ++k, ++slice) {
        call.constantBuffers()[slice] = makeBufferSlice(pass.buffers()[k]);
        pair(2, slice, pass.slots(Pass::kBuffers)[k]);
    }
    if (boneSlot >= 0) {
        call.constantBuffers()[slice] = makeBufferSlice(meshBuffer);
        pair(2, slice++, uint16_t(boneSlot));
    }
    for (uint32_t k = 0; k < d; ++k, ++slice) {
        // Left empty here; finish replaces it with the row's slice for the frame.
        call.constantBuffers()[slice] = BufferSlice{};
        pair(2, slice, pass.slots(Pass::kInstanceBuffers)[k]);
    }
    for (size_t k = 0; k < references.size(); ++k) {
        call.constantBufferRefs()[k] = references[k];
        pair(3, uint32_t(k), referenceSlots[k]);
    }
    for (uint32_t k = 0; k < f; ++k) {
        call.samplers()[k] = database.findRWBinding(pass.names(Pass::kRWBuffers)[k]);
        pair(4, k, pass.slots(Pass::kRWBuffers)[k]);
    }
    call.indexBuffer = submesh.indexBuffer;
    call.vertexBuffer = submesh.vertexBuffer;
    call.program = pass.program;
    call.blendStateId = pass.blendId;
    call.depthStateId = pass.depthId;
    call.stencilStateId = pass.stencilId;
    call.rasterizerStateId = pass.rasterizerId;
    // Built last, so that pipelineHash is taken from the finished call. Only the low four bits of
    // the priority go in: 17 counts as 1.
    t.key = makeTemplateKey(pass.priority & 15, call.pipelineHash());
}

// ---- instanced draw calls ----

void InstancedDrawCall::addRowDataDirect(uint32_t row, const uint8_t* data, uint32_t size) {
    // Stores the pointer, not the bytes, so the data must stay alive and unchanged until finish
    // copies it. The limit is not tested here, which is why open uses this for the common data.
    rowData[row].push_back(data);
    rowSizes[row].push_back(uint16_t(size));
    rowBytes[row] += size;
}

// Sets full as soon as another piece of this size would not fit, so the caller can open a new call
// before adding. With a limit of 65536, 256-byte pieces and no common data, full is set by piece
// 256; with 16 bytes of common data it is set by piece 255.
void InstancedDrawCall::addRowData(uint32_t row, const uint8_t* data, uint32_t size) {
    addRowDataDirect(row, data, size);
    if (rowBytes[row] + size > rowLimit) full = 1;
}

void InstancedDrawCall::addInstance(const DrawObject& object, uint32_t instance, float fade) {
    const float* bounds = object.getInstanceBounds(instance);
    // The first instance overwrites the box instead of growing it, because open does not
    // initialise the pool's slot. Bounds are six floats, the minimum corner and then the maximum.
    if (++drawCall->instanceCount == 1) {
        std::memcpy(box->min, bounds, 12);
        std::memcpy(box->max, bounds + 3, 12);
    } else {
        for (int i = 0; i < 3; ++i) {
            box->min[i] = std::min(box->min[i], bounds[i]);
            box->max[i] = std::max(box->max[i], bounds[3 + i]);
        }
    }
    const DrawResource* resource = object.type.resource;
    // 255 stands for no fading; a fade of 0 leaves the piece unscaled rather than making it
    // invisible.
    const uint8_t fadeBuffer = fade > 0.0f && resource ? resource->getSelectorBuffer(1) : 255;
    for (uint32_t r = 0; r < rowCount; ++r) {
        // Blocks count from 1, and 0 means the object has no data for this buffer. Such a row gets
        // an empty piece.
        const uint32_t block = bufferBlockOf(rowBuffer[r]);
        const uint32_t size = block ? object.getBlockStride(block - 1) : 0;
        const uint8_t* piece =
            block ? object.getConstantData() + object.getBlockStart(block - 1) + size_t(instance) * size : nullptr;
        if (rowBuffer[r] == fadeBuffer && size && builder) {
            // The piece points into the object's own constant data. Scaling it in place would
            // change what others read and multiply the fade in again on each use.
            uint8_t* copy = builder->scratch(size);
            std::memcpy(copy, piece, size);
            // The alpha is the fourth float of the selected colour, 12 bytes in. An alpha of 0.8
            // with a fade of 0.5 becomes 0.4; an offset whose four bytes would pass the end of the
            // piece changes nothing.
            const uint32_t at = uint32_t(resource->getSelectorOffset(1)) + 12;
            if (at + 4 <= size) {
                float alpha;
                std::memcpy(&alpha, copy + at, 4);
                alpha *= fade;
                std::memcpy(copy + at, &alpha, 4);
            }
            piece = copy;
        }
        addRowData(r, piece, size);
    }
}

namespace {

// One message per frame for the rows the constant pool refuses.
void reportRefusedRow(uint32_t bytes) {
    // Starts at a value no early frame has, so that frame 0 can report too. The exchange lets just
    // one of several threads refused in the same frame print.
    static std::atomic<uint64_t> reportedFrame{~uint64_t(0)};
    const uint64_t frame = getGraphicsFrameCounter();
    if (reportedFrame.exchange(frame, std::memory_order_relaxed) == frame) return;
    logMessage(
        "Instanced draw call: no constant memory for a row of %u bytes; the draw call is skipped this "
        "frame\n",
        bytes);
}

} // namespace

void InstancedDrawCall::finish(DrawDatabase::CBufferPool& pool) {
    // Without an instance the box was never written, so nothing may be computed from it.
    if (!drawCall || drawCall->instanceCount == 0) return;
    // The sphere is centred on the box and its radius is half the diagonal. A box from (0,0,0) to
    // (2,4,4) gives the centre (1,2,2) and the radius 0.5 * sqrt(36) = 3.
    float radius2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        sphere->center[i] = 0.5f * (box->min[i] + box->max[i]);
        const float extent = box->max[i] - box->min[i];
        radius2 += extent * extent;
    }
    sphere->radius = 0.5f * std::sqrt(radius2);
    BufferSlice slices[DrawCallTemplate::kMaxRows];
    for (uint32_t r = 0; r < rowCount; ++r) {
        slices[r] = pool.allocate(rowBytes[r]);
        uint8_t* bytes = static_cast<uint8_t*>(slices[r].data);
        // A slice without a CPU copy is written straight into its buffer, at its own range.
        const bool mapped = !bytes && slices[r].buffer && rowBytes[r];
        if (mapped) bytes = slices[r].buffer->map(slices[r].offset, rowBytes[r]);
        if (!slices[r].buffer || (rowBytes[r] && !bytes)) {
            // A zero count makes executeQuery pass over the call, and returning here leaves its
            // instance bindings empty.
            drawCall->instanceCount = 0;
            reportRefusedRow(rowBytes[r]);
            return;
        }
        for (size_t p = 0; p < rowData[r].size(); ++p) {
            // A null or empty piece copies nothing, but the position still advances by its size,
            // so later pieces keep their offsets.
            if (rowData[r][p] && rowSizes[r][p]) std::memcpy(bytes, rowData[r][p], rowSizes[r][p]);
            bytes += rowSizes[r][p];
        }
        if (mapped) slices[r].buffer->unmap();
    }
    const uint32_t buffers = drawCall->constantBufferCount();
    // Names that share a row receive the same slice. kNoRow is 255 and so never below rowCount,
    // which leaves those bindings empty.
    for (uint32_t k = 0; firstInstanceBinding + k < buffers && k < DrawCallTemplate::kMaxInstanceBuffers; ++k)
        if (bindingRow[k] < rowCount) drawCall->constantBuffers()[firstInstanceBinding + k] = slices[bindingRow[k]];
}

// A null drawCall makes finish return at once, so a cleared record does nothing until open fills
// it.
void InstancedDrawCall::clear() {
    drawCall = nullptr;
    sphere = nullptr;
    box = nullptr;
    keySlot = nullptr;
    builder = nullptr;
    for (uint32_t r = 0; r < DrawCallTemplate::kMaxRows; ++r) {
        rowBytes[r] = 0;
        rowData[r].clear();
        rowSizes[r].clear();
        rowBuffer[r] = 0;
    }
    std::memset(bindingRow, 0, sizeof(bindingRow));
    firstInstanceBinding = 0;
    rowCount = 0;
    full = 0;
    rowLimit = kRowLimit;
}

// ---- batch builder ----

BatchBuilder::BatchBuilder(DrawDatabase::DrawCallPool* pool, uint8_t mode) : m_mode(mode), m_pool(pool) {}

// Forgets the view, so setView must follow. That order also matters because setView reads the mode
// to choose the column count.
void BatchBuilder::setPool(DrawDatabase::DrawCallPool* pool, uint8_t mode) {
    m_pool = pool;
    m_mode = mode;
    m_view = nullptr;
    m_columns = 1;
    m_setValid = false;
}

// A non-zero mode gives one column per pass row of the view, so its rows must be added first;
// otherwise there is a single column.
void BatchBuilder::setView(DrawDatabase::View* view) {
    m_view = view;
    m_columns = m_mode && view ? std::max<uint32_t>(1, uint32_t(view->passRows.size())) : 1;
    m_setValid = false;
}

// A failed lookup is cached as well, so a type without templates is searched for once. The cached
// pointer holds only while the view keeps the type's set.
const TemplateSet* BatchBuilder::templatesOf(uint64_t typeHash) {
    if (!m_view) return nullptr;
    if (!m_setValid || m_setType != typeHash) {
        m_set = m_view->findTemplates(typeHash);
        m_setType = typeHash;
        m_setValid = true;
    }
    return m_set;
}

// Returns all records and scratch bytes for reuse. Pointers obtained earlier from getRow or
// scratch must not be used afterwards, as open and scratch hand the same memory out again.
void BatchBuilder::reset() {
    m_openRows = 0;
    for (std::vector<InstancedDrawCall*>& row : m_rows) row.clear();
    m_used = 0;
    m_setValid = false;
    if (m_chunks.size() > 1) m_chunks.resize(1);
    // The one chunk kept holds at least this many bytes, because scratch never makes the first
    // chunk smaller.
    m_chunkSize = kFirstScratchChunk;
    m_bytesLeft = m_chunks.empty() ? 0 : kFirstScratchChunk;
}

uint8_t* BatchBuilder::scratch(uint32_t size) {
    if (m_bytesLeft < size) {
        // A new chunk leaves the rest of the previous one unused, but earlier chunks stay
        // allocated because rowData points into them until finish. A request larger than the
        // minimum gets a chunk of its own size.
        m_chunkSize = m_chunks.empty() ? std::max(size, kFirstScratchChunk) : std::max(size, kMinScratchChunk);
        m_chunks.emplace_back(new uint8_t[m_chunkSize]);
        m_bytesLeft = m_chunkSize;
    }
    uint8_t* out = m_chunks.back().get() + (m_chunkSize - m_bytesLeft);
    m_bytesLeft -= size;
    return out;
}

// Takes a free record and a pool slot for the column, then copies the template into them. The
// column is passed as the slot's row byte, which ties it to the pass row executeQuery will choose.
InstancedDrawCall* BatchBuilder::open(const DrawCallTemplate& t, uint32_t column) {
    if (m_used == m_store.size()) m_store.emplace_back();
    InstancedDrawCall& idc = m_store[m_used++];
    idc.clear();
    const DrawCallSlot slot = m_pool->allocate(uint8_t(column));
    idc.drawCall = slot.drawCall;
    idc.sphere = slot.sphere;
    idc.box = slot.box;
    idc.keySlot = slot.key;
    idc.builder = this;
    idc.rowLimit = m_rowLimit;
    idc.drawCall->copyFrom(t.drawCall);
    *idc.keySlot = t.key;
    idc.rowCount = t.rowCount;
    std::memcpy(idc.rowBuffer, t.rowBuffer, sizeof(idc.rowBuffer));
    std::memcpy(idc.bindingRow, t.bindingRow, sizeof(idc.bindingRow));
    idc.firstInstanceBinding = t.firstInstanceBinding;
    // Common data goes in first, so every row begins with it and the instances' pieces follow.
    for (uint32_t r = 0; r < t.rowCount; ++r) idc.addRowDataDirect(r, t.rowCommonData[r], t.rowCommonSize[r]);
    return &idc;
}

void BatchBuilder::openRow(uint32_t row, uint64_t typeHash) {
    if (!m_view || row >= DrawResource::kMaxLods) return;
    // The bit is set even when the type has no templates, so it tells that the row was opened, not
    // that it holds calls.
    m_openRows |= 1u << row;
    const TemplateSet* set = templatesOf(typeHash);
    if (!set) return;
    for (const DrawCallTemplate& t : set->rows[row])
        for (uint32_t column = 0; column < m_columns; ++column) m_rows[row].push_back(open(t, column));
}

InstancedDrawCall* BatchBuilder::openOne(const DrawCallTemplate& t, uint32_t row, uint32_t column,
                                         uint32_t templateIndex) {
    if (row >= DrawResource::kMaxLods || column >= m_columns) return nullptr;
    InstancedDrawCall* idc = open(t, column);
    const size_t at = size_t(templateIndex) * m_columns + column;
    // Growing the row can leave null entries for places not opened yet, so readers of getRow must
    // expect them.
    if (m_rows[row].size() <= at) m_rows[row].resize(at + 1, nullptr);
    m_rows[row][at] = idc;
    return idc;
}

// Goes over all records in use, not over the rows, so calls that openOne replaced, usually full
// ones, are finished too. It must run before reset.
void BatchBuilder::finish(DrawDatabase::CBufferPool& pool) {
    for (size_t i = 0; i < m_used; ++i) m_store[i].finish(pool);
}

} // namespace Kesto::BrimCpu
