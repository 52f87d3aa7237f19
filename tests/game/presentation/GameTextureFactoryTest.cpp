/*
 * Exercises the texture factory from the description file to the uploaded pixel. A test puts files
 * in memory, makes the factory, which takes over as texture manager, and then requests textures
 * through TexResourceMgr, where wrapping flags, scale and premultiplied colours show up on the
 * result. Files therefore have to be in place before the request that needs them. The plain rules
 * for names, modes and formats are checked directly on the factory, and the last test covers how
 * nested factories hand the manager's place back.
 */
#include "tests/game/presentation/TextureFixture.h"

#include "engine/core/log/Log.h"
#include "engine/resources/Resource.h"

#include <cmath>
#include <limits>

using namespace Kesto;
using namespace GulperTest;

namespace {

constexpr const char* kMirrorWater = R"({"TexturesWrapping":[{"NameIncludes":"water","Wrapping":"MIRROR"}]})";

struct WrappingCase {
    const char* label;
    std::string description; // empty: no file
    const char* name;
    uint32_t flags;
};

class Wrapping : public TextureFactoryTest, public testing::WithParamInterface<WrappingCase> {};

TEST_P(Wrapping, FlagsByNameAndSamplerModes) {
    const WrappingCase& c = GetParam();
    if (!c.description.empty()) files.add(GAMETextureFactory::kDescriptionPath, bytesOf(c.description));
    files.add(c.name, onePixel(200, 100, 0, 128));
    make();
    Texture* t = TexResourceMgr::getTexture(c.name);
    ASSERT_NE(t, nullptr);
    // The mask keeps the wrapping bits apart from others in the same word, such as the
    // premultiplied mark 0x2000.
    EXPECT_EQ(t->getFlags() & 0xFCu, c.flags);
    EXPECT_FLOAT_EQ(t->getScale(), 1.0f);
}

// Rules that match the same name are ORed, not replaced by the last one: MIRROR 84 and CLAMP 168
// give 84 | 168 = 252 in RulesCombine, whose text also starts with a UTF-8 byte order mark that
// must not stop the parse. Names and modes are matched with their case. In BadElementsSkipped each
// malformed element is passed over alone, so the good rule at the end still gives 84.
INSTANTIATE_TEST_SUITE_P(
    Rules, Wrapping,
    testing::Values(WrappingCase{"NoDescription", "", "gfx/menu/button.png", 0},
                    WrappingCase{"MirrorTile", kMirrorWater, "gfx/water_tile.png", 84},
                    WrappingCase{"MirrorDeep", kMirrorWater, "gfx/deepwater.png", 84},
                    WrappingCase{"CaseSensitive", kMirrorWater, "gfx/Water.png", 0},
                    WrappingCase{"LowerCaseModeIsRepeat",
                                 R"({"TexturesWrapping":[{"NameIncludes":"a","Wrapping":"Clamp"}]})", "gfx/a.png", 0},
                    WrappingCase{"RulesCombine",
                                 "\xEF\xBB\xBF"
                                 R"({"TexturesWrapping":[{"NameIncludes":"a","Wrapping":"MIRROR"},)"
                                 R"({"NameIncludes":"","Wrapping":"CLAMP"}]})",
                                 "gfx/a.png", 252},
                    WrappingCase{"BadElementsSkipped",
                                 R"({"TexturesWrapping":[{"NameIncludes":"a"},{"Wrapping":"CLAMP"},)"
                                 R"({"NameIncludes":1,"Wrapping":"CLAMP"},{"NameIncludes":"a","Wrapping":[]},7,)"
                                 R"({"NameIncludes":"a","Wrapping":"MIRROR"}]})",
                                 "gfx/a.png", 84}),
    [](const testing::TestParamInfo<WrappingCase>& info) { return std::string(info.param.label); });

struct BadDescription {
    const char* label;
    std::string bytes;
    bool present;
    std::string says = ""; // a part of the line about the file, when not empty
};

class BadDescriptions : public TextureFactoryTest, public testing::WithParamInterface<BadDescription> {};

TEST_P(BadDescriptions, NoRulesOneLogLineNotRetried) {
    const BadDescription& c = GetParam();
    if (c.present) files.add(GAMETextureFactory::kDescriptionPath, bytesOf(c.bytes));
    files.add("gfx/water.png", onePixel(1, 2, 3, 255));
    GAMETextureFactory& f = make();
    // Capturing starts after the factory is made, so the one expected line has to come from a
    // texture request: the description is read on first use, not at construction.
    testing::internal::CaptureStdout();
    Texture* a = TexResourceMgr::getTexture("gfx/water.png");
    // A second, different name gives the factory another occasion to read the description; the
    // read count must stay at 1 although the first attempt failed.
    Texture* b = TexResourceMgr::getTexture("gfx/other.png");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Several cases hold a valid MIRROR rule for "water" beside the fault. The flags stay 0
    // because a faulty description is dropped as a whole, not kept up to the fault.
    EXPECT_EQ(a->getFlags() & 0xFCu, 0u);
    EXPECT_FLOAT_EQ(a->getScale(), 1.0f);
    EXPECT_EQ(f.getDescriptionReads(), 1);
    EXPECT_TRUE(f.getWrappingRules().empty());
    EXPECT_TRUE(f.getHighEndInfos().empty());
    size_t lines = 0;
    for (size_t at = out.find("GameTextureFactory.json"); at != std::string::npos;
         at = out.find("GameTextureFactory.json", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
}

// Byte 198 follows from the text: the part before the brackets is 71 bytes long and its outer
// object is level 1, so the bracket at offset 71 opens level 2 and the one at 71 + 127 = 198 opens
// level 129, the first beyond the limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadDescriptions,
    testing::Values(BadDescription{"Missing", "", false}, BadDescription{"Empty", "", true},
                    BadDescription{"NotJson", "{\"TexturesWrapping\": [", true},
                    BadDescription{"NotObject", "[1, 2]", true},
                    // Rules before a value nested a million deep (2 MB): none of them is kept.
                    BadDescription{"NestedAMillionDeep",
                                   R"({"TexturesWrapping":[{"NameIncludes":"water","Wrapping":"MIRROR"}],"x":)" +
                                       std::string(1000000, '[') + std::string(1000000, ']') + "}",
                                   true,
                                   "\"assets3d/GameTextureFactory.json\" is not JSON (arrays and objects nested more "
                                   "than 128 deep at byte 198)"},
                    BadDescription{"WrappingNotArray",
                                   R"({"TexturesWrapping":{"NameIncludes":"water","Wrapping":"MIRROR"}})", true},
                    BadDescription{"InfosNotObject",
                                   R"({"TexturesWrapping":[{"NameIncludes":"water","Wrapping":"MIRROR"}],)"
                                   R"("DeviceImagesInfos":[]})",
                                   true}),
    [](const testing::TestParamInfo<BadDescription>& info) { return std::string(info.param.label); });

struct ScaleCase {
    const char* label;
    const char* name;
    float scale;
};

class Scale : public TextureFactoryTest, public testing::WithParamInterface<ScaleCase> {};

// The last matching entry decides alone. "gfx/ui/a.png" matches 0.5 and then 1, giving 1, while
// "gfx/ui/a.pvr" fails the extension and keeps 0.5. An unusable scale counts as 1 and does not
// fall back to the earlier match, so "gfx/bad/a.png" gets 1 and not 0.5. The low-end entry is
// read, but its scale 4 is applied to none of these textures.
TEST_P(Scale, LastMatchingHighEndEntryOnEveryRequest) {
    files.add(GAMETextureFactory::kDescriptionPath,
              bytesOf(R"({"DeviceImagesInfos":{"DeviceImagesInfosHighEndIOS":[{"Path":"gfx/","Scale":0.5},)"
                      R"({"Path":"gfx/ui/","Extension":".png","Scale":1}, {"Path":"gfx/bad/","Scale":0},)"
                      R"({"Path":"gfx/neg/","Scale":-2}, {"Path":"gfx/str/","Scale":"2"}, {"Path":5,"Scale":3},)"
                      R"({"Path":"gfx/ext/","Extension":7,"Scale":3}],)"
                      R"("DeviceImagesInfosLowEndIOS":[{"Path":"","Scale":4}]}})"));
    GAMETextureFactory& f = make();
    Texture* t = TexResourceMgr::getTexture(GetParam().name);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getScale(), GetParam().scale);
    // The texture is already loaded by now; overwriting its scale shows that the next request sets
    // it again instead of leaving the old value.
    t->setScale(3.0f);
    TexResourceMgr::getTexture(GetParam().name);
    EXPECT_FLOAT_EQ(t->getScale(), GetParam().scale);
    ASSERT_EQ(f.getLowEndInfos().size(), 1u);
    // Seven entries are listed and five kept: a path or extension that isn't text drops the entry,
    // whereas a bad scale leaves it in the list, where it can still be the last match.
    EXPECT_EQ(f.getHighEndInfos().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Entries, Scale,
                         testing::Values(ScaleCase{"PrefixAndExtension", "gfx/ui/a.png", 1.0f},
                                         ScaleCase{"PrefixOnly", "gfx/ui/a.pvr", 0.5f},
                                         ScaleCase{"ZeroIsAbsent", "gfx/bad/a.png", 1.0f},
                                         ScaleCase{"NegativeIsAbsent", "gfx/neg/a.png", 1.0f},
                                         ScaleCase{"TextIsAbsent", "gfx/str/a.png", 1.0f}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.label); });

struct PremultiplyCase {
    const char* label;
    const char* name;
    uint8_t in[4];
    uint8_t out[4];
};

class Premultiply : public TextureFactoryTest, public testing::WithParamInterface<PremultiplyCase> {};

TEST_P(Premultiply, PixelsByName) {
    const PremultiplyCase& c = GetParam();
    files.add(c.name, onePixel(c.in[0], c.in[1], c.in[2], c.in[3]));
    make();
    Texture* t = TexResourceMgr::getTexture(c.name);
    ASSERT_NE(t, nullptr);
    uint8_t got[4];
    // The backend keeps the first uploaded pixel as one 32-bit word; copying it out bytewise
    // compares the channels in memory order.
    const uint32_t first = backend.lastFirstPixel;
    std::memcpy(got, &first, 4);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(c.out, c.out + 4));
    EXPECT_NE(t->getFlags() & 0x2000u, 0u); // every image leaves marked premultiplied
}

