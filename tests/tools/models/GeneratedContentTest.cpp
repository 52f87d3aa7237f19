// The 3D content the model build generates, read back as the game reads it: every title character
// and badge assembly from the content table, with its draw resources, meshes, materials, clip
// databases, skeletons and animation data, loaded through the resource managers on the Vulkan
// device (state 0). Every clip name the game's code plays is found in the databases, and every
// path an assembly or draw resource names lies below the generated folder with a file behind it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/brim/AnimClip.h"
#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/Brim3DAData.h"
#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/ReadLua.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"
#include "game/characters/gulper/CharacterAnimNames.h"
#include "game/playerdata/SkinMgr.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"
#include "tools/models/ContentTable.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Ends in a slash, so callers append a path relative to the resource folder directly. A path with
// its own leading slash is not expected here.
std::string resourceRoot() { return sourceRoot() + "/resIOS/"; }

// Binary mode keeps the bytes as they are on disk, so text.size() can be handed to the parsers as
// the true length. An unopenable file gives false and leaves the text untouched, while an empty
// file gives true and an empty text, so a true result shows that the file exists and not that it
// holds anything.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(resourceRoot() + path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The four title characters, each as player and as bot, give a menu and a mirror assembly: 4 * 2 *
// 2 = 16 paths, with the badges' paths after them.
std::vector<std::string> assemblyPaths() {
    std::vector<std::string> out;
    for (int model = 1; model <= 4; ++model)
        for (bool bot : {false, true}) {
            out.push_back(ModelContent::characterMenuPath(model, bot));
            out.push_back(ModelContent::characterMirrorPath(model, bot));
        }
    for (const ModelContent::BadgeEntry& badge : ModelContent::badges()) out.push_back(badge.path);
    return out;
}

// The paths a draw resource names ("mesh" and "material" values), as the text holds them.
std::vector<std::string> quotedAfter(const std::string& text, const std::string& key) {
    std::vector<std::string> out;
    // The key is passed with its quotes, so a longer word that merely begins with it does not
    // match. The search resumes one character after the last hit, which finds each occurrence once
    // and keeps the values in file order; callers rely on that order to tell the levels of detail
    // apart.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t open = text.find('"', text.find(':', at) + 1);
        // A material value is a list, so the search starts behind its bracket. Only the first
        // string of each list is returned.
        if (key == "\"material\"") open = text.find('"', text.find('[', at) + 1);
        const size_t close = text.find('"', open + 1);
        // The quotes themselves are left out. In the text "mesh": "a.mesh" the value's quotes
        // stand at 8 and 15, so 15 - 8 - 1 = 6 characters are taken from position 9.
        out.push_back(text.substr(open + 1, close - open - 1));
    }
    return out;
}

// Gives each test a Vulkan context and points the file manager at the generated resources while
// the test runs. The file manager's root outlives the test, so it is saved and put back around
// each one.
class GeneratedContent : public VulkanTest {
protected:
    void SetUp() override {
        startContext(nullptr, 2, 64, 64);
        // Read before setRoot replaces it, since afterwards the former root could not be
        // recovered.
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(resourceRoot().c_str());
        useResourceRoot();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in the test body, so the root is
        // restored for the tests that follow in the same process.
        FileMgr::setRoot(savedRoot.c_str());
        VulkanTest::TearDown();
    }

