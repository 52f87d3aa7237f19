// Draw resources and draw objects over hand-written ".drc" documents, meshes and materials.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/NameRegistry.h"
#include "tests/engine/renderer/DrawFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// {"key": {"key": ... {} ... }}, depth objects in all.
std::string deepObjects(const std::string& key, int depth) {
    // Depth 1 gives "{}" and depth 3 gives two keyed objects around an empty one: depth - 1
    // openings, the inner "{}", then depth - 1 closing braces. The depth must be at least 1, or
    // the count of closing braces would wrap to a huge size.
    std::string text;
    for (int i = 1; i < depth; ++i) text += "{\"" + key + "\": ";
    return text + "{}" + std::string(size_t(depth - 1), '}');
}

} // namespace

// Every document here ends in state 2 and not loaded, whether its text cannot be parsed, has the
// wrong shape, or is well formed but yields nothing to draw. An empty list and entries without
// materials have no expected message, while the other cases must log their reason.
TEST_F(DrawResourceTest, DocumentsWithoutLods) {
    struct Case {
        const char* name;
        std::string text;
        // Null means that the case makes no claim about the log; otherwise this is the start of
        // the text expected after the resource's path.
        const char* message;
    };
    const std::string noMaterial = entry("mesh/a", "[]");
    const Case cases[] = {
        {"empty list", "{\"LODs\": []}", nullptr},
        {"entries without materials", lods({noMaterial + ", " + noMaterial}), nullptr},
        {"not JSON", "{\"LODs\": [", "not JSON (Invalid value. at byte 10)"},
        {"arrays nested a million deep", std::string(1000000, '[') + std::string(1000000, ']'),
         "not JSON (arrays and objects nested more than 128 deep at byte 128)"},
        {"LODs nested in objects", deepObjects("LODs", 200), "not JSON (arrays and objects nested more than 128 deep"},
        {"not an object", "[1, 2]", "the document is not a JSON object"},
        {"no LODs", "{\"LODScale\": 2}", "no \"LODs\" list"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own gives each case a fresh file and resource, and since the expected
        // message contains the path, it can only match this case's load.
        const std::string path = "drc/none" + std::to_string(i++) + ".drc";
        // Made anew in each round and before the load, so that the count of exactly one covers
        // this document alone.
        LogCapture log;
        DrawResource* r = loadDrc(path, c.text);
        EXPECT_EQ(r->getState(), 2);
        EXPECT_FALSE(r->isLoaded());
        if (c.message) {
            EXPECT_EQ(log.count("DrawResource " + path + ": " + c.message), 1u) << log.text();
        }
        drop(r);
    }
    // One case does name "mesh/a" in its entries, so this also shows that entries without
    // materials leave no mesh behind.
    EXPECT_EQ(meshes.getResourceCount(), 0u);
}

TEST_F(DrawResourceTest, LodsEntriesAndScale) {
    const std::string e = entry("mesh/a", "[\"mat/instance\"]");
    // Eight LODs: the eighth joins the seventh.
    DrawResource* r = loadDrc("drc/eight.drc", lods({e, e, e, e, e, e, e, e}, "\"LODScale\": 2, "));
    EXPECT_EQ(r->getState(), 0);
    EXPECT_EQ(r->getLodCount(), 7u);
    // Index 6 is the last LOD kept: one entry of its own and one from the eighth make 2.
    EXPECT_EQ(r->getEntryCount(6), 2u);
    EXPECT_EQ(r->getLodScale(), 2.0f);
    drop(r);
    // Without "LODScale": 1.0.
    r = loadDrc("drc/noscale.drc", lods({e}));
    EXPECT_EQ(r->getLodScale(), 1.0f);
    drop(r);
    // A byte-order mark is skipped.
    r = loadDrc("drc/bom.drc", "\xEF\xBB\xBF" + lods({e}));
    EXPECT_EQ(r->getState(), 0);
    EXPECT_EQ(r->getLodCount(), 1u);
    drop(r);
}

TEST_F(DrawResourceTest, MaterialKeysSkipNulls) {
    // A material without buffers or passes is enough here, as only its key and its load state are
    // looked at.
    addMaterial("mat/b", materialOf({}));
    DrawResource* r = loadDrc("drc/keys.drc", lods({entry("mesh/a", "[\"mat/instance\", null, \"mat/b\"]")}));
    ASSERT_EQ(r->getState(), 0);
    // A material's key is its position in the document's list, not its position in the set. The
    // null at position 1 takes up a key but no place, so the two materials get keys 0 and 2;
    // closing the gap would shift the second to key 1.
    const MaterialSet& set = r->getMaterials(0);
    EXPECT_EQ(set.getCount(), 2u);
    EXPECT_EQ(set.keyAt(0), 0u);
    EXPECT_EQ(set.keyAt(1), 2u);
    EXPECT_TRUE(set.isLoaded());
    drop(r);
    // Dropping the draw resource must also give back the materials and meshes it took, or their
    // managers would still count them.
    EXPECT_EQ(materials.getResourceCount(), 0u);
    EXPECT_EQ(meshes.getResourceCount(), 0u);
}

TEST_F(DrawResourceTest, BadEntriesAreSkipped) {
    const std::string good = entry("mesh/a", "[\"mat/instance\"]");
    LogCapture log;
    // One LOD with four entries: a good one, one whose mesh is a number, one whose mesh path
    // climbs out with "..", and one whose material path is absolute. Each bad entry costs only
    // itself, so the load still succeeds with an entry count of 1, and each has a message of its
    // own.
    DrawResource* r = loadDrc("drc/bad.drc", lods({good + ", {\"mesh\": 3, \"material\": [\"mat/instance\"]}, " +
                                                   entry("../mesh/a", "[\"mat/instance\"]") + ", " +
                                                   entry("mesh/a", "[\"/etc/mat\"]")}));
    EXPECT_EQ(r->getState(), 0);
    EXPECT_EQ(r->getEntryCount(0), 1u);
    EXPECT_EQ(log.count("an entry without a string \"mesh\" is skipped"), 1u) << log.text();
    EXPECT_EQ(log.count("leaves the resource root; the entry is skipped"), 1u) << log.text();
    EXPECT_EQ(log.count("material 0 is not a path below the resource root"), 1u) << log.text();
    drop(r);
}

TEST_F(DrawResourceTest, InstanceBlockAndBounds) {
    // Two materials with CB_INSTANCE: the first one's members and size.
    addMaterial("mat/other", materialOf({{"CB_INSTANCE", {member("WorldMatrix", 16, 64, 0), member("Extra", 80, 4, 12)}}}));
    files.add("mesh/b", meshFile({SubMesh{}}, 0, 5, {-4.f, 0.f, 0.f, 0.f, 5.f, 1.f}).b);
    files.add("mesh/far", meshFile({SubMesh{}}, 0, 5, {-100.f, 0.f, 0.f, 0.f, 0.f, 0.f}).b);
    DrawResource* r = loadDrc("drc/blocks.drc",
                              lods({entry("mesh/a", "[\"mat/instance\"]") + ", " + entry("mesh/b", "[\"mat/other\"]"),
                                    entry("mesh/far", "[\"mat/instance\"]")},
                                   "\"LODScale\": 3, "));
    ASSERT_EQ(r->getState(), 0);
    // 64 bytes of matrix and 16 of colour make the first material's 80. Had the second material's
    // layout been used, its "Extra" member at 80 would have made the block 84 bytes and the matrix
    // would start at 16.
    EXPECT_EQ(r->getInstanceBlockSize(), 80u);
    const ParameterRecord* world = r->findParameterRecord(H("WorldMatrix"));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->offset, 0u);
    EXPECT_FALSE(world->inSharedBlock());
    // Bounds: LOD 0's union; the factor half the diagonal times the scale.
    const float expected[6] = {-4.f, -2.f, -3.f, 1.f, 5.f, 3.f};
    // Order is minimum x, y, z, then maximum x, y, z. "mesh/b" supplies the minimum x of -4 and
    // the maximum y of 5, "mesh/a" the other four. The -100 of "mesh/far" must not show, as that
    // mesh is in LOD 1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r->getBounds()[i], expected[i]) << i;
    // The united box measures 5 by 7 by 6, so the diagonal is the root of 110, about 10.49; half
    // of it times the scale of 3 gives about 15.73.
    EXPECT_FLOAT_EQ(r->getLodDistanceFactor(), std::sqrt(25.f + 49.f + 36.f) * 0.5f * 3.f);
    drop(r);
}

