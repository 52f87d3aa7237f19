/*
 * Checks how class descriptors are registered, found by name hash and used to create objects, and
 * which calls the reflection protocol makes on a visitor. A set keeps pointers to descriptors, so
 * the tests declare the descriptors before the sets and thereby destroy them later. Creation goes
 * from hash to descriptor to object, with createReflective adding a check of the expected kind and
 * an error text. The protocol tests use a counting visitor and a reader with nothing loaded to
 * show that an end call follows even when the entries are not visited.
 */
#include "tests/engine/reflection/TestClasses.h"

#include "engine/reflection/ReadLua.h"

#include <gtest/gtest.h>

using namespace ReflectionTest;

namespace {

// A visitor that answers -1 to vectors and counts the calls the protocol makes.
class CountingFunctor : public ReflectiveFunctor {
public:
    // beginVector and beginObject are not overridden, so the base class gives the answers the
    // tests rely on.
    CountingFunctor() : ReflectiveFunctor(true) {}
    // All scalar overloads share one counter: a count of 0 proves that no element or field was
    // visited, whatever its type.
    void reflect(bool*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(uint64_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(int64_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(uint32_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(int32_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(uint16_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(int16_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(uint8_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(int8_t*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(float*, const char*, const FieldAttributes*) override { ++scalars; }
    void reflect(std::string*, const char*, const FieldAttributes*) override { ++scalars; }
    void endVector(const char*) override { ++endVectors; }
    void endObject(const char*) override { ++endObjects; }
    int scalars = 0, endVectors = 0, endObjects = 0;
};

} // namespace

TEST(ClassesSet, LaterRegistrationReplacesAndKeepsOneEntry) {
    // The two descriptors share a name, and so a hash, but describe different classes; the address
    // returned tells which one the set holds.
    Reflective::ClassDescTemplate<AlphaFader> first("Test::Same", nullptr);
    Reflective::ClassDescTemplate<ColorFader> second("Test::Same", nullptr);
    ClassesSet set;
    set.registerClass(&first);
    set.registerClass(&second);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.findClass(djb2Hash("Test::Same")), &second);
}

TEST(ClassesSet, ChildSetsAreSearchedInOrderAfterOwnEntries) {
    Reflective::ClassDescTemplate<AlphaFader> own("Test::Shared", nullptr);
    Reflective::ClassDescTemplate<AlphaFader> inFirst("Test::Shared", nullptr);
    Reflective::ClassDescTemplate<AlphaFader> inSecond("Test::Shared", nullptr);
    Reflective::ClassDescTemplate<AlphaFader> onlyChild("Test::OnlyChild", nullptr);
    ClassesSet parent, first, second;
    first.registerClass(&inFirst);
    second.registerClass(&inSecond);
    second.registerClass(&onlyChild);
    parent.addChild(&first);
    parent.addChild(&second);
    EXPECT_EQ(parent.findClass(djb2Hash("Test::Shared")), &inFirst);
    EXPECT_EQ(parent.findClass(djb2Hash("Test::OnlyChild")), &onlyChild);
    // Registered after the children were added and still found first, so a set's own entries win
    // regardless of when they arrive. Among the children it is the order of addChild that decides.
    parent.registerClass(&own);
    EXPECT_EQ(parent.findClass(djb2Hash("Test::Shared")), &own);
    EXPECT_EQ(parent.findClass(0), nullptr);
}

TEST(ClassesSet, FindsEveryHashWhateverItsTopBit) {
    std::vector<std::string> names;
    // The set holds raw pointers, so each descriptor sits in its own allocation and keeps its
    // address while the vector grows. The names are likewise complete before the first c_str() is
    // taken.
    std::vector<std::unique_ptr<Reflective::ClassDescTemplate<AlphaFader>>> descs;
    ClassesSet set;
    bool high = false, low = false;
    for (int i = 0; i < 64; ++i) names.push_back("Test::Class" + std::to_string(i * 7919));
    for (const std::string& n : names) {
        descs.push_back(std::make_unique<Reflective::ClassDescTemplate<AlphaFader>>(n.c_str(), nullptr));
        set.registerClass(descs.back().get());
        (descs.back()->hashedName & 0x80000000u ? high : low) = true;
    }
    // Makes sure the generated names fall on both sides of 0x80000000; otherwise the lookups below
    // would say nothing about the top bit.
    ASSERT_TRUE(high && low);
    for (const auto& d : descs) EXPECT_EQ(set.findClass(d->hashedName), d.get());
}

TEST(ClassesSet, CreatesOnlyKnownClassesOfTheExpectedKind) {
    const uint32_t color = djb2Hash("Kesto::ColorFader");
    std::string error;
    Reflective* made = createReflective(&testSet(), color, &Effect::classDesc(), &error);
    ASSERT_NE(made, nullptr);
    // The result is a Reflective pointer, so it is first cast to Effect, the kind that was asked
    // for, and only then tested for the concrete class. The caller owns the object and deletes it.
    EXPECT_NE(dynamic_cast<ColorFader*>(static_cast<Effect*>(made)), nullptr);
    delete static_cast<Effect*>(made);

    EXPECT_EQ(createReflective(&testSet(), djb2Hash("Kesto::Nobody"), &Effect::classDesc(), &error), nullptr);
    EXPECT_NE(error.find("Unknown class"), std::string::npos);
    // This class is known to the set but is not an Effect, so it fails at the kind check with a
    // different message from the unknown hash above.
    EXPECT_EQ(createReflective(&testSet(), djb2Hash("Kesto::Unrelated"), &Effect::classDesc(), &error), nullptr);
    EXPECT_NE(error.find("is not a"), std::string::npos);
    // create takes the address of the hash, which is why it needs a variable. An unknown hash
    // gives null.
    const uint32_t hash = djb2Hash("Kesto::Nobody");
    EXPECT_EQ(testSet().create(&hash), nullptr);
}

TEST(ClassesSet, CreationFunctionIsStoredByRegistration) {
    Reflective::ClassDescTemplate<ColorFader> desc("Test::Made", nullptr);
    ClassesSet set;
    // The lambda spells out its return type because it would otherwise return ColorFader*. The
    // level of 42 proves that this function made the object.
    set.registerClass(&desc, []() -> Reflective* {
        auto* c = new ColorFader();
        c->level = 42;
        return c;
    });
    const uint32_t hash = desc.hashedName;
    auto* made = static_cast<ColorFader*>(static_cast<Effect*>(set.create(&hash)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->level, 42);
    delete made;
    EXPECT_STREQ(lookupHashedName(hash), "Test::Made");
}

TEST(ReflectProtocol, VectorAnsweredMinusOneIsLeftUntouched) {
    CountingFunctor f;
    std::vector<int32_t> v{1, 2, 3};
    // An answer of -1 means neither resizing nor visiting the elements, yet endVector is still
    // called once. The object below behaves alike: its fields are skipped, but endObject arrives.
    reflectField(f, v, "v");
    EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(f.endVectors, 1);
    EXPECT_EQ(f.scalars, 0);
    Pos pos;
    reflectField(f, pos, "pos");
    EXPECT_EQ(f.endObjects, 1);
    EXPECT_EQ(f.scalars, 0);
}

TEST(ReflectProtocol, AttributesFindTheFirstEntryOfAKind) {
    // The clamp's upper bound is kept in b, and add puts a second kind beside it without
    // disturbing the first. A null attribute list counts as having none.
    FieldAttributes a = FieldAttributes::intClamp(1, 2);
    a.add(kFieldOneLine);
    ASSERT_NE(a.find(kFieldIntClamp), nullptr);
    EXPECT_EQ(a.find(kFieldIntClamp)->b.i, 2);
    EXPECT_TRUE(hasAttribute(&a, kFieldOneLine));
    EXPECT_FALSE(hasAttribute(&a, kFieldInline));
    EXPECT_FALSE(hasAttribute(nullptr, kFieldOneLine));
}

TEST(ReflectProtocol, VisitorsTakeTheEntriesWithTheObject) {
    // With no file loaded, the reader refuses the object and reports 0 entries for the vector.
    // Each begin is still paired with its end, as the protocol does.
    ReadLua reader;
    Pos pos;
    std::vector<int32_t> v;
    EXPECT_FALSE(reader.beginObject(&pos, &Pos::classDesc(), "pos", nullptr));
    reader.endObject(&pos, "pos");
    EXPECT_EQ(reader.beginVector(&v, 0, "v", nullptr), 0);
    reader.endVector("v");
}