    // Loads the database, checks its skeleton and every clip's data, and checks that it finds a
    // clip by each of the names.
    void checkDataBase(const std::string& path, const std::vector<std::string>& names) {
        SCOPED_TRACE(path);
        // A layer names its database without the file's ".lua".
        AnimClipDataBase* database = AnimClipDataBaseResH::getResourceMgr()->useAndLoad((path + ".lua").c_str());
        // A fatal check leaves only this helper, not the test that called it. It has to be fatal
        // because the pointer is dereferenced from here on.
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->getState(), 0);
        // An empty clip list would let the loop below pass without checking anything.
        ASSERT_FALSE(database->clips.empty()) << path << " holds no clip";
        for (const AnimClip& clip : database->clips) {
            EXPECT_TRUE(clip.hasData()) << path << ": a clip without animation data";
            // At least two frames are required, so a clip that holds a single still pose fails.
            EXPECT_GT(clip.getFrameCount(), 1);
        }
        // Clips are looked up by the hash of their name, so the message prints the name itself to
        // show which one is missing.
        for (const std::string& name : names)
            EXPECT_NE(database->findClip(djb2Hash(name.c_str())), nullptr) << path << ": missing clip \"" << name << "\"";
        // The skeleton's path comes from the loaded database, so this also tests what was written
        // into that file, not just the path the caller passed.
        EXPECT_TRUE(ModelContent::isContentPath(database->skeletonPath)) << database->skeletonPath;
        Skeleton* skeleton = SkeletonResH::getResourceMgr()->useAndLoad(database->skeletonPath.c_str());
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->getState(), 0) << database->skeletonPath;
        EXPECT_GT(skeleton->getBoneCount(), 1u) << database->skeletonPath;
        // The skeleton was loaded by its own useAndLoad above, so it gets its own release and
        // unuse, in that order, before the database gets the same pair.
        Resource::release(skeleton);
        Resource::unuse(skeleton);
        Resource::release(database);
        Resource::unuse(database);
    }

    std::string savedRoot;
    IPFileMgr files;
};

// Follows each assembly down its chain: the text is parsed into a Brim3DAData, its layers lead to
// clip databases, its objects' states to draw resources, and those to meshes and materials. Files
// are first checked by name, so a missing one is reported by its path before the resource manager
// is asked to load anything that needs it.
TEST_F(GeneratedContent, EveryAssemblyLoadsWithItsResources) {
    const std::vector<std::string> paths = assemblyPaths();
    // 16 character assemblies leave 17 for the badges. The fixed count catches an entry lost from
    // the content table, which the loop alone would not notice.
    ASSERT_EQ(paths.size(), 33u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string text;
        ASSERT_TRUE(readText(path, text)) << "missing: " << path;
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(text.c_str(), text.size(), path.c_str())) << reader.errorLine();
        // Created anew for each path, so no object or layer of an earlier assembly can satisfy the
        // checks of the next.
        Brim3DAData data;
        reflectTop(reader, data, "assembly");
        // reflectTop's outcome is read from the reader's error text, so this has to come after it
        // and before the data is trusted to be complete.
        ASSERT_TRUE(reader.errorText.empty()) << path << ": " << reader.errorLine();
        ASSERT_FALSE(data.objects.empty()) << path;
        ASSERT_FALSE(data.animLayers.empty()) << path;
        for (const Skinned3DObjectAnimLayerData& layer : data.animLayers) {
            EXPECT_TRUE(ModelContent::isContentPath(layer.animClipDataBasePath)) << layer.animClipDataBasePath;
            std::string ignored;
            // Only the existence of the database file matters here; its clips are checked by the
            // two database tests below. The layer's path lacks the extension, so it is added.
            EXPECT_TRUE(readText(layer.animClipDataBasePath + ".lua", ignored)) << "missing: " << layer.animClipDataBasePath;
        }
        for (const Skinned3DObjectData& object : data.objects) {
            EXPECT_EQ(object.colorAlpha.size(), 4u) << object.name;
            ASSERT_FALSE(object.states.empty()) << object.name;
            for (const Skinned3DObjectStateData& state : object.states) {
                SCOPED_TRACE(state.drc);
                // Fatal, because the path is read and loaded next. In a test body a fatal check
                // ends the whole test, so the remaining assemblies are not visited, whereas the
                // EXPECT checks let the run go on and report more.
                ASSERT_TRUE(ModelContent::isContentPath(state.drc));
                std::string drcText;
                ASSERT_TRUE(readText(state.drc, drcText)) << "missing: " << state.drc;
                for (const std::string& mesh : quotedAfter(drcText, "\"mesh\"")) {
                    EXPECT_TRUE(ModelContent::isContentPath(mesh)) << mesh;
                    EXPECT_TRUE(std::filesystem::is_regular_file(resourceRoot() + mesh)) << "missing: " << mesh;
                }
                // Mesh paths are written with their extension, but material paths without it, so
                // ".bin" is added to reach the file.
                for (const std::string& material : quotedAfter(drcText, "\"material\""))
                    EXPECT_TRUE(std::filesystem::is_regular_file(resourceRoot() + material + ".bin")) << "missing: " << material;

                DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad(state.drc.c_str());
                ASSERT_NE(drc, nullptr);
                EXPECT_EQ(drc->getState(), 0);
                // One level of detail, or two for the title characters' round parts.
                ASSERT_GE(drc->getLodCount(), 1u);
                ASSERT_LE(drc->getLodCount(), 2u);
                // Levels and entries are numbered separately: getLodBegin turns a level into the
                // index of its first entry, which getMesh and getMaterials take. Requiring exactly
                // one entry in a level makes that first entry cover the whole level.
                for (uint32_t lod = 0; lod < drc->getLodCount(); ++lod) {
                    ASSERT_EQ(drc->getEntryCount(lod), 1u);
                    const uint32_t entry = drc->getLodBegin(lod);
                    ASSERT_NE(drc->getMesh(entry), nullptr);
                    EXPECT_EQ(drc->getMesh(entry)->getState(), 0);
                    ASSERT_EQ(drc->getMaterials(entry).getCount(), 1u);
                    // The mesh and the material are resources with states of their own, so they
                    // are checked apart from the draw resource that refers to them.
                    EXPECT_EQ(drc->getMaterials(entry).materialAt(0)->getState(), 0);
                }
                Resource::release(drc);
                Resource::unuse(drc);
            }
        }
    }
}