// The material declares room for 4096 bytes of bone matrices, but the mesh has only 40 bones. At
// 64 bytes per bone 2560 bytes are needed, so the member shrinks by 1536 bytes and whatever
// follows it in the shared block moves down by the same amount.
TEST_F(DrawResourceTest, BonesShrinkTheSharedBlock) {
    addMaterial("mat/skinned",
                materialOf({{"CB_INSTANCE", kInstanceMembers},
                            {"CB_SKINNING", {member("BoneMatrices", 0, 4096, 0), member("Tint", 4096, 16, 0)}, {member("BoneCount", 0, 4, 12)}}}));
    files.add("mesh/bones40", meshFile({SubMesh{}}, 40).b);
    const std::string text = lods({entry("mesh/bones40", "[\"mat/skinned\"]")});
    DrawResource* r = loadDrc("drc/bones.drc", text);
    ASSERT_EQ(r->getState(), 0);
    const ParameterRecord* bones = r->findParameterRecord(H("BoneMatrices"));
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->size(), 2560u);
    EXPECT_TRUE(bones->inSharedBlock());
    EXPECT_EQ(r->getBoneCount(), 40u);
    // The declared block is 4096 + 16 = 4112 bytes; less the 1536 saved, 2576 remain.
    EXPECT_EQ(r->getSharedBlockSize(), 4112u - 1536u);
    // "Tint" sat right behind the matrices at 4096 and has to follow them to 2560, or a gap would
    // remain that the smaller block has no room for.
    EXPECT_EQ(r->findParameterRecord(H("Tint"))->offset, 4096u - 1536u);
    // The lookup gives -1 for a buffer that is not listed, so the index is checked before it is
    // used to fetch data.
    const int32_t skinning = r->findConstantBuffer(H("CB_SKINNING"));
    ASSERT_GE(skinning, 0);
    uint32_t first = 0;
    // "BoneCount" is the common member at offset 0, so the first four bytes hold the bone count
    // taken from the mesh.
    std::memcpy(&first, r->getCommonData(skinning), 4);
    EXPECT_EQ(first, 40u);

    // A load after an unload lays the blocks out again from empty.
    r->unload();
    r->load();
    EXPECT_EQ(r->getSharedBlockSize(), 4112u - 1536u);
    EXPECT_EQ(r->getInstanceBlockSize(), 80u);
    EXPECT_EQ(r->findParameterRecord(H("BoneMatrices"))->size(), 2560u);
    drop(r);
}