// Each colour is scaled by alpha / 255 and alpha stays: 200 * 128 / 255 = 100.4 gives 100, and 100
// * 128 / 255 = 50.2 gives 50. FX.png is exempt while FX2.png beside it is not, so the exemption
// goes by the file and not by its folder.
INSTANTIATE_TEST_SUITE_P(
    Names, Premultiply,
    testing::Values(PremultiplyCase{"Half", "gfx/menu/button.png", {200, 100, 0, 128}, {100, 50, 0, 128}},
                    PremultiplyCase{"Opaque", "gfx/a.png", {200, 100, 7, 255}, {200, 100, 7, 255}},
                    PremultiplyCase{"Transparent", "gfx/a.png", {200, 100, 7, 0}, {0, 0, 0, 0}},
                    PremultiplyCase{"Assets3d", "assets3d/a.png", {200, 100, 0, 128}, {200, 100, 0, 128}},
                    PremultiplyCase{"FxKept", "gfx/FX/FX.png", {200, 100, 0, 128}, {200, 100, 0, 128}},
                    PremultiplyCase{"GaugeKept", "gfx/FX/UI_gauge.png", {200, 100, 0, 128}, {200, 100, 0, 128}},
                    PremultiplyCase{"Fx2", "gfx/FX/FX2.png", {200, 100, 0, 128}, {100, 50, 0, 128}}),
    [](const testing::TestParamInfo<PremultiplyCase>& info) { return std::string(info.param.label); });

