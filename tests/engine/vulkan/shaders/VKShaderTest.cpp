// Vulkan shaders, programs and draws on lavapipe with validation on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/vulkan/VKDescriptors.h"
#include "engine/vulkan/VKShader.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"

using namespace Kesto;
using namespace KestoTest;

namespace {

// Relative to the source root, so a test calls useSourceRoot before it reads a fixture.
const char* kFixtures = "tests/engine/vulkan/shaders/fixtures/";

std::vector<uint8_t> fixtureBytes(const char* name) {
    std::vector<uint8_t> bytes;
    readResourceBytes((std::string(kFixtures) + name).c_str(), bytes);
    return bytes;
}

// Programs made through program() are owned by the fixture, which destroys them before the base
// class's TearDown runs; a test must not destroy them itself. Frames are cleared to blue, so blue
// in a picture means that nothing was drawn there.
class ShaderTest : public VulkanTest {
protected:
    void SetUp() override {
        startContext(nullptr, 2, 64, 64);
        vk->setFrameClear(true);
        vk->setClearColour(0, 0, 1, 1);
    }
    void TearDown() override {
        for (ShaderProgram* p : m_programs) destroyShaderProgram(p);
        m_programs.clear();
        VulkanTest::TearDown();
    }
    VKShaderProgram* program(const ShaderProgramDescription& d) {
        auto* p = static_cast<VKShaderProgram*>(createShaderProgram(d));
        m_programs.push_back(p);
        return p;
    }
    GraphicContext* beginFrame() {
        vk->beginFrame();
        return vk->getCurrentContext();
    }
    std::vector<ShaderProgram*> m_programs;
};

} // namespace

TEST_F(ShaderTest, ReflectsInputsLooseUniformsAndActiveBindings) {
    useSourceRoot();
    VKShader shader(ShaderStage::kVertex, ShaderDescription("fixture.shl"));
    const std::vector<uint8_t> bytes = fixtureBytes("Loose_vs.spv");
    ASSERT_TRUE(shader.loadFromBytes(bytes.data(), bytes.size(), "Loose_vs.spv"));
    EXPECT_TRUE(shader.isCreated());

    // Every input, read or not; integer inputs fall back to a UINT format.
    ASSERT_EQ(shader.getVertexInputs().size(), 3u);
    for (const ShaderVertexInput& in : shader.getVertexInputs()) {
        if (in.nameHash == djb2Hash("aPosition")) EXPECT_EQ(in.fallbackFormat, uint32_t(VK_FORMAT_R8G8B8A8_SNORM));
        else EXPECT_EQ(in.fallbackFormat, uint32_t(VK_FORMAT_R8G8B8A8_UINT)) << lookupHashedName(in.nameHash);
    }
    // Only the used block: the unused one gets no binding.
    ASSERT_EQ(shader.getBindings().size(), 1u);
    EXPECT_EQ(shader.getBindings()[0].descriptorType, uint32_t(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER));
    EXPECT_EQ(shader.getBindings()[0].nameHash, kLooseUniformsHash);
    EXPECT_EQ(shader.getLooseUniformBinding(), 0u);
    // The block ends with its last member: uTint starts at 96 and has two elements of 16 bytes, 96
    // + 2 * 16 = 128.
    EXPECT_EQ(shader.getLooseUniformSize(), 128u);
    struct Expected {
        const char* name;
        uint32_t kind, count, offset;
    } expected[] = {{"uScale", 0, 1, 0}, {"uOffset", 2, 1, 16}, {"uModelViewProjection", 32, 1, 32}, {"uTint", 7, 2, 96}};
    // The members in the order the reflection reports their ranges.
    ASSERT_EQ(shader.getLooseUniforms().size(), 4u);
    for (const Expected& e : expected) {
        const ShaderUniformMember* found = nullptr;
        for (const ShaderUniformMember& m : shader.getLooseUniforms())
            if (std::strcmp(m.name, e.name) == 0) found = &m;
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->kind, e.kind) << e.name;
        EXPECT_EQ(found->arrayCount, e.count) << e.name;
        EXPECT_EQ(found->offset, e.offset) << e.name;
    }
    EXPECT_NE(shader.getDescriptorSetLayout(), VkDescriptorSetLayout(VK_NULL_HANDLE));

    // Loading again rebuilds the module and starts the reflection from scratch.
    ASSERT_TRUE(shader.loadFromBytes(bytes.data(), bytes.size(), "Loose_vs.spv"));
    // Same counts as after the first load; lists that were added to would hold 2, 6 and 8 entries.
    EXPECT_EQ(shader.getBindings().size(), 1u);
    EXPECT_EQ(shader.getVertexInputs().size(), 3u);
    EXPECT_EQ(shader.getLooseUniforms().size(), 4u);
}