// The list of constant buffers ends at three, here "CB_INSTANCE", "CB_A" and "CB_B". "CB_C" cannot
// be found as a buffer, yet its member still gets a parameter record and room in the shared block:
// 3 members of 16 bytes make 48.
TEST_F(DrawResourceTest, AFourthBufferIsNotListedButItsMembersAre) {
    addMaterial("mat/four", materialOf({{"CB_INSTANCE", kInstanceMembers},
                                        {"CB_A", {member("A", 0, 16, 0)}},
                                        {"CB_B", {member("B", 0, 16, 0)}},
                                        {"CB_C", {member("C", 0, 16, 0)}}}));
    DrawResource* r = loadDrc("drc/four.drc", lods({entry("mesh/a", "[\"mat/four\"]")}));
    ASSERT_EQ(r->getState(), 0);
    EXPECT_EQ(r->getConstantBufferCount(), 3u);
    EXPECT_EQ(r->findConstantBuffer(H("CB_C")), -1);
    ASSERT_NE(r->findParameterRecord(H("C")), nullptr);
    EXPECT_TRUE(r->findParameterRecord(H("C"))->inSharedBlock());
    EXPECT_EQ(r->getSharedBlockSize(), 48u);
    drop(r);
}

// ---- draw objects ----

TEST_F(DrawResourceTest, VariantsNamesAndTypeHash) {
    DrawResource* r = loadDrc("drc/object.drc", lods({entry("mesh/a", "[\"mat/instance\"]")}));
    DrawObject a(r), b(r);
    EXPECT_EQ(a.type.passMask, 1u); // variant 0 offers "FORWARD", the first pass registered
    // The two objects enable the same variants in opposite order. Names, mask and type hash must
    // come out alike, so that objects of one resource with equal variants count as one type
    // however they were set up.
    a.enableMaterialVariant(H("Main"));
    a.enableMaterialVariant(H("Menu"));
    b.enableMaterialVariant(H("Menu"));
    b.enableMaterialVariant(H("Main"));
    uint32_t namesA[4], namesB[4];
    ASSERT_EQ(a.getEnabledVariantNames(namesA, 4, 0), 2u);
    ASSERT_EQ(b.getEnabledVariantNames(namesB, 4, 0), 2u);
    EXPECT_EQ(namesA[0], namesB[0]);
    EXPECT_EQ(namesA[1], namesB[1]);
    EXPECT_EQ(a.getTypeHash(), b.getTypeHash());
    // FNV-1a 64 over the resource's name hash and the variant mask.
    uint8_t bytes[12];
    const uint32_t id = r->getId();
    std::memcpy(bytes, &id, 4);
    std::memcpy(bytes + 4, &a.type.variantMask, 8);
    uint64_t hash = 0xcbf29ce484222325ull;
    // FNV-1a mixes in the byte first and multiplies afterwards; the other order is plain FNV-1 and
    // gives a different value.
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    EXPECT_EQ(a.getTypeHash(), hash);

    // A repeated or a 17th variant changes nothing.
    const DrawObject::ObjectType before = a.type;
    a.enableMaterialVariant(H("Main"));
    EXPECT_EQ(a.type.variantMask, before.variantMask);
    EXPECT_EQ(a.type.variantCount, 2u);
    // Two variants are enabled already, so 14 new names fill the object to its limit of 16, and
    // the next name is the 17th.
    for (uint32_t i = 0; i < 14; ++i) a.enableMaterialVariant(7000 + i);
    const uint64_t full = a.type.variantMask;
    a.enableMaterialVariant(9999);
    EXPECT_EQ(a.type.variantCount, 16u);
    EXPECT_EQ(a.type.variantMask, full);
    drop(r);
}

