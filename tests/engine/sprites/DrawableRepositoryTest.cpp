// The drawable repository: flat indices over groups and includes, lookups by hashed name, the
// XML and binary forms, the manager's entries, and the descriptions it refuses or mends.

#include "engine/reflection/WriteBin.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/SubImage.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;

namespace {

// Own drawables A and B, a group {C, D} and an include of menus/main.xml holding {E}.
const char* kRoot = R"(<DrawableRep>
    <drawables>
        <ELEMENT name="A" __type__="Kesto::SubImage" original="atlas_png" clipX="10" clipY="20" clipWidth="30" clipHeight="40"/>
        <ELEMENT name="B" __type__="Kesto::SimpleImage" width="64" height="32"/>
    </drawables>
    <groups>
        <ELEMENT>
            <drawables>
                <ELEMENT name="C" __type__="Kesto::SubImage" original="c_png"/>
                <ELEMENT name="D" __type__="Kesto::SubImage" original="d_png"/>
            </drawables>
        </ELEMENT>
    </groups>
    <includes>
        <ELEMENT file="main.xml" dir="menus" m_oneFileMode="false"/>
    </includes>
</DrawableRep>)";

// Its image name is resolved against the directory of the file it is read from, so buttons_png
// read from gfx/menus/main.xml comes out as gfx/menus/buttons.png. The same text serves as the
// bait file in the path test: an E in that list would show that a refused include had been
// followed.
const char* kMenus = R"(<DrawableRep>
    <drawables>
        <ELEMENT name="E" __type__="Kesto::SubImage" original="buttons_png"/>
    </drawables>
</DrawableRep>)";

uint32_t h(const char* name) { return djb2Hash(name); }

// Gives null when the entry is no SubImage or is empty. Most callers use the result without a
// check, so pass a name that the description is known to hold. A SimpleImage such as B passes the
// cast too, because that class derives from SubImage.
SubImage* imageAt(const DrawableRepository& repository, const char* name) {
    return dynamic_cast<SubImage*>(repository.getDrawable(repository.findIndex(h(name))));
}

// Starts each test from the same two files, kRoot at gfx/sprites.xml and kMenus at
// gfx/menus/main.xml. Tests then add, remove or convert files before they construct a repository,
// since reading happens in the constructor.
class Repository : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        ResourceRoot::SetUp();
        write("gfx/sprites.xml", kRoot);
        write("gfx/menus/main.xml", kMenus);
    }

    // Every name at its index, every index under its name.
    static void expectFlatList(const DrawableRepository& repository, const std::vector<std::string>& names) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run. It keeps the loop from walking a list of the wrong length.
        ASSERT_EQ(repository.getCount(), static_cast<int32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            // This holds only for lists without repeated names: findIndex answers the first index
            // of a name, so a second A at index 3 would be reported as 0 and fail here.
            EXPECT_EQ(repository.findIndex(h(names[i].c_str())), static_cast<int32_t>(i)) << names[i];
            EXPECT_STREQ(repository.getName(static_cast<int32_t>(i)), names[i].c_str());
        }
    }
};

} // namespace

TEST_F(Repository, NumbersGroupsAndIncludesDepthFirstAndRegistersEveryDrawable) {
    // The manager outlives the repository, so the pointer is taken outside the inner block and can
    // still be asked for its resource count after the repository is gone.
    DrawableResourceMgr* mgr = DrawableResourceMgr::getInstance();
    {
        // The block ends the repository's life before the last two checks, which look at what its
        // destructor leaves behind.
        DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
        EXPECT_EQ(DrawableRepository::getGlobal(), &repository);
        // Own drawables come first, then groups, then includes: A and B take 0 and 1, the group's
        // C and D take 2 and 3, and the included E takes 4.
        expectFlatList(repository, {"A", "B", "C", "D", "E"});
        EXPECT_STREQ(repository.getName(3), "D");

        // Image names are relative to the file that holds them.
        EXPECT_EQ(imageAt(repository, "A")->getImageName(), "gfx/atlas.png");
        EXPECT_EQ(imageAt(repository, "E")->getImageName(), "gfx/menus/buttons.png");
        // B states no clip rectangle, only width 64, and its right clip edge comes out as that
        // width.
        EXPECT_EQ(imageAt(repository, "B")->getClipRight(), 64);

        for (int32_t i = 0; i < 5; ++i) {
            Drawable* d = repository.getDrawable(i);
            EXPECT_EQ(d->getRepositoryIndex(), i);
            EXPECT_EQ(d->getNameHash(), h(repository.getName(i)));
            EXPECT_EQ(mgr->find(static_cast<uint32_t>(i)), d);
            EXPECT_EQ(mgr->getUses(static_cast<uint32_t>(i)), 1) << "the registration use";
            // The manager's key is the flat index plus kKeyBase, while find takes the bare index;
            // both must lead to the same object. Taking it by key adds a use, which is given back
            // at once so that only the registration use is left when the repository is destroyed.
            Drawable* byKey = mgr->use(DrawableResourceMgr::kKeyBase + static_cast<unsigned long>(i));
            EXPECT_EQ(byKey, d);
            Resource::unuse(byKey);
        }
        // Past the total and below 0: none.
        EXPECT_EQ(repository.getDrawable(5), nullptr);
        EXPECT_EQ(repository.getName(5), nullptr);
        EXPECT_EQ(repository.getName(-1), nullptr);
        EXPECT_EQ(repository.getDescription()->getDrawableAt(5), nullptr);
        EXPECT_EQ(repository.getDescription()->getName(5), nullptr);
        EXPECT_EQ(repository.findIndex(h("F")), -1);
    }
    // Destruction gives back every registration use (the drawables themselves are deleted).
    EXPECT_EQ(DrawableRepository::getGlobal(), nullptr);
    EXPECT_EQ(mgr->getResourceCount(), 0u);
}