// The title characters' round parts have a coarser second level of detail, which the main scene
// picks at a battle's distance, and a draw resource of that level alone for the floor's reflection;
// the boxy parts have one level.
TEST_F(GeneratedContent, TheCharactersRoundPartsHaveACoarserSecondLevelOfDetail) {
    // The flag says whether a part must have the second level; the loop takes a different set of
    // checks for each value.
    const struct {
        const char* part;
        bool coarser;
    } parts[] = {{"body", true}, {"hat", true}, {"boteyes", true}, {"eyes", false}, {"arms", false}, {"legs", false}};
    for (const auto& [part, coarser] : parts) {
        // The part's files all derive from this stem. For "body" they are body.drc and body.mesh,
        // and for a part with a second level also body_lod1.mesh and body_far.drc.
        const std::string base = std::string("assets3d/gulpers/parts/") + part;
        SCOPED_TRACE(base);
        std::string text;
        ASSERT_TRUE(readText(base + ".drc", text));
        const std::vector<std::string> meshes = quotedAfter(text, "\"mesh\"");
        if (!coarser) {
            // Comparing the whole list also fails when a boxy part gains a second mesh, not only
            // when its first is wrong.
            EXPECT_EQ(meshes, std::vector<std::string>{base + ".mesh"});
            continue;
        }
        // The order counts, with the full mesh first and the coarser one second. The check is
        // fatal because meshes[1] is used below.
        ASSERT_EQ(meshes, (std::vector<std::string>{base + ".mesh", base + "_lod1.mesh"}));
        std::string far;
        ASSERT_TRUE(readText(base + "_far.drc", far));
        // The far resource must name the very mesh file of the second level, not a separate copy
        // of it.
        EXPECT_EQ(quotedAfter(far, "\"mesh\""), std::vector<std::string>{meshes[1]});
        // File size serves as the measure of coarseness, and the second mesh must be under three
        // quarters of the first. For a full mesh of 1000 bytes the limit is 750, so 749 passes and
        // 750 fails. Multiplying before dividing keeps the rounding loss below one byte.
        EXPECT_LT(std::filesystem::file_size(resourceRoot() + meshes[1]),
                  std::filesystem::file_size(resourceRoot() + meshes[0]) * 3 / 4);
        DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad((base + ".drc").c_str());
        ASSERT_NE(drc, nullptr);
        EXPECT_EQ(drc->getLodCount(), 2u);
        EXPECT_FLOAT_EQ(drc->getLodScale(), ModelContent::kCharacterLodScale);
        Resource::release(drc);
        Resource::unuse(drc);
    }
}

