// What all drawables share: image names and drawable references read from data, the lookups and
// view functions over the global repository, the draw-transform stacks and the random source.

#include "engine/sprites/PlayerFactory.h"
#include "engine/core/math/Random.h"
#include "engine/reflection/ReadXml.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ParticleState.h"
#include "engine/sprites/SubImage.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Kesto;

namespace {

struct Names : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) {
        reflectImageName(f, image, "image");
        reflectDrawableRef(f, ref, "ref");
    }
    std::string image;
    DrawableRef ref{};
};
KESTO_DEFINE_CLASS_DESC(Names, "SpriteTest::Names", nullptr)

Names readNames(const std::string& xml) {
    ReadXml reader;
    EXPECT_TRUE(reader.parse(xml.c_str()));
    Names names;
    reflectTop(reader, names, nullptr);
    return names;
}

class DrawableLookups : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        ResourceRoot::SetUp();
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="logo" __type__="Kesto::SubImage" clipWidth="4" clipHeight="4"/>
            <ELEMENT name="plain" __type__="Kesto::Drawable"/>
        </drawables></DrawableRep>)");
    }
};

// A factory that answers none for every drawable.
class NoneFactory : public AbstractPlayerFactory {
public:
    GameElement* createPlayer(Drawable*) override {
        ++asked;
        return nullptr;
    }
    GameElement* adoptPlayer(GameElement* element) override { return element; }
    void onPlayerCreated(const std::string&, GameElement*) override {}
    int asked = 0;
};

} // namespace

TEST(DrawableNames, ImageNamesReadTheirEndingsAndThePrefix) {
    const struct {
        const char* prefix;
        const char* read;
        const char* expected;
    } cases[] = {
        {"", "icon_png", "icon.png"},
        {"", "atlas_pvr", "atlas.pvr"},
        {"", "a_png_pvr", "a_png.pvr"},
        {"", "png", "png"},
        {"gfx", "icon_png", "gfx/icon.png"},
        {"gfx/menus", "../a_png", "gfx/a.png"},
        {"", "plain.png", "plain.png"},
    };
    for (const auto& c : cases) {
        setImageNamePrefix(c.prefix);
        EXPECT_EQ(readNames(std::string("<n image=\"") + c.read + "\"/>").image, c.expected) << c.prefix << " " << c.read;
    }
    setImageNamePrefix("");
}

TEST_F(DrawableLookups, ReferencesAndNamesThatNoDrawableHasResolveToNone) {
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    for (const char* text : {"-", "", "-logo", "unknown"}) {
        Names names = readNames(std::string("<n ref=\"") + text + "\"/>");
        resolveDrawableRef(names.ref);
        EXPECT_EQ(names.ref.drawable, nullptr) << text;
    }
    Names named = readNames(R"(<n ref="logo"/>)");
    EXPECT_EQ(named.ref.hash, djb2Hash("logo"));
    resolveDrawableRef(named.ref);
    EXPECT_EQ(named.ref.drawable, repository.getDrawable(0));

    DrawableResourceMgr* mgr = DrawableResourceMgr::getInstance();
    EXPECT_EQ(getDrawableByHash(0), nullptr);
    EXPECT_EQ(getDrawableByHash(djb2Hash("unknown")), nullptr);
    releaseDrawableByHash(djb2Hash("unknown"));
    EXPECT_EQ(createDrawableView(djb2Hash("unknown"), nullptr), nullptr);
    EXPECT_EQ(createViewOfDrawableIndex(-1, nullptr), nullptr);

    // Taken and given back by hash: one use and one load each way.
    Drawable* logo = getDrawableByHash(djb2Hash("logo"));
    ASSERT_EQ(logo, repository.getDrawable(0));
    EXPECT_EQ(mgr->getUses(0), 2);
    EXPECT_EQ(mgr->getLoads(0), 1);
    releaseDrawableByHash(djb2Hash("logo"));
    EXPECT_EQ(mgr->getUses(0), 1);
    EXPECT_EQ(mgr->getLoads(0), 0);

    // A sub-image is found as one; another kind is not, and keeps its uses.
    SubImage* image = getSubImageByHash(djb2Hash("logo"));
    EXPECT_EQ(image, repository.getDrawable(0));
    Resource::unuse(image);
    EXPECT_EQ(getSubImageByHash(djb2Hash("plain")), nullptr);
    EXPECT_EQ(mgr->getUses(1), 1);

    // A factory's answer stands, even none.
    NoneFactory factory;
    EXPECT_EQ(createDrawableView(djb2Hash("logo"), &factory), nullptr);
    EXPECT_EQ(factory.asked, 1);
    EXPECT_EQ(mgr->getUses(0), 1);

    // The view made by index is registered with the default memory manager.
    GameElement* view = createViewOfDrawableHash(djb2Hash("logo"), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->getMemMgr(), nullptr);
    EXPECT_EQ(mgr->getUses(0), 2);
    Resource::memUnuse(view);
    EXPECT_EQ(mgr->getUses(0), 1);
}