TEST_F(ShaderTest, FragmentOutputsAndUnusedSamplers) {
    VKShader shader(ShaderStage::kFragment, ShaderDescription("fixture.shl"));
    useSourceRoot();
    const std::vector<uint8_t> bytes = fixtureBytes("TwoOutputs_fs.spv");
    ASSERT_TRUE(shader.loadFromBytes(bytes.data(), bytes.size(), "TwoOutputs_fs.spv"));
    EXPECT_EQ(shader.getOutputCount(), 2u);
    uint32_t samplers = 0;
    // The type is filtered because other bindings may be listed as well. A sampler that the module
    // declares but does not use gets no binding, so uTexture0 is the one left.
    for (const ShaderBinding& b : shader.getBindings())
        if (b.descriptorType == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER) {
            ++samplers;
            EXPECT_EQ(b.nameHash, djb2Hash("uTexture0"));
        }
    EXPECT_EQ(samplers, 1u);
}

TEST_F(ShaderTest, MissingOrMalformedFilesLeaveTheShaderFailed) {
    useSourceRoot();
    for (const char* path : {"Missing_vs.spv", "Short_vs.spv", "BadMagic_vs.spv"}) {
        // load() takes the file from the path in the description, unlike loadFromBytes. Each of
        // these files must end in the failed state with nothing created.
        VKShader shader(ShaderStage::kVertex, ShaderDescription((std::string(kFixtures) + path).c_str()));
        shader.load();
        EXPECT_EQ(shader.getState(), int32_t(kResourceStateFailed)) << path;
        EXPECT_FALSE(shader.isCreated()) << path;
    }
}

// Single-bit changes all over a real module (every eleventh bit) are either read whole or refused
// before the reflection library sees them; none may crash the loader.
TEST_F(ShaderTest, SingleBitFlipsAreReadOrRefused) {
    useSourceRoot();
    const std::vector<uint8_t> original = fixtureBytes("Loose_vs.spv");
    ASSERT_FALSE(original.empty());
    size_t refused = 0;
    // 11 shares no factor with 8, so the flips move through all bit positions of a byte: bits 0,
    // 11, 22 and 33 are bit 0 of byte 0, bit 3 of byte 1, bit 6 of byte 2 and bit 1 of byte 4.
    for (size_t bit = 0; bit < original.size() * 8; bit += 11) {
        std::vector<uint8_t> bytes = original;
        bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        ShaderReflection reflection;
        std::string reason;
        if (!readSpirvModule(bytes.data(), bytes.size(), ShaderStage::kVertex, reflection, reason)) {
            ++refused;
            EXPECT_FALSE(reason.empty());
        }
        // The device gets a share of them too.
        if (bit % 7 == 0) {
            // Of the multiples of 11, those that 7 divides are the multiples of 77, so one flip in
            // seven goes on to the device.
            VKShader shader(ShaderStage::kVertex, ShaderDescription("fixture.shl"));
            testing::internal::CaptureStdout();
            const bool loaded = shader.loadFromBytes(bytes.data(), bytes.size(), "Loose_vs.spv");
            testing::internal::GetCapturedStdout();
            // A changed module may still load, so either result is accepted, but the return value
            // and the shader's state have to agree.
            EXPECT_EQ(loaded, shader.isCreated());
        }
    }
    // Bit 0 alone spoils the magic number, so at least one refusal is expected.
    EXPECT_GT(refused, 0u);
}