// Every character definition's mirror names an assembly that exists; the title characters' name
// their reflected assemblies, not the full ones.
TEST_F(GeneratedContent, TheCharactersMirrorsNameTheirReflectedAssemblies) {
    // The part [^}]* cannot cross a closing brace, so an assembly named in a later block is not
    // taken for the mirror's. The type has to stand before brim3DA in the text for a match, and
    // group 1 holds the path. The raw string needs its "re" delimiter because the pattern itself
    // contains a parenthesis followed by a quote.
    const std::regex mirror(R"re(__type__ = "MirrorEffectCptGD",[^}]*brim3DA = "([^"]+)")re");
    int titleCharacters = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resourceRoot() + "GD/Entities/Characters")) {
        if (entry.path().extension() != ".gd") continue;
        std::string definition;
        // readText puts the resource root in front, so the path found by the directory walk is
        // first made relative to that root.
        ASSERT_TRUE(readText(std::filesystem::relative(entry.path(), resourceRoot()).string(), definition));
        // The default-constructed iterator marks the end, and the loop visits each mirror in a
        // definition that has several. The iterators refer into the definition string, which
        // therefore must stay unchanged during the loop.
        for (std::sregex_iterator it(definition.begin(), definition.end(), mirror), end; it != end; ++it) {
            const std::string assembly = (*it)[1];
            SCOPED_TRACE(entry.path().string() + ": " + assembly);
            EXPECT_TRUE(std::filesystem::is_regular_file(resourceRoot() + assembly));
            // rfind with position 0 tests only the start of the string. Mirrors outside the title
            // characters' folder need no more than an existing file, so they leave here before the
            // count.
            if (assembly.rfind("assets3d/gulpers/", 0) != 0) continue;
            ++titleCharacters;
            EXPECT_NE(assembly.find("_mirror.3da.lua"), std::string::npos);
        }
    }
    // Without this the test would pass with no title character checked, for example if the
    // definitions' format changed and the pattern stopped matching.
    EXPECT_GT(titleCharacters, 0);
}

// The wall cube is loaded through the same constant the content table offers, and it must have a
// single level of detail, so looking at entry 0 is enough.
TEST_F(GeneratedContent, TheWallCubeLoads) {
    DrawResource* cube = DrawResH::getResourceMgr()->useAndLoad(ModelContent::kWallCubeDrc);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getState(), 0);
    ASSERT_EQ(cube->getLodCount(), 1u);
    EXPECT_EQ(cube->getMesh(0)->getState(), 0);
    Resource::release(cube);
    Resource::unuse(cube);
}

// The maze props (on the lit material, but for the wall cube on the wall cubes' own, which alone
// takes the jelly skin's cube colour), the skins' ground pieces (on the ground material but for the
// teleporters' pads) and their backgrounds load with their meshes and materials.
TEST_F(GeneratedContent, TheMazePropsGroundPiecesAndBackgroundsLoad) {
    // Pairs of a draw resource's path and the one material it is expected to name. Collecting all
    // three kinds first lets a single loop apply the same checks to them.
    std::vector<std::pair<std::string, std::string>> resources;
    for (const ModelContent::PropModel& prop : ModelContent::kProps)
        resources.emplace_back(std::string(prop.base) + ".drc", prop.shape == ModelContent::PropModel::WallCube
                                                                    ? ModelContent::kWallCubeMaterial
                                                                    : "assets3d/Lit");
    for (const ModelContent::GroundPiece& piece : ModelContent::groundPieces())
        resources.emplace_back(std::string(piece.base) + ".drc", piece.disc ? "assets3d/Lit" : ModelContent::kGroundMaterial);
    for (const ModelContent::BackgroundModel& background : ModelContent::kBackgrounds)
        resources.emplace_back(std::string(background.base) + ".drc", ModelContent::kBackgroundMaterial);
    for (const auto& [path, material] : resources) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(ModelContent::isContentPath(path));
        std::string text;
        ASSERT_TRUE(readText(path, text));
        // The list must hold exactly this one value, so a second "material" key fails even if the
        // first is right.
        EXPECT_EQ(quotedAfter(text, "\"material\""), std::vector<std::string>{material});
        DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad(path.c_str());
        ASSERT_NE(drc, nullptr);
        EXPECT_EQ(drc->getState(), 0);
        ASSERT_EQ(drc->getLodCount(), 1u);
        EXPECT_EQ(drc->getMesh(0)->getState(), 0);
        Resource::release(drc);
        Resource::unuse(drc);
    }
}