TEST_F(Repository, ARootNameShadowsTheSameNameInAGroup) {
    // The flat list is A, G, A at indices 0, 1 and 2. The two clipX values tell the drawables
    // named A apart, so the test sees which object is found and not merely that the name is known.
    write("gfx/shadow.xml", R"(<DrawableRep>
        <drawables><ELEMENT name="A" __type__="Kesto::SubImage" clipX="1"/></drawables>
        <groups><ELEMENT><drawables>
            <ELEMENT name="G" __type__="Kesto::SubImage"/>
            <ELEMENT name="A" __type__="Kesto::SubImage" clipX="2"/>
        </drawables></ELEMENT></groups>
    </DrawableRep>)");
    DrawableRepository repository("gfx", "shadow.xml", DrawableRepository::kModeXml);
    ASSERT_EQ(repository.getCount(), 3);
    EXPECT_EQ(repository.findIndex(h("A")), 0);
    EXPECT_EQ(imageAt(repository, "A")->getClipX(), 1);
    EXPECT_EQ(repository.findIndex(h("G")), 1);
}

TEST_F(Repository, AOneFileIncludeIsReadFromTheSameFile) {
    // The include still names menus/main.xml, which SetUp has written and which holds E. Opening
    // that file instead of reading the nested rep element would therefore put E in the list in
    // place of Inside.
    write("gfx/one.xml", R"(<DrawableRep>
        <drawables><ELEMENT name="A" __type__="Kesto::SubImage"/></drawables>
        <includes><ELEMENT file="main.xml" dir="menus" m_oneFileMode="true">
            <rep><drawables><ELEMENT name="Inside" __type__="Kesto::SubImage"/></drawables></rep>
        </ELEMENT></includes>
    </DrawableRep>)");
    DrawableRepository repository("gfx", "one.xml", DrawableRepository::kModeXml);
    expectFlatList(repository, {"A", "Inside"});
    EXPECT_EQ(repository.findIndex(h("E")), -1) << "menus/main.xml is not opened";
}

TEST_F(Repository, AMissingIncludeContributesNothingAndKeepsTheOtherIndices) {
    remove("gfx/menus/main.xml");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    expectFlatList(repository, {"A", "B", "C", "D"});
    EXPECT_EQ(repository.findIndex(h("E")), -1);
}

TEST_F(Repository, AnUnreadableFileGivesAnEmptyRepository) {
    write("gfx/broken.xml", "<DrawableRep><drawables>");
    // An empty text is not taken for a zero-terminated one.
    const char notTerminated[1] = {'<'};
    // The length is 0 and the array has no terminator, so a parser that looked for one would read
    // past the single byte.
    EXPECT_EQ(DrawableRepository::parseXmlDescription(notTerminated, 0, "gfx", "empty")->getTotalCount(), 0);
    for (const char* file : {"broken.xml", "absent.xml"}) {
        DrawableRepository repository("gfx", file, DrawableRepository::kModeXml);
        EXPECT_EQ(repository.getCount(), 0) << file;
        EXPECT_EQ(repository.findIndex(h("A")), -1) << file;
    }
}