// A refused shader says so without the verbose trace: a warning naming the file and the reason.
TEST_F(ShaderTest, ARefusedModuleIsAWarning) {
    useSourceRoot();
    ASSERT_FALSE(isVerbose());
    std::vector<uint8_t> bytes = fixtureBytes("Loose_vs.spv");
    // The SPIR-V header is 20 bytes, so the first instruction starts at byte 20 and its word count
    // lies in bytes 22 and 23, low byte first. Flipping 0x80 in byte 22 turns a count of 2 into
    // 130.
    ASSERT_GT(bytes.size(), 24u);
    bytes[22] ^= 0x80; // the first instruction claims far more words than the module holds
    VKShader shader(ShaderStage::kVertex, ShaderDescription("fixture.shl"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(shader.loadFromBytes(bytes.data(), bytes.size(), "Flipped_vs.spv"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shader.getState(), int32_t(kResourceStateFailed));
    EXPECT_NE(out.find("Warning: shader Flipped_vs.spv: it is not a valid SPIR-V module"), std::string::npos) << out;
}

TEST_F(ShaderTest, ProgramSharesAParameterAcrossStagesAndBindsSlotsByName) {
    useSourceRoot();
    ShaderProgramDescription d;
    d.vertex = ShaderDescription((std::string(kFixtures) + "Loose_vs.spv").c_str());
    d.fragment = ShaderDescription((std::string(kFixtures) + "TwoOutputs_fs.spv").c_str());
    VKShaderProgram* p = program(d);
    EXPECT_EQ(p->getState(), int32_t(kResourceStateNone));
    ShaderParam* scale = p->getParam("uScale");
    ASSERT_NE(scale, nullptr);
    // Both stages declare uScale, and the one parameter has a destination in each stage's loose
    // block.
    EXPECT_EQ(scale->getDestinationCount(), 2u);
    const float two = 2.0f;
    scale->setValues(&two, 1);
    float seen[2];
    // uScale lies at offset 0 of both blocks, so the first four bytes of each must show the value
    // after one setValues call.
    std::memcpy(&seen[0], p->getLooseUniformData(0), 4);
    std::memcpy(&seen[1], p->getLooseUniformData(1), 4);
    EXPECT_EQ(seen[0], 2.0f);
    EXPECT_EQ(seen[1], 2.0f);
    EXPECT_NE(p->getParam(ShaderProgram::kParamModelViewProjection), nullptr);
    ASSERT_EQ(p->getTextureSlots(1).size(), 1u);
    EXPECT_EQ(p->getTextureSlots(1)[0].slot, 0u);
    EXPECT_EQ(p->getImageDescriptorCount(), 1u);
    EXPECT_EQ(p->getBufferDescriptorCount(), 2u); // one loose block per stage
    EXPECT_NE(p->getPipelineLayout(), VkPipelineLayout(VK_NULL_HANDLE));
    EXPECT_EQ(p->getName().rfind("Shader Program: tests/", 0), 0u);
}

TEST_F(ShaderTest, DrawsAUniformColourQuadWithOnePipelinePerKey) {
    useResourceRoot();
    VKShaderProgram* p = program(basicProgram({}, {"UNIFORM_COLOR"}));
    ASSERT_EQ(p->getState(), int32_t(kResourceStateNone));
    const float red[4] = {1, 0, 0, 1};
    p->getParam("uColor")->setValues(red, 1);
    p->getParam(ShaderProgram::kParamModelViewProjection)->setMatrix(kIdentity);
    VKCommandContext* command = nullptr;
    // Two frames of two equal draws are four draws with one key, so one pipeline has to serve them
    // all.
    for (int frame = 0; frame < 2; ++frame) {
        GraphicContext* gc = beginFrame();
        // The quad covers the middle half of the width and the full height: in a picture 64 pixels
        // wide, x from -0.5 to 0.5 is pixels 16 to 47. The centre at 32 must be red, and pixel 2
        // must keep the blue clear colour.
        gc->setVertexSlice(quad(-0.5f, -1.0f, 0.5f, 1.0f));
        gc->draw(p, 0);
        gc->draw(p, 0);
        command = vkCommands(gc);
        vk->endFrame();
    }
    EXPECT_EQ(p->getPipelineCount(), 1u);
    EXPECT_EQ(command->getLastDraw().indexCount, 6u);
    EXPECT_EQ(command->getSkippedDrawCount(), 0u);

    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    auto pixel = [&](uint32_t x, uint32_t y) { return &rgba[(size_t(y) * w + x) * 4]; };
    EXPECT_EQ(pixel(w / 2, h / 2)[0], 255);
    EXPECT_EQ(pixel(w / 2, h / 2)[2], 0);
    EXPECT_EQ(pixel(2, h / 2)[0], 0);
    EXPECT_EQ(pixel(2, h / 2)[2], 255);
}

TEST_F(ShaderTest, DrawsMissingATextureAreSkippedAndSamplersAreShared) {
    useResourceRoot();
    VKShaderProgram* p = program(basicProgram({"TEXTURE"}, {"TEXTURE"}));
    ASSERT_EQ(p->getState(), int32_t(kResourceStateNone));
    GraphicContext* gc = beginFrame();
    gc->setVertexSlice(quad(-1, -1, 1, 1));
    // The program wants a texture and none is bound, so the draw is counted as skipped and not
    // recorded.
    gc->draw(p, 0);
    EXPECT_EQ(vkCommands(gc)->getSkippedDrawCount(), 1u);
    EXPECT_EQ(vkCommands(gc)->getDrawCount(), 0u);
    // The same sampler state gives the same sampler, bind after bind.
    const uint32_t before = getSamplerCount();
    // This must be the first use of the key in this context: the count rises by one for the first
    // call and stays the same for the second.
    const VkSampler a = getSampler(samplerStateKey(0x400, 0, 0));
    EXPECT_EQ(getSampler(samplerStateKey(0x400, 0, 0)), a);
    EXPECT_EQ(getSamplerCount(), before + 1);
    vk->endFrame();
}

TEST_F(ShaderTest, IndexedDrawsCountIndicesByTheirWidth) {
    useResourceRoot();
    VKShaderProgram* p = program(basicProgram({}, {}));
    p->getParam(ShaderProgram::kParamModelViewProjection)->setMatrix(kIdentity);
    GraphicContext* gc = beginFrame();
    gc->setVertexSlice(quad(-1, -1, 1, 1));
    // Twelve 16-bit and six 32-bit indices take the same number of bytes, so a count worked out
    // with the wrong width would swap the two expected numbers.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 12}, {BufferFlags::kIndex32, 6}}; // 24 bytes each
    for (const auto& [flags, expected] : cases) {
        BufferSlice indices = allocTransientIndices(flags ? 6 : 12, flags);
        ASSERT_NE(indices.data, nullptr);
        std::memset(indices.data, 0, indices.byteSize());
        gc->setIndexSlice(indices);
        gc->draw(p, 0);
        EXPECT_EQ(vkCommands(gc)->getLastDraw().indexCount, expected);
    }
    vk->endFrame();
}

TEST_F(ShaderTest, ReloadKeepsTheProgramAndRefusesSourcesThatNoLongerBuild) {
    useResourceRoot();
    ShaderProgResMgr* programs = ShaderProgResMgrHandle::getResourceMgr();
    const ShaderProgramDescription d = basicProgram({}, {"UNIFORM_COLOR"});
    // This program comes from the manager and is not in m_programs, so TearDown does not destroy
    // it; the test gives its use back at the end.
    ShaderProgram* p = ShaderProgResMgr::getProgram(d);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(programs->reload(12345));
    EXPECT_TRUE(programs->reload(p->getId()));
    // The reload works on the existing object, so a pointer held by a caller stays valid.
    EXPECT_EQ(programs->find(p->getId()), p);
    EXPECT_EQ(p->getState(), int32_t(kResourceStateNone));
    EXPECT_NE(p->getParam("uColor"), nullptr);

    // The fragment source disappears: the shader reloads as failed, the program is left as it was.
    ReflectionFiles::setRoot(sourceRoot() + "/tests/engine/vulkan/shaders/");
    Shader* fragment = p->getShader(ShaderStage::kFragment);
    // True although the shader fails: the answer says that the shader was found and reloaded, and
    // isCreated tells whether it built.
    EXPECT_TRUE(ShaderResMgr::getInstance(ShaderStage::kFragment)->reload(fragment->getId()));
    EXPECT_FALSE(fragment->isCreated());
    // The program has to be asked after its shader has failed. It refuses the reload and stays in
    // the state it had before.
    EXPECT_FALSE(programs->reload(p->getId()));
    EXPECT_EQ(p->getState(), int32_t(kResourceStateNone));
    Resource::release(p);
    Resource::unuse(p);
}