// The default costume's parts lie where the skin catalogue looks for them and load, with the
// meshes (levels of detail included) of the generated part.
TEST_F(GeneratedContent, TheDefaultCostumePartsLoadWhereTheSkinCatalogueLooks) {
    for (int model = 1; model <= 4; ++model)
        for (int32_t part = 0; part < 3; ++part) {
            // The false asks for the title character's path; the ghost tests pass true in the same
            // place.
            const std::string path = SkinMgr::getAssetPath(SkinElement{SkinMgr::kDefaultSet, part}, false, model);
            SCOPED_TRACE(path);
            // The catalogue and the content table build this path separately. If one changes its
            // naming without the other, the game would look where the build did not write.
            EXPECT_EQ(path, ModelContent::costumePartPath(model, part, ModelContent::kDefaultSkinSet));
            std::string own, costume;
            const std::string generated = std::string("assets3d/gulpers/parts/") + ModelContent::kCostumeParts[size_t(part)];
            ASSERT_TRUE(readText(generated + ".drc", own));
            ASSERT_TRUE(readText(path, costume));
            // The costume has a draw resource file of its own, but it must name the same meshes in
            // the same order as the generated part.
            EXPECT_EQ(quotedAfter(costume, "\"mesh\""), quotedAfter(own, "\"mesh\""));
            DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad(path.c_str());
            ASSERT_NE(drc, nullptr);
            EXPECT_EQ(drc->getState(), 0);
            ASSERT_GE(drc->getLodCount(), 1u);
            for (uint32_t lod = 0; lod < drc->getLodCount(); ++lod)
                EXPECT_EQ(drc->getMesh(drc->getLodBegin(lod))->getState(), 0);
            Resource::release(drc);
            Resource::unuse(drc);
        }
}