// For other images "gfx/" is replaced by the factory's folder wherever it stands in the name, not
// just at the start. DDS names skip both steps, and their extension is recognised in either case.
TEST(TextureFactoryRules, DdsNamesAreNotPremultipliedAndKeepTheFolder) {
    EXPECT_FALSE(GAMETextureFactory::isPremultipliedHere("gfx/a.dds"));
    EXPECT_FALSE(GAMETextureFactory::isPremultipliedHere("gfx/a.DDS"));
    GAMETextureFactory f("art");
    EXPECT_EQ(f.mapName("gfx/a.dds"), "gfx/a.dds");
    EXPECT_EQ(f.mapName("gfx/a.DDS"), "gfx/a.DDS");
    EXPECT_EQ(f.mapName("gfx/a.png"), "art/a.png");
    EXPECT_EQ(f.mapName("x/gfx/a.png"), "x/art/a.png");
}

// A folder name of 5000 characters has to come through whole, so the mapping must not build names
// in a short fixed buffer.
TEST(TextureFactoryRules, LongFolderNamesFit) {
    const std::string folder(5000, 'f');
    GAMETextureFactory f(folder.c_str());
    EXPECT_EQ(f.getFolder(), folder + "/");
    EXPECT_EQ(f.mapName("gfx/a.png"), folder + "/a.png");
}

