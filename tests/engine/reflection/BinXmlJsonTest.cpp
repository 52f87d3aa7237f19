/*
 * Runs small objects through the binary, XML and JSON visitors and compares the resulting fields,
 * text and error messages with exact expectations. An object's reflect() names its fields in a
 * fixed order, and the same method serves for reading and writing. The binary data carries no
 * keys, so that order is its layout, while XML and JSON members are found by name. A reader gets
 * its source first, is then passed over the object, and is asked afterwards whether it failed.
 * Several objects start from telling defaults, so that a field left alone differs from one that
 * was read.
 */
#include "tests/engine/reflection/TestClasses.h"

#include "engine/reflection/JReflect.h"
#include "engine/reflection/ReadBin.h"
#include "engine/reflection/ReadXml.h"

#include <gtest/gtest.h>

#include <array>

using namespace ReflectionTest;

namespace {

// The class set has to be in place before reflectTop, because a typed pointer in the data is only
// a class hash that the reader looks up there. The reader is passed in by the caller so that its
// error state and remaining byte count can be examined afterwards.
template <class T>
void readBin(ReadBin& reader, T& object, const std::vector<uint8_t>& bytes) {
    reader.setClassesSet(&testSet());
    reader.setSource(bytes.data(), bytes.size());
    reflectTop(reader, object, "");
}

struct BinRecord : Reflective {
    KESTO_REFLECTIVE_CLASS();
    // The order of these calls is the byte layout the tests spell out by hand. Moving or inserting
    // a field shifts the meaning of all bytes after it, so the byte lists below must change with
    // it.
    void reflect(ReflectiveFunctor& f) {
        reflectField(f, ids, "ids");
        reflectField(f, fx, "fx");
        reflectField(f, flag, "flag");
        reflectField(f, small, "small");
        reflectField(f, bytes, "bytes");
        reflectField(f, name, "name");
        reflectField(f, tail, "tail");
    }
    std::vector<uint32_t> ids;
    // Stored as a four-byte class hash followed by that class's own fields; a hash of 0 stands for
    // a null pointer and has no fields after it.
    std::unique_ptr<Effect> fx;
    bool flag = false;
    int16_t small = 0;
    std::array<uint8_t, 2> bytes{};
    std::string name;
    // The default has four different non-zero bytes, so a read that replaces only some of them can
    // be seen.
    uint32_t tail = 0xAABBCCDDu;
};
KESTO_DEFINE_CLASS_DESC(BinRecord, "BinRecord", nullptr)

std::vector<uint8_t> u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// The left operand is taken by value, so a chain of sums extends a copy and the pieces end up in
// the order they are written.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Binary

TEST(ReadBin, KeylessFieldsAnOverlongByteArrayAndATypedPointer) {
    // In order: count 2 with ids 10 and 11, null fx, flag 0x7F (a non-zero byte is true), small as
    // FE FF, which is 0xFFFE or -2, then count 3 for a two-byte array. The leftover byte 3 joins
    // the next three bytes 2, 0, 0 into a name length of 0x0203 = 515, far more than the seven
    // bytes that remain, so the read fails there.
    const std::vector<uint8_t> bytes = std::vector<uint8_t>{2, 0, 0, 0, 0x0A, 0, 0, 0, 0x0B, 0, 0, 0} + u32(0) +
                                       std::vector<uint8_t>{0x7F, 0xFE, 0xFF} + u32(3) +
                                       std::vector<uint8_t>{1, 2, 3} + u32(2) + std::vector<uint8_t>{'h', 'i'} + u32(9);
    BinRecord r;
    ReadBin reader;
    readBin(reader, r, bytes);
    // The third announced byte does not fit the array: it is read as the first byte of the name's length.
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(r.ids, (std::vector<uint32_t>{10, 11}));
    EXPECT_EQ(r.fx, nullptr);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.small, -2);
    EXPECT_EQ(r.bytes, (std::array<uint8_t, 2>{1, 2}));