TEST_F(Repository, TheBinaryFormGivesTheSameTree) {
    // The XML tree with its include stored in place, written in the binary form.
    std::unique_ptr<DrawableRep> tree = DrawableRepository::readXmlDescription("gfx", "sprites.xml");
    ASSERT_EQ(tree->getTotalCount(), 5);
    // With the flag set, the writer stores the include's description inside the binary. Without it
    // only the file reference is written and E is missing when the file is read back, as the test
    // of a binary include of another file shows.
    for (DrawableRepInclude& include : tree->includes) include.oneFileMode = true;
    WriteBin writer;
    reflectTop(writer, *tree, nullptr);
    writeBytes("gfx/sprites.bin", writer.getBytes());

    DrawableRepository repository("gfx", "sprites.bin", DrawableRepository::kModeBinary);
    expectFlatList(repository, {"A", "B", "C", "D", "E"});
    for (int32_t i = 0; i < 5; ++i) {
        // The tree that was written serves as the reference. Its five drawables are all SubImage
        // or derived from it, so this cast gives no null for these indices.
        auto* expected = dynamic_cast<SubImage*>(tree->getDrawableAt(i));
        auto* read = dynamic_cast<SubImage*>(repository.getDrawable(i));
        ASSERT_NE(read, nullptr);
        // The cast alone would accept a SimpleImage read back as a SubImage; comparing the class
        // descriptions tells B's class from the others.
        EXPECT_EQ(read->getClassDesc(), expected->getClassDesc());
        // The names in the tree already carry their directory, such as gfx/atlas.png. Equality
        // here also shows that reading the binary does not put gfx in front a second time.
        EXPECT_EQ(read->getImageName(), expected->getImageName());
        EXPECT_EQ(read->getClipRight(), expected->getClipRight());
    }
}

TEST_F(Repository, TruncatedBinaryDescriptionsAreRefusedWhole) {
    std::unique_ptr<DrawableRep> tree = DrawableRepository::readXmlDescription("gfx", "sprites.xml");
    for (DrawableRepInclude& include : tree->includes) include.oneFileMode = true;
    WriteBin writer;
    reflectTop(writer, *tree, nullptr);
    const std::vector<uint8_t>& bytes = writer.getBytes();
    // Each cut is read from a copy of exactly that size, so that a read past it is caught.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Sizes run from 0 to one byte short of the whole, and the complete description is left
        // out because it is valid. Even a cut that holds several complete drawables must give a
        // count of 0, not a partial list. At size 0 the vector's data pointer may be null.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(DrawableRepository::readBinaryDescription(cut.data(), cut.size(), "cut")->getTotalCount(), 0) << size;
    }
    // A class hash no class has: refused as well.
    std::vector<uint8_t> corrupt = bytes;
    const uint32_t subImage = SubImage::classDesc().hashedName;
    // Finds the first place where the bytes equal SubImage's class hash. The hash may lie at an
    // unaligned offset, hence memcmp, and writing the bound as i + 4 avoids an unsigned wrap for a
    // short buffer. Flipping bits in one byte is enough to change the hash. If no match were
    // found, the bytes would stay valid and the check below would fail instead of passing
    // unnoticed.
    for (size_t i = 0; i + 4 <= corrupt.size(); ++i) {
        if (std::memcmp(&corrupt[i], &subImage, 4) == 0) {
            corrupt[i] ^= 0x5a;
            break;
        }
    }
    EXPECT_EQ(DrawableRepository::readBinaryDescription(corrupt.data(), corrupt.size(), "corrupt")->getTotalCount(), 0);
}

TEST_F(Repository, ABinaryIncludeOfAnotherFileCountsAsEmptyAndAnUnknownModeGivesNothing) {
    std::unique_ptr<DrawableRep> tree = DrawableRepository::readXmlDescription("gfx", "sprites.xml");
    WriteBin writer; // the include stays a file include: no description is stored for it
    reflectTop(writer, *tree, nullptr);
    writeBytes("gfx/sprites.bin", writer.getBytes());
    {
        // The block destroys this repository before the next one is made, so the two do not
        // compete for the single global pointer.
        DrawableRepository repository("gfx", "sprites.bin", DrawableRepository::kModeBinary);
        expectFlatList(repository, {"A", "B", "C", "D"});
    }
    // The file is valid XML with five drawables, so the empty result comes from the mode 2 alone.
    DrawableRepository unknown("gfx", "sprites.xml", 2);
    EXPECT_EQ(unknown.getCount(), 0);
    EXPECT_EQ(unknown.findIndex(h("A")), -1);
    EXPECT_EQ(unknown.getName(0), nullptr);
}