TEST(DrawTransforms, AnEmptyStackGivesTheIdentityAndAPushedMatrixItsInverse) {
    EXPECT_EQ(getDrawTransform(), Matrix44());
    EXPECT_EQ(getDrawTransformInverse(), Matrix44());
    const Matrix44 m = Matrix44::makeTranslation({10.0f, -4.0f, 0.0f}) * Matrix44::makeScaleXYZ(2.0f, 4.0f, 1.0f);
    pushDrawTransform(m);
    EXPECT_EQ(getDrawTransform(), m);
    const Matrix44 product = getDrawTransformInverse() * m;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], Matrix44()[i], 1e-6f) << i;
    EXPECT_EQ(popDrawTransform(), m);
    EXPECT_EQ(getDrawTransform(), Matrix44());
    EXPECT_EQ(getBGPlatformList(), nullptr);
    EXPECT_EQ(getFGPlatformList(), nullptr);
}

TEST(RandomInt, StaysWithinThirtyOneBits) {
    std::srand(7);
    int32_t first = randomInt();
    for (int i = 0; i < 1000; ++i) {
        const int32_t value = randomInt();
        EXPECT_GE(value, 0);
    }
    std::srand(7);
    EXPECT_EQ(randomInt(), first) << "the C library's seeded sequence";
}

TEST(DrawableClasses, TheReservedStateNamesAndTheClassSet) {
    EXPECT_EQ(kStateStart, 0x106149d3u);
    EXPECT_EQ(kStateStop, 0x7c9e1b4bu);
    EXPECT_EQ(kStateFinished, 0x38d5604fu);
    const ClassesSet& set = getDrawableClassesSet();
    EXPECT_STREQ(lookupHashedName(kStateFinished), "finished");
    for (const char* name : {"Kesto::DrawableRep", "Kesto::Drawable", "Kesto::SimpleImage", "Kesto::SubImage"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    for (const char* name : {"Kesto::Particle", "Kesto::ParticleState", "Kesto::Generator"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    // An include is only ever read as the fixed type of its field; pools are made in code only and
    // particle sprites are read as the fixed type of their list.
    for (const char* name : {"Kesto::DrawableRepInclude", "Kesto::PoolDrawable", "Kesto::ParticleSprite"})
        EXPECT_EQ(set.findClass(djb2Hash(name)), nullptr) << name;
    EXPECT_TRUE(SimpleImage::classDesc().isA(&SubImage::classDesc()));
    EXPECT_TRUE(SubImage::classDesc().isA(&Drawable::classDesc()));
    // A particle state is no drawable: a repository naming one in a drawable's place is refused
    // rather than read into an object of another type.
    EXPECT_FALSE(ParticleState::classDesc().isA(&Drawable::classDesc()));
}