    BinRecord exact;
    ReadBin again;
    // No ids, then the class hash followed directly by ColorFader's level 7 and its
    // length-prefixed tint. The bytes 0, 5, 0 are flag false and the 16-bit small 5. The array
    // count now equals the array's size, so the following fields stay aligned and no byte is left
    // over.
    readBin(again, exact,
            u32(0) + u32(djb2Hash("Kesto::ColorFader")) + u32(7) + u32(3) + std::vector<uint8_t>{'r', 'e', 'd'} +
                std::vector<uint8_t>{0, 5, 0} + u32(2) + std::vector<uint8_t>{4, 5} + u32(2) +
                std::vector<uint8_t>{'o', 'k'} + u32(9));
    EXPECT_FALSE(again.failed()) << again.getErrorText();
    EXPECT_EQ(again.bytesLeft(), 0u);
    auto* color = dynamic_cast<ColorFader*>(exact.fx.get());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->level, 7);
    EXPECT_EQ(color->tint, "red");
    EXPECT_FALSE(exact.flag);
    EXPECT_EQ(exact.small, 5);
    EXPECT_EQ(exact.name, "ok");
    EXPECT_EQ(exact.tail, 9u);
}

TEST(ReadBin, StopsOnBadCountsUnknownClassesAndShortData) {
    // Each case ends at a different stage of the record, and error is a fragment that must occur
    // in the message. In the last one flag, small and the array count use up seven of the nine
    // trailing bytes, so the data stops two bytes into the name's length.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"count beyond the data", u32(1000) + u32(1), "Count 1000"},
        {"unknown class", u32(0) + u32(djb2Hash("Kesto::Nobody")) + u32(1) + u32(2), "Unknown class"},
        {"class of another kind", u32(0) + u32(djb2Hash("Kesto::Unrelated")) + u32(1), "is not a"},
        {"string beyond the data", u32(0) + u32(0) + std::vector<uint8_t>{1, 0, 0} + u32(0) + u32(0xFFFFFFF0u), "String"},
        {"data ends inside a field", u32(0) + u32(0) + std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0x11},
         "Unexpected end"},
    };
    for (const Case& c : cases) {
        BinRecord r;
        ReadBin reader;
        readBin(reader, r, c.bytes);
        EXPECT_TRUE(reader.failed()) << c.what;
        EXPECT_NE(reader.getErrorText().find(c.error), std::string::npos) << c.what << ": " << reader.getErrorText();
        // Holds in all cases: a hash that is unknown or of the wrong kind must leave the pointer
        // null, not half made.
        EXPECT_EQ(r.fx, nullptr) << c.what;
        EXPECT_TRUE(r.name.empty()) << c.what;
    }
    // The field that the data ends in keeps its upper bytes.
    BinRecord r;
    ReadBin reader;
    // Everything before tail is complete and empty, which leaves the single byte 0x11 for a
    // four-byte field. It replaces the lowest byte of the default, turning 0xAABBCCDD into
    // 0xAABBCC11.
    readBin(reader, r, u32(0) + u32(0) + std::vector<uint8_t>{1, 0, 0} + u32(0) + u32(0) + std::vector<uint8_t>{0x11});
    EXPECT_EQ(r.tail, 0xAABBCC11u);
}

// ---------------------------------------------------------------------------------------------
// XML

namespace {

struct SaveData : Reflective {
    KESTO_REFLECTIVE_CLASS();
    // The object owns both raw pointers, whether a test or the reader filled them. The comma runs
    // the two deletes in turn, and deleting a null pointer does nothing.
    ~SaveData() { delete fx, delete none; }
    void reflect(ReflectiveFunctor& f) {
        reflectField(f, level, "level");
        reflectField(f, on, "on");
        reflectField(f, rate, "rate");
        reflectField(f, stamp, "stamp");
        reflectField(f, ids, "ids");
        reflectField(f, fx, "fx");
        reflectField(f, none, "none");
    }
    int32_t level = 0;
    bool on = false;
    float rate = 0;
    // XML carries 64-bit values as two 32-bit halves, under the field's name with __low__ and
    // __high__ appended.
    uint64_t stamp = 0;
    std::vector<int32_t> ids;
    Effect* fx = nullptr;
    Effect* none = nullptr;
};
KESTO_DEFINE_CLASS_DESC(SaveData, "SaveData", nullptr)

const char kSaveText[] =
    "<data level=\"12\" on=\"true\" rate=\"0.5\" stamp__low__=\"7\" stamp__high__=\"1\">\n"
    "    <ids>\n"
    "        <ELEMENT value=\"5\" />\n"
    "        <ELEMENT value=\"6\" />\n"
    "    </ids>\n"
    "    <fx __type__=\"Kesto::AlphaFader\" />\n"
    "    <none __type__=\"null\" />\n"
    "</data>\n";

struct Numbers : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) {
        reflectField(f, big, "big");
        reflectField(f, u32, "u32");
        reflectField(f, yes, "yes");
        reflectField(f, two, "two");
        reflectField(f, name, "name");
        reflectField(f, pos, "pos");
        reflectField(f, list, "list");
    }
    uint64_t big = 0;
    // Inside this struct the member hides the free helper u32() declared above.
    uint32_t u32 = 0;
    bool yes = false;
    // Starts true, so the later check on it states that the text "2" does not turn it false.
    bool two = true;
    HashedName name;
    Pos pos;
    std::vector<int32_t> list;
};
KESTO_DEFINE_CLASS_DESC(Numbers, "Numbers", nullptr)

} // namespace