TEST_F(Repository, EmptyAndRepeatedEntriesKeepTheirIndicesAndAreNeverRegistered) {
    write("gfx/bad.xml", R"(<DrawableRep>
        <drawables>
            <ELEMENT name="A" __type__="Kesto::SubImage" clipX="1"/>
            <ELEMENT name="Unknown" __type__="Kesto::NoSuchDrawable"/>
            <ELEMENT name="Null" __type__="null"/>
            <ELEMENT name="A" __type__="Kesto::SubImage" clipX="2"/>
            <ELEMENT name="Z" __type__="Kesto::SubImage"/>
        </drawables>
    </DrawableRep>)");
    DrawableResourceMgr* mgr = DrawableResourceMgr::getInstance();
    DrawableRepository repository("gfx", "bad.xml", DrawableRepository::kModeXml);
    // Each of the five elements takes an index, usable or not: the unknown class is 1, the null
    // type 2 and the repeated A 3. That is why Z is found at 4.
    ASSERT_EQ(repository.getCount(), 5);
    EXPECT_EQ(repository.findIndex(h("A")), 0);
    EXPECT_EQ(imageAt(repository, "A")->getClipX(), 1) << "the first of a repeated name is kept";
    EXPECT_EQ(repository.findIndex(h("Z")), 4) << "the last own drawable stays in the list";
    EXPECT_NE(repository.getDrawable(4), nullptr);
    for (int32_t empty : {1, 2, 3}) {
        EXPECT_EQ(repository.getDrawable(empty), nullptr) << empty;
        EXPECT_EQ(mgr->find(static_cast<uint32_t>(empty)), nullptr) << empty;
    }
    // Only A at 0 and Z at 4 are registered.
    EXPECT_EQ(mgr->getResourceCount(), 2u);
    // The functions over the global repository answer none for an empty entry.
    EXPECT_EQ(getDrawableByHash(h("Unknown")), nullptr);
    EXPECT_EQ(createDrawableView(h("Null"), nullptr), nullptr);
    EXPECT_EQ(getSubImageByHash(h("Unknown")), nullptr);
}

TEST_F(Repository, PathsThatLeaveTheResourceRootAreRefused) {
    // Lies at the top of the resource root. From gfx, the directory ../.. climbs one level above
    // the root; a reader that dropped the surplus step instead of refusing the path would arrive
    // at this file and list E.
    write("secret.xml", kMenus);
    write("gfx/escape.xml", R"(<DrawableRep>
        <drawables>
            <ELEMENT name="Up" __type__="Kesto::SubImage" original="../../etc/passwd"/>
            <ELEMENT name="Sibling" __type__="Kesto::SubImage" original="../shared_png"/>
        </drawables>
        <includes>
            <ELEMENT file="secret.xml" dir="../.." m_oneFileMode="false"/>
            <ELEMENT file="/etc/hosts" dir="" m_oneFileMode="false"/>
            <ELEMENT file="../secret.xml" dir="menus" m_oneFileMode="false"/>
        </includes>
    </DrawableRep>)");
    DrawableRepository repository("gfx", "escape.xml", DrawableRepository::kModeXml);
    // The third include stays inside the root (gfx/menus/../secret.xml is gfx/secret.xml, absent).
    expectFlatList(repository, {"Up", "Sibling"});
    // The first .. cancels gfx and the second would leave the root, so the name is emptied while
    // the drawable keeps its place in the list. Sibling has a single .. and ends at the root
    // itself, as shared.png.
    EXPECT_EQ(imageAt(repository, "Up")->getImageName(), "");
    EXPECT_EQ(imageAt(repository, "Sibling")->getImageName(), "shared.png");
}

TEST_F(Repository, AFileThatIncludesItselfIsReadOnce) {
    // The directory "." makes the include resolve to gfx/loop.xml again. The inner reading must
    // contribute nothing, otherwise L would be listed repeatedly or the reading would not end.
    write("gfx/loop.xml", R"(<DrawableRep>
        <drawables><ELEMENT name="L" __type__="Kesto::SubImage"/></drawables>
        <includes><ELEMENT file="loop.xml" dir="." m_oneFileMode="false"/></includes>
    </DrawableRep>)");
    DrawableRepository repository("gfx", "loop.xml", DrawableRepository::kModeXml);
    expectFlatList(repository, {"L"});
}