// The content table's costume parts are the shipped catalogue's parts besides "Default", and each
// part's model for every title character (and each hat's for every player ghost) lies where the
// catalogue looks and loads.
TEST_F(GeneratedContent, TheCatalogueCostumePartsLoadWhereTheSkinCatalogueLooks) {
    std::string text;
    ASSERT_TRUE(readText(SkinMgr::kCatalogueFile, text));
    // A local catalogue serves for the comparison of names, so the shared one is not touched until
    // the paths are needed.
    SkinMgr catalogue;
    catalogue.loadCatalogueFromText(text.data(), text.size(), SkinMgr::kCatalogueFile);
    // The part type belongs to the key, because two parts of different types may bear the same
    // name and still be different pieces.
    std::set<std::pair<int, std::string>> listed, table;
    for (int32_t part = 0; part < 3; ++part)
        for (const auto& [id, entry] : *catalogue.getCatalogue(part))
            if (entry.element.name != ModelContent::kDefaultSkinSet) listed.emplace(part, entry.element.name);
    for (const ModelContent::CostumePiece& piece : ModelContent::costumePieces()) table.emplace(piece.partType, piece.name);
    EXPECT_EQ(listed, table);
    // A set drops duplicates, so equal sizes show that the content table lists no piece twice.
    // Three pieces with one repeated would give a set of 2 against a list of 3.
    EXPECT_EQ(table.size(), ModelContent::costumePieces().size());

    SkinMgr& skins = SkinMgr::get();
    // The path lookups below go through the class, not the local catalogue, so the shared instance
    // is given the same text. Clearing it first keeps entries from an earlier load out of the
    // result.
    skins.clearCatalogue();
    skins.loadCatalogueFromText(text.data(), text.size(), SkinMgr::kCatalogueFile);
    // A fatal check inside the lambda returns from the lambda alone, so one broken part does not
    // stop the others from being tried. Each load is matched by its release and unuse when the
    // checks pass.
    const auto loads = [](const std::string& path) {
        SCOPED_TRACE(path);
        DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad(path.c_str());
        ASSERT_NE(drc, nullptr);
        EXPECT_EQ(drc->getState(), 0);
        ASSERT_EQ(drc->getLodCount(), 1u);
        EXPECT_EQ(drc->getMesh(drc->getLodBegin(0))->getState(), 0);
        Resource::release(drc);
        Resource::unuse(drc);
    };
    for (const ModelContent::CostumePiece& piece : ModelContent::costumePieces())
        for (int model = 1; model <= 4; ++model) {
            const SkinElement element(piece.name, piece.partType);
            const std::string path = SkinMgr::getAssetPath(element, false, model);
            EXPECT_EQ(path, ModelContent::costumePartPath(model, piece.partType, piece.name));
            loads(path);
            // Among the costume pieces only hats have a ghost version, so the other part types are
            // checked for the title characters alone.
            if (piece.partType == SkinElement::kHat) {
                EXPECT_EQ(SkinMgr::getAssetPath(element, true, model), ModelContent::ghostHatPath(model, piece.name));
                loads(SkinMgr::getAssetPath(element, true, model));
            }
        }
    // The shared instance outlives this test, so it is emptied again for those that run later in
    // the process.
    skins.clearCatalogue();
}

// Every ghost wears the generated hat as its object 1, the part a player's costume hat replaces, and
// each player ghost's default costume hat lies where the skin catalogue looks for a ghost's hat and
// loads with the same mesh.
TEST_F(GeneratedContent, TheGhostsHatIsThePartTheirCostumeHatReplaces) {
    const std::string hat = std::string(ModelContent::kGhostHatBase) + ".drc";
    for (int model = 1; model <= ModelContent::kGhostModels; ++model) {
        const std::string path = ModelContent::ghostPath(model);
        SCOPED_TRACE(path);
        std::string text;
        ASSERT_TRUE(readText(path, text));
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(text.c_str(), text.size(), path.c_str())) << reader.errorLine();
        Brim3DAData data;
        reflectTop(reader, data, "assembly");
        ASSERT_TRUE(reader.errorText.empty()) << reader.errorLine();
        // Strictly more objects than the index are needed before data.objects is indexed: with the
        // hat at index 1, an assembly of one object stops here.
        ASSERT_GT(data.objects.size(), size_t(ModelContent::kGhostHatObject));
        const Skinned3DObjectData& object = data.objects[size_t(ModelContent::kGhostHatObject)];
        EXPECT_EQ(object.name, "hat");
        // With exactly one state, the comparison of states[0] covers all that the hat can show.
        ASSERT_EQ(object.states.size(), 1u);
        EXPECT_EQ(object.states[0].drc, hat);
    }
    std::string own;
    ASSERT_TRUE(readText(hat, own));
    // The ghosts above run up to kGhostModels, but a costume hat is looked up only for the four
    // player models. Part type 2 is the hat, and true selects the ghost's path.
    for (int model = 1; model <= 4; ++model) {
        const std::string path = SkinMgr::getAssetPath(SkinElement{SkinMgr::kDefaultSet, 2}, true, model);
        SCOPED_TRACE(path);
        EXPECT_EQ(path, ModelContent::ghostHatPath(model, ModelContent::kDefaultSkinSet));
        std::string costume;
        ASSERT_TRUE(readText(path, costume)) << "missing: " << path;
        EXPECT_EQ(quotedAfter(costume, "\"mesh\""), quotedAfter(own, "\"mesh\""));
        DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad(path.c_str());
        ASSERT_NE(drc, nullptr);
        EXPECT_EQ(drc->getState(), 0);
        ASSERT_EQ(drc->getLodCount(), 1u);
        EXPECT_EQ(drc->getMesh(drc->getLodBegin(0))->getState(), 0);
        Resource::release(drc);
        Resource::unuse(drc);
    }
}