TEST(Xml, AttributesElementsAndTypedPointerWrittenExactlyAndReadBack) {
    SaveData out;
    out.level = 12;
    out.on = true;
    out.rate = 0.5f;
    // Sets both halves to different values, high 1 and low 7, so exchanged halves would show up in
    // the text.
    out.stamp = (uint64_t(1) << 32) + 7;
    out.ids = {5, 6};
    out.fx = new AlphaFader();
    WriteXml writer;
    reflectTop(writer, out, "data");
    // The whole text is compared, so attribute order, indentation and the final line break count
    // too. Scalars become attributes of the parent in reflect() order; vectors and pointers become
    // child elements, and a null pointer is still written, with the type "null".
    EXPECT_EQ(writer.getText(), kSaveText);

    SaveData in;
    // The class set is needed to turn the __type__ of fx into an object. The readers for Numbers
    // go without one, as that struct has no pointers.
    ReadXml reader(&testSet());
    ASSERT_TRUE(reader.parse(kSaveText));
    reflectTop(reader, in, nullptr);
    EXPECT_EQ(in.level, 12);
    EXPECT_TRUE(in.on);
    EXPECT_EQ(in.rate, 0.5f);
    EXPECT_EQ(in.stamp, out.stamp);
    EXPECT_EQ(in.ids, out.ids);
    EXPECT_NE(dynamic_cast<AlphaFader*>(in.fx), nullptr);
    EXPECT_EQ(in.none, nullptr);
}

TEST(Xml, NumberFormsRoundTrip) {
    Numbers out;
    // The halves are written as signed decimals: the low one, 0x80000002, is 2147483650 -
    // 4294967296 = -2147483646. For the same reason 0xFFFFFFFF appears as -1, and reading must
    // bring back the same bits.
    out.big = 0x00000001'80000002ull;
    out.u32 = 0xFFFFFFFFu;
    out.name = HashedName(0x1234u);
    WriteXml writer;
    reflectTop(writer, out, "data");
    const std::string text = writer.getText();
    EXPECT_NE(text.find("big__low__=\"-2147483646\""), std::string::npos) << text;
    EXPECT_NE(text.find("u32=\"-1\""), std::string::npos) << text;
    // The name was made from a bare number, so its hash is written in decimal, 0x1234 = 4660. The
    // next search includes the equals sign and quote, so name__hash__ does not match it.
    EXPECT_NE(text.find("name__hash__=\"4660\""), std::string::npos) << text;
    EXPECT_EQ(text.find("name=\""), std::string::npos) << text;

    Numbers in;
    ReadXml reader;
    ASSERT_TRUE(reader.parse(text.c_str()));
    reflectTop(reader, in, nullptr);
    EXPECT_EQ(in.big, out.big);
    EXPECT_EQ(in.u32, out.u32);
    EXPECT_EQ(in.name.value, 0x1234u);
}