TEST_F(DrawResourceTest, AVariantTheFullRegistryCannotIndexIsNotEnabled) {
    DrawResource* r = loadDrc("drc/full.drc", lods({entry("mesh/a", "[\"mat/instance\"]")}));
    // Takes all 64 variant indices, one for each bit of the 64-bit variant mask, before the object
    // asks for another.
    for (uint32_t i = 0; i < 64; ++i) NameRegistry::getInstance()->getVariantIndex(100 + i);
    DrawObject object(r);
    LogCapture log;
    object.enableMaterialVariant(H("Late"));
    // Neither the mask nor the count may change: a count raised without a bit would claim a
    // variant that the mask does not hold.
    EXPECT_EQ(object.type.variantMask, 0u);
    EXPECT_EQ(object.type.variantCount, 0u);
    EXPECT_EQ(log.count("has no registry index; not enabled"), 1u) << log.text();
    drop(r);
}

// Follows one object through its instance data: no data before a count is set, then the layout,
// handles, refused and accepted writes, bounds, and what a new count resets. The steps build on
// each other, as instance 1's matrix and moved box are what the later checks look for.
TEST_F(DrawResourceTest, InstancesParametersAndBounds) {
    addMaterial("mat/three", materialOf({{"CB_INSTANCE", kInstanceMembers},
                                         {"CB_SKINNING", {member("Tint", 0, 16, 0)}},
                                         {"CB_A", {member("A", 0, 16, 0)}}}));
    DrawResource* r = loadDrc("drc/inst.drc", lods({entry("mesh/a", "[\"mat/three\"]")}));
    ASSERT_EQ(r->getConstantBufferCount(), 3u);
    DrawObject object(r);
    const ParameterHandle world = object.findParameter(H("WorldMatrix"));
    const float one = 1.0f;
    EXPECT_FALSE(object.setParameter(world, 0, &one, 4)); // no data yet

    object.setInstanceCount(2);
    // Header of 3 entries in 16 bytes: block 0, block 1, then the end of the data.
    uint32_t header[3];
    std::memcpy(header, object.getConstantData(), 12);
    EXPECT_EQ(object.getHeaderSize(), 16u);
    EXPECT_EQ(header[0], 16u);
    // Each block holds all instances in a row: two of 80 bytes put block 1 at 176, and two of 32
    // bytes ("Tint" and "A") end the data at 240.
    EXPECT_EQ(header[1], 16u + 2 * 80);
    EXPECT_EQ(header[2], object.getDataSize());
    EXPECT_EQ(object.getDataSize(), 16u + 2 * (80 + 32));

    // Handles: kind, position and offset; names outside the table give 0.
    const std::vector<ParameterRecord>& table = r->getParameters();
    EXPECT_EQ(object.findParameter(table.front().name - 1), 0u);
    EXPECT_EQ(object.findParameter(table.back().name + 1), 0u);
    const ParameterHandle colour = object.findParameter(H("ColorAlpha"));
    // The low byte is 1 for a member of the instance block and 2 for one of the shared block, so a
    // member at offset 0 still has a handle other than 0.
    EXPECT_EQ(colour & 0xFF, 1u);
    EXPECT_EQ(colour >> 16, 64u);
    EXPECT_EQ(object.findParameter(H("A")) & 0xFF, 2u);

    // Out of range: nothing written.
    const std::vector<uint8_t> before(object.getConstantData(), object.getConstantData() + object.getDataSize());
    const float colourValue[5] = {1, 2, 3, 4, 5};
    // With two instances, index 2 is one past the end; the next call writes 20 bytes into a member
    // of 16, which would run past the 80-byte instance.
    EXPECT_FALSE(object.setParameter(colour, 2, colourValue, 16));
    EXPECT_FALSE(object.setParameter(colour, 0, colourValue, 20));
    EXPECT_EQ(std::memcmp(before.data(), object.getConstantData(), before.size()), 0);
    EXPECT_TRUE(object.setParameter(colour, 1, colourValue, 16));

    // A translation by (5, 0, 0), stored transposed, moves the box by 5.
    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    ASSERT_TRUE(object.setParameter(world, 1, translation, 64));
    object.updateInstanceBounds(1, 1);
    // Only x moves. The values are small whole numbers, so the sums are exact and can be compared
    // without a tolerance.
    EXPECT_EQ(object.getInstanceBounds(1)[0], r->getBounds()[0] + 5.0f);
    EXPECT_EQ(object.getInstanceBounds(1)[3], r->getBounds()[3] + 5.0f);
    EXPECT_EQ(object.getInstanceBounds(1)[1], r->getBounds()[1]);

    // The same count keeps data and bounds; a new one puts every box back to the local box.
    object.setInstanceCount(2);
    EXPECT_EQ(object.getInstanceBounds(1)[0], r->getBounds()[0] + 5.0f);
    object.setInstanceCount(3);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(object.getInstanceBounds(i), r->getBounds(), 24), 0) << i;
    // The new data starts at 0: parameters nobody writes read as 0.
    const std::vector<uint8_t> zeros(object.getDataSize() - object.getHeaderSize(), 0);
    // Instance 1's matrix and colour were written before the count changed, so this also shows
    // that no old values are carried over.
    EXPECT_EQ(std::memcmp(object.getConstantData() + object.getHeaderSize(), zeros.data(), zeros.size()), 0);
    drop(r);
}

// Without a "WorldMatrix" member there is nothing to move the box with, so an update must leave
// the resource's local box in place rather than read some other member as a matrix.
TEST_F(DrawResourceTest, BoundsStayWithoutAWorldMatrix) {
    addMaterial("mat/noworld", materialOf({{"CB_INSTANCE", {member("ColorAlpha", 0, 16, 0)}}}));
    DrawResource* r = loadDrc("drc/noworld.drc", lods({entry("mesh/a", "[\"mat/noworld\"]")}));
    DrawObject object(r);
    object.setInstanceCount(1);
    object.updateInstanceBounds(0, 4);
    EXPECT_EQ(std::memcmp(object.getInstanceBounds(0), r->getBounds(), 24), 0);
    drop(r);
}