TEST_F(GeneratedContent, CharacterDataBaseHoldsEveryClipTheGamePlays) {
    std::vector<std::string> asked;
    // The range includes kLastState itself. A state without a clip of its own returns null and is
    // skipped, so it asks nothing of the database.
    for (int32_t state = 0; state <= GulperAnim::kLastState; ++state)
        if (const char* name = GulperAnim::getStateClipName(state)) asked.push_back(name);
    // These names are added without a null check, so every direction index below kDirectionCount
    // has to have one.
    for (int32_t i = 0; i < GulperAnim::kDirectionCount; ++i) asked.push_back(GulperAnim::getDirectionClipName(i));
    // The clips that follow the tile phase, the ghosts' clips and those of the win screen and menus.
    for (const char* name :
         {"Lazer", "Electroshock", "AirStrike", "Dead", "Spawn", "EatPlayer", "Come In", "Win", "Win 2", "Win 3",
          "Victory", "Lose", "Lose 2", "Lose 3", "Neutral", "Neutral 2", "Menu idle generic", "Menu idle generic bis",
          "Menu idle generic 2", "Menu idle generic 2 bis", "Menu idle generic 3", "Menu idle generic 3 bis",
          "Menu idle player", "Menu idle player bis", "Menu refold generic", "Menu refold generic 2",
          "Menu refold generic 3", "Menu refold player"})
        asked.push_back(name);
    checkDataBase(ModelContent::kCharacterClips, asked);
}

TEST_F(GeneratedContent, BadgeDataBaseHoldsTheMedalClips) {
    // The names are matched by hash, so spacing and spelling have to be exactly those stored in
    // the database.
    checkDataBase(ModelContent::kBadgeClips, {"appear bounce", "disappear anticipation", "scale up", "scale down", "Idle",
                                              "Idle scalex2", "Idle swing", "Spin biased", "Spin"});
}

// One row of the path table. The name becomes part of the test's name, so it must be unique in the
// table and made of letters and digits, as GoogleTest requires.
struct PathCase {
    const char* name;
    const char* path;
    bool inside;
};

// Derives from the plain parameterised test and not from GeneratedContent, because isContentPath
// works on the string alone: no device, file root or generated file is needed, and the paths in
// the table need not exist.
class ContentPaths : public testing::TestWithParam<PathCase> {};

TEST_P(ContentPaths, StayBelowTheGeneratedFolder) {
    EXPECT_EQ(ModelContent::isContentPath(GetParam().path), GetParam().inside) << GetParam().path;
}

// The accepted path names a file below the folder in plain parts. "Parent" begins with the right
// folder and yet leaves it, so comparing the prefix would not be enough; an empty part, a single
// dot, a backslash and the bare folder are refused even though their text also starts with
// assets3d.
INSTANTIATE_TEST_SUITE_P(Table, ContentPaths,
                         testing::Values(PathCase{"Plain", "assets3d/badges/badge.skel", true},
                                         PathCase{"Parent", "assets3d/../shaders/x.spv", false},
                                         PathCase{"Absolute", "/etc/passwd", false},
                                         PathCase{"OtherFolder", "shaders/Lit_vs.spv", false},
                                         PathCase{"Backslash", "assets3d\\x.mesh", false},
                                         PathCase{"EmptyPart", "assets3d//x.mesh", false},
                                         PathCase{"FolderOnly", "assets3d/", false},
                                         PathCase{"Dot", "assets3d/./x.mesh", false}),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

} // namespace