// The four modes are 0, 1, 2 and 3 times 84, so MIRROR | CLAMP equals BORDER. The whole word must
// match: "BORDERS" falls back to 0, the same as REPEAT.
TEST(TextureFactoryRules, WrappingNames) {
    EXPECT_EQ(GAMETextureFactory::wrappingFlags("REPEAT"), 0u);
    EXPECT_EQ(GAMETextureFactory::wrappingFlags("MIRROR"), 84u);
    EXPECT_EQ(GAMETextureFactory::wrappingFlags("CLAMP"), 168u);
    EXPECT_EQ(GAMETextureFactory::wrappingFlags("BORDER"), 252u);
    EXPECT_EQ(GAMETextureFactory::wrappingFlags("BORDERS"), 0u);
    EXPECT_EQ(GAMETextureFactory::wrappingFlags(""), 0u);
}

TEST(TextureFactoryRules, OtherFormatsStayButAreMarked) {
    TextureData data;
    uint8_t px[4] = {200, 100, 0, 128};
    data.width = data.height = 1;
    data.format = 7;
    data.layer(0).data[0] = px;
    data.layer(0).size[0] = 4;
    GAMETextureFactory::premultiply(data);
    // Multiplied by alpha 128, the 200 would have become 100. The mark is set even so, which means
    // it tells that the step has been passed, not that the colours were changed.
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(data.premultiplied, 1);
}

TEST_F(TextureFactoryTest, MissingImageGivesTheFailedPlaceholderUnderItsName) {
    make();
    Texture* t = TexResourceMgr::getTexture("gfx/none.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getState(), kResourceStateFailed);
    EXPECT_EQ(t->getWidth(), 16);
    EXPECT_EQ(t->getHeight(), 16);
    EXPECT_EQ(t->getName(), "gfx/none.png");
    // The failure is remembered: asking again returns the same placeholder object rather than a
    // new one.
    EXPECT_EQ(TexResourceMgr::getTexture("gfx/none.png"), t);
}

// A factory is the texture manager while it lives and gives the place back to the manager that
// held it before (a factory made inside another hands it back to the outer one).
TEST_F(TextureFactoryTest, InstallsItselfAsTheTextureManager) {
    // Both values are noted before make(), which puts the new factory in the manager's place.
    TexResourceMgr* const before = TexResH::getResourceMgr();
    TexResourceMgr* const customBefore = TexResH::s_customResMgr;
    GAMETextureFactory& outer = make();
    EXPECT_EQ(TexResH::getResourceMgr(), &outer);
    {
        GAMETextureFactory inner("gfx");
        EXPECT_EQ(TexResH::getResourceMgr(), &inner);
    }
    EXPECT_EQ(TexResH::getResourceMgr(), &outer) << "the inner factory hands the place back";
    // This destroys the factory that `outer` refers to, so the reference must not be used below.
    // Factories have to go in the reverse order of their making, as the inner scope above does,
    // for each to restore the manager it found.
    factory.reset();
    EXPECT_EQ(TexResH::s_customResMgr, customBefore);
    EXPECT_EQ(TexResH::getResourceMgr(), before) << "the manager in force before comes back";
}

} // namespace