TEST(Xml, ReaderAcceptsTheAlternativeForms) {
    Numbers n;
    ReadXml reader;
    // A scalar may be a child element with a value attribute instead of an attribute of the
    // parent, and the tags of list entries do not matter. Low -1 and high 2 combine to
    // 0x00000002FFFFFFFF. Of two lists with the same name only the first is read, giving 1 and 2
    // without the 3.
    ASSERT_TRUE(reader.parse(
        "<d yes=\"Yes\" two=\"2\" name=\"hero\">"
        "<big value__low__=\"-1\" value__high__=\"2\" /><u32 value=\"9\" />"
        "<list><a value=\"1\" /><b value=\"2\" /></list><list><c value=\"3\" /></list></d>"));
    reflectTop(reader, n, nullptr);
    EXPECT_TRUE(n.yes);
    EXPECT_TRUE(n.two);
    EXPECT_EQ(n.big, 0x00000002'FFFFFFFFull);
    EXPECT_EQ(n.u32, 9u);
    EXPECT_EQ(n.name.value, djb2Hash("hero"));
    EXPECT_EQ(n.list, (std::vector<int32_t>{1, 2}));

    WriteXml writer;
    std::vector<int32_t> a{1}, b{2};
    // The root is opened and closed by hand, so that two vectors can be written under one name.
    // The writer puts the second one's entries into the existing list element and does not start
    // another.
    writer.beginObject(nullptr, "d", nullptr);
    reflectField(writer, a, "list");
    reflectField(writer, b, "list");
    writer.endObject("d");
    EXPECT_EQ(writer.getText(),
              "<d>\n    <list>\n        <ELEMENT value=\"1\" />\n        <ELEMENT value=\"2\" />\n"
              "    </list>\n</d>\n");
}

TEST(Xml, MissingRootOrObjectElementFailsCleanly) {
    // The inputs are no text, a prolog and comment without a root, tags that do not match, and
    // plain words. Reflecting over the failed reader is still allowed and leaves the field at its
    // default.
    for (const char* text : {"", "<?xml version=\"1.0\" ?><!-- nothing -->", "<a><b></a>", "not xml"}) {
        Numbers n;
        ReadXml reader;
        EXPECT_FALSE(reader.parse(text)) << text;
        EXPECT_TRUE(reader.failed());
        reflectTop(reader, n, nullptr);
        EXPECT_EQ(n.u32, 0u);
    }
    // The object element "pos" is missing: its x is not taken from the enclosing element.
    Numbers n;
    ReadXml reader;
    ASSERT_TRUE(reader.parse("<d x=\"5\" u32=\"3\" />"));
    reflectTop(reader, n, nullptr);
    EXPECT_EQ(n.pos.x, 0);
    EXPECT_EQ(n.u32, 3u);
    // A sized text of no bytes is empty, even when what follows it in memory is a document.
    const char sized[] = "<d u32=\"3\" />";
    // An explicit size of 0 means no text at all, unlike the calls above that pass no size. A null
    // pointer fails even with a size of 4.
    ReadXml empty;
    EXPECT_FALSE(empty.parse(sized, 0));
    EXPECT_FALSE(empty.parse(nullptr, 4));
    ReadXml missing;
    EXPECT_FALSE(missing.loadFile("no_such.xml"));
    EXPECT_FALSE(missing.loadFile("../TestClasses.h"));
}

// ---------------------------------------------------------------------------------------------
// JSON

namespace {

struct Ghost {
    // Takes the common base of JReader and JWriter, so one list of members both loads and saves.
    // Array entries have no key, hence the null name in the callback that handles one element of
    // path. The two cell numbers travel as an object with the members x and y.
    void reflect(JReflect& j) {
        j.reflect(&speed, "speed");
        j.reflect(&name, "name");
        j.reflect(&ratio, "ratio");
        j.reflect(&alive, "alive");
        j.reflect(&id, "id");
        j.reflect(&mask, "mask");
        j.reflectInt2(cell, "cell");
        reflectJsonVector(j, path, "path", [&](int32_t& v) { j.reflect(&v, nullptr); });
    }
    int32_t speed = 0;
    std::string name;
    float ratio = 0;
    bool alive = false;
    int64_t id = 0;
    uint32_t mask = 0;
    int32_t cell[2] = {0, 0};
    std::vector<int32_t> path;
};

// The last argument chooses indented text; the tests pass false to get the compact form.
std::string pretty(const JWriter& w) {
    std::string text;
    JReflect::writeDocumentToString(w, text, true);
    return text;
}

} // namespace

TEST(Json, WritesOnlyTheDifferencesFromTheBase) {
    JReader base(
        "{ \"speed\": 4, \"name\": \"ghost\", \"ratio\": 0.5, \"alive\": false, \"id\": 1, \"mask\": 0,"
        " \"cell\": { \"x\": 0, \"y\": 0 } }");
    ASSERT_TRUE(base.parsed());
    Ghost g;
    g.speed = 4;
    g.name = "blue";
    // 0.5 has an exact binary form, so the float equals the base's number and is left out of the
    // differences.
    g.ratio = 0.5f;
    g.id = 1;
    JWriter writer;
    // The base has to be set before any member is written, since each value is compared as it
    // comes. Only name differs here; the empty path, which the base lacks, is not written either.
    writer.setBase(base.getCurrent());
    writer.beginObject(nullptr);
    g.reflect(writer);
    EXPECT_EQ(pretty(writer), "{\n    \"name\": \"blue\"\n}");
    // The base read first and the differences over it give the object back.
    Ghost layered;
    // Order matters: the base fills the fields, then the layer replaces only name, because a
    // member that is absent keeps the field's value.
    layered.reflect(base);
    std::string diff;
    JReflect::writeDocumentToString(writer, diff, false);
    JReader layer(diff.c_str());
    layered.reflect(layer);
    EXPECT_EQ(layered.speed, g.speed);
    EXPECT_EQ(layered.name, g.name);
    EXPECT_EQ(layered.ratio, g.ratio);
    EXPECT_EQ(layered.id, g.id);

    // Without a base, members are written even when zero or false, as alive and mask show.
    JWriter full;
    g.cell[0] = 3;
    g.cell[1] = 4;
    g.path = {7, 8};
    g.reflect(full);
    std::string compact;
    JReflect::writeDocumentToString(full, compact, false);
    EXPECT_EQ(compact,
              "{\"speed\":4,\"name\":\"blue\",\"ratio\":0.5,\"alive\":false,\"id\":1,\"mask\":0,"
              "\"cell\":{\"x\":3,\"y\":4},\"path\":[7,8]}");
    Ghost back;
    JReader reader(compact.c_str());
    back.reflect(reader);
    EXPECT_EQ(back.speed, 4);
    EXPECT_EQ(back.name, "blue");
    EXPECT_EQ(back.ratio, 0.5f);
    EXPECT_EQ(back.cell[0], 3);
    EXPECT_EQ(back.cell[1], 4);
    EXPECT_EQ(back.path, g.path);
}

TEST(Json, MembersOfAnotherTypeLeaveFieldsUnchanged) {
    // Nothing is converted: 1 is not a bool, 1.5 is not an integer, -1 does not fit an unsigned
    // mask, and an object is not an array. The fields below get non-default values first, so that
    // any overwrite would show.
    JReader reader(
        "{ \"speed\": \"fast\", \"name\": 3, \"ratio\": \"x\", \"alive\": 1, \"id\": 1.5, \"mask\": -1,"
        " \"cell\": 5, \"path\": { \"a\": 1 } }");
    Ghost g;
    g.speed = 9;
    g.name = "keep";
    g.ratio = 2;
    g.alive = true;
    g.id = 3;
    g.mask = 4;
    g.path = {1};
    g.reflect(reader);
    EXPECT_EQ(g.speed, 9);
    EXPECT_EQ(g.name, "keep");
    EXPECT_EQ(g.ratio, 2);
    EXPECT_TRUE(g.alive);
    EXPECT_EQ(g.id, 3);
    EXPECT_EQ(g.mask, 4u);
    EXPECT_EQ(g.path, (std::vector<int32_t>{1}));
    JReader broken("[1, 2");
    EXPECT_FALSE(broken.parsed());
    g.reflect(broken);
    EXPECT_EQ(g.speed, 9);
}

TEST(Json, EmptyContainersDisappear) {
    JWriter writer;
    uint32_t n = 0;
    writer.beginArray("ids", &n);
    writer.endArray("ids");
    writer.beginObject("gone");
    // The second argument decides what happens to an object without members: true removes it,
    // false keeps it as {}. An array without entries is dropped with no such choice.
    writer.endObject("gone", true);
    writer.beginObject("kept");
    writer.endObject("kept", false);
    EXPECT_EQ(pretty(writer), "{\n    \"kept\": {}\n}");
}

TEST(Json, CharsAreCutToTheCapacity) {
    JReader reader("{ \"t\": \"abcdef\" }");
    // Filled without a terminator, so the string comparison depends on the reader writing one.
    // Four bytes hold "abc" and the terminator, and the rest of "abcdef" is cut. A missing member
    // empties the buffer, whereas the other fields keep their value.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    reader.reflectChars(buffer, sizeof buffer, "t");
    EXPECT_STREQ(buffer, "abc");
    reader.reflectChars(buffer, sizeof buffer, "missing");
    EXPECT_STREQ(buffer, "");
    JWriter writer;
    char text[8] = "hey";
    writer.reflectChars(text, sizeof text, "t");
    std::string out;
    JReflect::writeDocumentToString(writer, out, false);
    EXPECT_EQ(out, "{\"t\":\"hey\"}");
}
