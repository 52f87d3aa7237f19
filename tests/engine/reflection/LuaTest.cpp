/*
 * Tests the Lua side of reflection in three steps: running scripts, reading objects from Lua
 * tables and writing objects as Lua text. A script is loaded and run first; reflectTop then walks
 * an object through its own reflect method, and the reader or writer handles each field by its
 * name. The fixture sets the resource root before each test, because file names are resolved
 * against it. Readers that have to create objects from a type name are given testSet() before they
 * load. Several tests feed the writer's text back to a reader, so the two must agree on the
 * format.
 */
#include "tests/engine/reflection/TestClasses.h"

#include "engine/reflection/LuaScript.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace ReflectionTest;

namespace {

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override { useTestDataRoot(); }

    // Runs text and answers the global key as a number (NaN when it is not one).
    static double globalNumber(LuaScript& script, const char* key) {
        // NaN is unequal to every number, itself included, so a global that is missing or not a
        // number fails any EXPECT_EQ made on it.
        double n = NAN;
        script.pushValue(key, 0);
        script.getNumber(n);
        script.pop();
        return n;
    }
    // The text runs only if it compiled, so false stands for a syntax error as well as for an
    // error at run time. A length of 0 lets loadBuffer measure the text itself.
    static bool runs(LuaScript& script, const char* text) { return script.loadBuffer(text, 0) && script.run(); }
};

} // namespace

namespace {
// Covers the field shapes that Params lacks: an object inlined into its parent's table, owned
// pointers in a vector and nested vectors. The list starts as {4} so that a test can tell an
// untouched vector from an emptied one.
struct Holder : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) {
        static const FieldAttributes inl = FieldAttributes::inlineObject();
        reflectField(f, flat, "flat", &inl);
        reflectField(f, list, "list");
        reflectField(f, effects, "effects");
        reflectField(f, grid, "grid");
    }
    Pos flat;
    std::vector<int32_t> list{4};
    std::vector<std::unique_ptr<Effect>> effects;
    std::vector<std::vector<int32_t>> grid;
};
KESTO_DEFINE_CLASS_DESC(Holder, "Holder", nullptr)
} // namespace

// ---------------------------------------------------------------------------------------------
// Script runner

TEST_F(LuaTest, EngineFunctionsHashAndReport) {
    LuaScript script;
    ASSERT_TRUE(runs(script,
                     "a = StringHash('abc') b = StringHash() c = StringHash('') "
                     "d = FNV1('') e = FNV1() f = FNV1('a') g = StringHash(12)"));
    // A missing argument hashes to 0 in both functions. An empty text gives 0 from StringHash but
    // the starting value 0x811c9dc5 from FNV1, and the number 12 is hashed as the text "12".
    EXPECT_EQ(globalNumber(script, "a"), djb2Hash("abc"));
    EXPECT_EQ(globalNumber(script, "b"), 0);
    EXPECT_EQ(globalNumber(script, "c"), 0);
    EXPECT_EQ(globalNumber(script, "d"), 0x811c9dc5u);
    EXPECT_EQ(globalNumber(script, "e"), 0);
    // FNV1 multiplies first and then mixes in the byte, in wrapping 32-bit arithmetic; the other
    // order would give another hash.
    EXPECT_EQ(globalNumber(script, "f"), (0x811c9dc5u * 16777619u) ^ 'a');
    EXPECT_EQ(globalNumber(script, "g"), djb2Hash("12"));
    EXPECT_STREQ(lookupHashedName(djb2Hash("abc")), "abc");

    testing::internal::CaptureStdout();
    // print shows a missing argument as nil, while warning prints nothing for a missing or nil
    // one. Values they cannot print, a table and a boolean here, raise an error and make the run
    // fail.
    ASSERT_TRUE(runs(script, "print() print(4) warning() warning(nil) warning('w')"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nil\n4\n[WARNING] w\n");
    EXPECT_FALSE(runs(script, "print({})"));
    EXPECT_FALSE(runs(script, "warning(true)"));
}

TEST_F(LuaTest, IncludesKeepOrShareGlobals) {
    LuaScript script;
    ASSERT_TRUE(script.loadFile("include_main.lua") && script.run()) << script.getErrorText();
    EXPECT_EQ(globalNumber(script, "localX"), 1);
    EXPECT_EQ(globalNumber(script, "localSeesIncluder"), 5);
    // The two ways of including differ in x: it is still 5 after the local include and becomes 1
    // after the global one.
    EXPECT_EQ(globalNumber(script, "xAfterLocal"), 5);
    EXPECT_EQ(globalNumber(script, "xAfterGlobal"), 1);
    EXPECT_EQ(globalNumber(script, "sub"), 77);
    bool flag = false;
    script.pushValue("envAfterLocalIsNil", 0);
    // getBool tells whether a boolean was there and flag tells which one, so both are needed, in
    // this order.
    EXPECT_TRUE(script.getBool(flag) && flag);
    script.pushValue("envAfterGlobalIsNil", 0);
    EXPECT_TRUE(script.getBool(flag) && flag);
}

TEST_F(LuaTest, FailuresGiveFalseWithMessageAndFileName) {
    // The part must appear in the error text. ../TestClasses.h exists right above the data folder,
    // yet it gets the same answer as a missing file because it lies outside the root.
    struct Case {
        const char* file;
        const char* part;
    } cases[] = {
        {"syntax_error.lua", "syntax_error.lua:1:"},
        {"runtime_error.lua", "runtime_error.lua"},
        {"include_missing.lua", "Problem including file no_such_file.lua"},
        {"include_outside.lua", "Problem including file ../ClassesSetTest.cpp"},
        {"no_such.lua", "ERROR : File not found\n"},
        {"../TestClasses.h", "ERROR : File not found\n"},
    };
    for (const Case& c : cases) {
        ReadLua reader;
        reader.setClassesSet(&testSet());
        EXPECT_FALSE(reader.loadFile(c.file)) << c.file;
        EXPECT_NE(reader.errorText.find(c.part), std::string::npos) << c.file << ": " << reader.errorText;
        // Reading after a failed load changes nothing.
        Holder h;
        // A reader with a loaded script empties a vector whose value is not a table, so a list
        // that is still {4} shows that a failed reader does not touch the object.
        reflectTop(reader, h, "params");
        reflectField(reader, h.flat.x, "x");
        EXPECT_EQ(h.list, std::vector<int32_t>{4});
    }
}

TEST_F(LuaTest, DataStateOffersNoSystemAccess) {
    LuaScript script;
    ASSERT_TRUE(runs(script,
                     "n = 0 for _, v in ipairs({ io, os.execute, os.remove, os.getenv, package, require, debug,"
                     " string.dump, dofile == nil and 1 or nil }) do n = n + 1 end "
                     "t = os.time() and 1 or 0"));
    EXPECT_EQ(globalNumber(script, "n"), 0);
    // os itself stays available to scripts, with its time function.
    EXPECT_EQ(globalNumber(script, "t"), 1);
    // Precompiled chunks are refused, directly and through load.
    EXPECT_FALSE(script.loadBuffer("\x1bLua\x52\x00", 6));
    // The escapes are decimal, 27 and 82 being 0x1b and 0x52, so load gets the same bytes as
    // loadBuffer above. load returns nil and a message instead of raising, and assert turns that
    // into a failed run.
    EXPECT_FALSE(runs(script, "assert(load('\\27Lua\\82\\0'))"));
    EXPECT_NE(script.getErrorText().find("binary"), std::string::npos) << script.getErrorText();
    ASSERT_TRUE(runs(script, "f = load('return 5') v = f()"));
    EXPECT_EQ(globalNumber(script, "v"), 5);
    // Absolute paths and climbing out of the root are refused.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runs(script, "assert(loadfile('/etc/passwd'))"));
    // The sub/.. part cancels out and the next .. leaves the root, where LuaTest.cpp does exist.
    // The path therefore has to be judged as a whole and not by how it starts.
    EXPECT_FALSE(runs(script, "assert(loadfile('sub/../../LuaTest.cpp'))"));
    testing::internal::GetCapturedStdout();
}

TEST_F(LuaTest, LimitsStopRunawayScripts) {
    LuaScript script;
    // Allows 100000 instructions and 8 << 20 = 8388608 bytes. The endless loop must report the
    // instruction limit; for the growing table the test asks only that the run fails.
    script.setLimits(100000, 8 << 20);
    EXPECT_FALSE(runs(script, "while true do end"));
    EXPECT_NE(script.getErrorText().find("instruction limit"), std::string::npos);
    EXPECT_FALSE(runs(script, "t = {} for i = 1, 1e7 do t[i] = i end"));
    // A script that was stopped leaves the LuaScript usable for the next one.
    EXPECT_TRUE(runs(script, "x = 1"));
}

TEST_F(LuaTest, NavigationReportsPathAndSurvivesHostileTables) {
    LuaScript script;
    ASSERT_TRUE(runs(script,
                     "sound_bank = { {}, {}, { name = '' } } "
                     "bad = setmetatable({}, { __index = function() error('no') end })"));
    ASSERT_TRUE(script.pushField("sound_bank"));
    // Indices count from 1 as in Lua, so 3 is the table that holds the empty name.
    ASSERT_TRUE(script.pushIndex(3));
    std::string path, text = "kept";
    // The path leaves out the outermost table. That is sound_bank itself here, which gives "3.",
    // but the returned table in the last part of this test, which gives "sound_bank, 3.".
    script.getPath(path);
    EXPECT_EQ(path, "3.");
    script.pushValue("name", 0);
    // An empty text counts as no value: the call answers false and leaves the caller's string
    // alone.
    EXPECT_FALSE(script.getString(text));
    EXPECT_EQ(text, "kept");
    script.popTable();
    // A failed push opens no level, so the single popTable after it closes sound_bank and brings
    // the depth to 0.
    EXPECT_FALSE(script.pushIndex(4));
    script.popTable();
    EXPECT_EQ(script.getDepth(), 0);
    ASSERT_TRUE(script.pushField("bad"));
    // The __index function raises an error, which must come back as false and not escape from the
    // lookup.
    EXPECT_FALSE(script.pushField("anything"));
    script.popTable();

    ASSERT_TRUE(runs(script, "return { sound_bank = { {}, {}, {} } }"));
    ASSERT_TRUE(script.pushField("sound_bank"));
    ASSERT_TRUE(script.pushIndex(3));
    script.getPath(path);
    EXPECT_EQ(path, "sound_bank, 3.");
}

// ---------------------------------------------------------------------------------------------
// Reader

TEST_F(LuaTest, ReadsParametersInBothFileForms) {
    for (const char* file : {"params_globals.lua", "params_return.lua"}) {
        Params p;
        ReadLua reader;
        reader.setClassesSet(&testSet());
        ASSERT_TRUE(reader.loadFile(file)) << reader.errorText;
        reflectTop(reader, p, "params");
        // The checks come after close, so nothing in p may depend on the script still being open.
        reader.close();
        EXPECT_EQ(p.lives, 3) << file;
        EXPECT_EQ(p.speed, 2.0f) << file;
        EXPECT_EQ(p.steps, (std::vector<int32_t>{1, 2})) << file;
        EXPECT_NE(dynamic_cast<AlphaFader*>(p.effect), nullptr) << file;
        EXPECT_EQ(p.none, nullptr);
    }
}

TEST_F(LuaTest, MissingValuesKeepDefaultsAndMissingTypeIsReported) {
    Params p;
    // The vector starts with a 9 to show that reading replaces its contents and does not append to
    // them.
    p.steps = {9};
    ReadLua reader;
    reader.setClassesSet(&testSet());
    ASSERT_TRUE(reader.loadFile("params_sparse.lua"));
    reflectTop(reader, p, "params");
    EXPECT_EQ(p.lives, 1);
    // The default is 1, so this 0 is not a kept default; it is the low end of the field's clamp
    // from 0 to 2.
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_TRUE(p.steps.empty());
    EXPECT_EQ(p.effect, nullptr);
    EXPECT_EQ(reader.errorText, "The \"__type__\" attribute is missing.");
    // The location names the field whose table has no type, and the pointer stays null.
    EXPECT_EQ(reader.errorLocation, "effect.");
}

TEST_F(LuaTest, ConvertsAndClampsScalars) {
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The clamp comes before
    // narrowing: 300 becomes 100 in u8, where narrowing first would give 44. u64 keeps just the
    // low 32 bits, so 2^32 + 5 reads as 5, while i64 holds -2^40 in full. Text that spells a
    // number is accepted for a number field.
    struct Case {
        const char* text;
        void (*check)(const Scalars&);
    } cases[] = {
        {"i32 = 2.9, i8 = -2.9", [](const Scalars& s) { EXPECT_EQ(s.i32, 2); EXPECT_EQ(s.i8, -2); }},
        {"b = 1, s = ''", [](const Scalars& s) { EXPECT_TRUE(s.b); EXPECT_EQ(s.s, "keep"); }},
        {"b = false, s = 12", [](const Scalars& s) { EXPECT_FALSE(s.b); EXPECT_EQ(s.s, "12"); }},
        {"u64 = 2^32 + 5, u32 = -1", [](const Scalars& s) { EXPECT_EQ(s.u64, 5u); EXPECT_EQ(s.u32, 0xffffffffu); }},
        {"u8 = 300, i16 = -9", [](const Scalars& s) { EXPECT_EQ(s.u8, 100); EXPECT_EQ(s.i16, -5); }},
        {"i64 = -2^40, u16 = '7'", [](const Scalars& s) { EXPECT_EQ(s.i64, -(int64_t(1) << 40)); EXPECT_EQ(s.u16, 7); }},
        {"i32 = 1e300, i64 = 0/0, fl = 1e300", [](const Scalars& s) {
             // 1e300 does not fit i32 and gives -1, while the float overflows to infinity. 0/0 is
             // NaN and is not read, so i64 keeps its 0.
             EXPECT_EQ(s.i32, -1); EXPECT_EQ(s.i64, 0); EXPECT_TRUE(std::isinf(s.fl)); }},
        {"name = StringHash('hero')", [](const Scalars& s) { EXPECT_EQ(s.name.value, djb2Hash("hero")); }},
    };
    for (const Case& c : cases) {
        Scalars s;
        // Both start away from their defaults, so that a value read as false and a text left alone
        // can be seen.
        s.b = true;
        s.s = "keep";
        ReadLua reader;
        reader.setClassesSet(&testSet());
        const std::string text = std::string("params = { ") + c.text + " }";
        ASSERT_TRUE(reader.loadBuffer(text.c_str(), 0)) << reader.errorText;
        reflectTop(reader, s, "params");
        SCOPED_TRACE(c.text);
        c.check(s);
    }
}

// A value of another type than its field's, or NaN, is not read and is said in a warning; a
// missing value or an empty text keeps the field's value silently.
TEST_F(LuaTest, WrongTypedValuesAreNotReadWithAWarning) {
    struct Case {
        const char* text;
        const char* warning; // "" for none
    } cases[] = {
        {"params = 7", "\"params\" is a number, not a table"},
        {"params = { b = {} }", "\"b\" is a table, not a boolean"},
        {"params = { fl = 0/0 }", "\"fl\" is a number, not a number that is not NaN"},
        {"params = { s = true }", "\"s\" is a boolean, not a string"},
        {"params = { i32 = 'x' }", "\"i32\" is a string, not a number"},
        {"params = { pos = { x = {} } }", "pos, \"x\" is a table, not a number"},
        {"params = { u8 = 3, s = '', fl = 2 }", ""},
    };
    for (const Case& c : cases) {
        Scalars s;
        s.b = true;
        s.fl = 1.5f;
        Params p;
        ReadLua reader;
        reader.setClassesSet(&testSet());
        ASSERT_TRUE(reader.loadBuffer(c.text, 0)) << reader.errorText;
        testing::internal::CaptureStdout();
        // Only Params has a pos field, so the nested case reads into p and the others into s. The
        // object that is not read keeps its starting values and passes the checks below as well.
        if (std::strstr(c.text, "pos")) reflectTop(reader, p, "params");
        else reflectTop(reader, s, "params");
        const std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.text);
        // The case without a warning must print nothing at all, which also covers its empty text.
        if (*c.warning) EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        else EXPECT_EQ(out, "");
        EXPECT_TRUE(s.b);
        // Only the last case holds a number that may be stored; NaN leaves the 1.5 in place.
        EXPECT_EQ(s.fl, std::strstr(c.text, "fl = 2") ? 2.0f : 1.5f);
        EXPECT_EQ(p.pos.x, 0);
    }
}

TEST_F(LuaTest, ReadsInlineObjectsNestedVectorsAndPointerVectors) {
    Holder h;
    ReadLua reader;
    reader.setClassesSet(&testSet());
    ASSERT_TRUE(reader.loadBuffer(
        "h = { x = 6, list = 3, grid = { { 1 }, { 2, 3 } }, effects = {"
        " { __type__ = 'Kesto::ColorFader', level = 2, tint = 'red' },"
        " { __type__ = 'Kesto::Unrelated' }, { __type__ = 'Kesto::Nobody' } } }",
        0));
    reflectTop(reader, h, "h");
    // flat is inlined, so its x is looked up in the table of h itself and not in a table named
    // flat.
    EXPECT_EQ(h.flat.x, 6);
    EXPECT_TRUE(h.list.empty());
    EXPECT_EQ(h.grid, (std::vector<std::vector<int32_t>>{{1}, {2, 3}}));
    // Entries that cannot be created keep their place as null, so positions still match the Lua
    // table. Unrelated is registered but is no Effect, and Nobody is not registered at all.
    ASSERT_EQ(h.effects.size(), 3u);
    auto* color = dynamic_cast<ColorFader*>(h.effects[0].get());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->level, 2);
    EXPECT_EQ(color->tint, "red");
    EXPECT_EQ(h.effects[1], nullptr);
    EXPECT_EQ(h.effects[2], nullptr);
    EXPECT_NE(reader.errorText.find("Unknown class"), std::string::npos);
}

TEST_F(LuaTest, PointerReadTwiceReplacesTheFirstObject) {
    // The count is shared by all tests in the process, so the checks are made against its value at
    // the start.
    const int before = Effect::s_live;
    {
        Params p;
        for (int i = 0; i < 2; ++i) {
            ReadLua reader;
            reader.setClassesSet(&testSet());
            ASSERT_TRUE(reader.loadFile("params_globals.lua"));
            reflectTop(reader, p, "params");
            // The second read has to delete the first object before or after storing its own; a
            // leak would make this before + 2.
            EXPECT_EQ(Effect::s_live, before + 1);
        }
    }
    EXPECT_EQ(Effect::s_live, before);
}

TEST_F(LuaTest, HostileTablesReadAsMissing) {
    Params p;
    ReadLua reader;
    reader.setClassesSet(&testSet());
    ASSERT_TRUE(reader.loadBuffer(
        "local s = {} for i = 0, 30 do s[2^i] = i end "
        "params = setmetatable({ steps = s }, { __index = function() error('x') end })",
        0));
    reflectTop(reader, p, "params");
    // The keys are 1, 2, 4 and so on up to 2^30, and Lua's length operator may answer any of them
    // from 2 upwards. The size must follow the 31 entries and not a length of 1073741824.
    EXPECT_LE(p.steps.size(), 31u);
    // lives is absent, so looking it up calls the failing __index, and the default 1 stays.
    EXPECT_EQ(p.lives, 1);
}

// ---------------------------------------------------------------------------------------------
// Writer

TEST_F(LuaTest, WritesNestedTablesOneLineVectorsAndTypedObjectsExactly) {
    Params p;
    p.lives = 3;
    p.speed = 1.5f;
    p.title = "Config";
    p.steps = {1, 2};
    p.size = {4, 8};
    p.pos.x = 10;
    // p owns the object and deletes it in its destructor.
    p.effect = new AlphaFader();
    WriteLua writer;
    reflectTop(writer, p, "Params");
    // The comparison is exact, spaces at line ends included. Fields end with a comma but the last
    // element of a vector does not, size stays on one line because of its attribute, and a null
    // pointer is written as an empty table.
    EXPECT_EQ(writer.getText(),
              "Params =\n{\n\tlives = 3,\n\tspeed = 1.5,\n\ttitle = \"Config\",\n\tsteps =\n\t{\n\t\t1,\n\t\t2\n\t},\n"
              "\tsize =\n\t{ 4, 8\n\t},\n\tpos =\n\t{\n\t\tx = 10,\n\t},\n\teffect = \n\t{\n"
              "\t\t__type__ = \"Kesto::AlphaFader\",\n\t},\n\tnone =  {\n\t},\n}");
}

TEST_F(LuaTest, WrittenTextReadsBackWithAwkwardValues) {
    Scalars out;
    // The text mixes quotes, a backslash, line breaks and control bytes, which must all be escaped
    // to survive the way back.
    out.s = "a \"quoted\" \\ line\nbreak\r\t\x01\x7f end";
    out.fl = INFINITY;
    out.i32 = -7;
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so passing through an int32_t
    // would change it.
    out.u32 = 4000000000u;
    out.b = true;
    WriteLua writer;
    reflectTop(writer, out, "Params");
    // The first line break after "s = " must be the one behind the comma that ends the field, so
    // the break inside the text has to be written as an escape.
    EXPECT_EQ(writer.getText().find('\n', writer.getText().find("s = ")), writer.getText().find(",\n\tname") + 1);

    Scalars in;
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(writer.getText().c_str(), 0)) << reader.errorText << "\n"
                                                                << writer.getText();
    reflectTop(reader, in, "Params");
    EXPECT_EQ(in.s, out.s);
    EXPECT_EQ(in.fl, INFINITY);
    EXPECT_EQ(in.i32, -7);
    EXPECT_EQ(in.u32, 4000000000u);
    EXPECT_TRUE(in.b);

    WriteLua empty;
    AlphaFader nothing;
    // Without a name only the braces are written, with no assignment in front.
    reflectTop(empty, nothing, nullptr);
    EXPECT_EQ(empty.getText(), "{\n}");
}

TEST_F(LuaTest, NestedVectorsAndNamedArraysReadBack) {
    struct Grid : Reflective {
        // Borrows the descriptor of Pos; the fields still come from Grid's own reflect.
        static ClassDesc& classDesc() { return Pos::classDesc(); }
        void reflect(ReflectiveFunctor& f) {
            reflectField(f, rows, "rows");
            reflectArrayField(f, cells, "cell", "cells");
        }
        std::vector<std::vector<int32_t>> rows;
        std::vector<Pos> cells;
    } out, in;
    // The empty row in the middle must come back as a row of its own, or the third one would move
    // up.
    out.rows = {{1, 2}, {}, {3}};
    out.cells.resize(2);
    out.cells[1].x = 5;
    WriteLua writer;
    reflectTop(writer, out, "grid");
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(writer.getText().c_str(), 0)) << reader.errorText << "\n"
                                                                << writer.getText();
    reflectTop(reader, in, "grid");
    EXPECT_EQ(in.rows, out.rows);
    ASSERT_EQ(in.cells.size(), 2u);
    EXPECT_EQ(in.cells[1].x, 5);
}

TEST_F(LuaTest, WriteToFileEmptiesTheText) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    // The file goes to the folder in GULPER_BINARY_ROOT, or to the working folder when that is not
    // set.
    const std::string path = std::string(binary ? binary : std::filesystem::current_path().string()) +
                             "/reflection_write_test.lua";
    WriteLua writer;
    Pos pos;
    pos.x = 3;
    reflectTop(writer, pos, "pos");
    // A failed write keeps the text, so the same writer can try again with another path.
    EXPECT_FALSE(writer.writeToFile("/nonexistent-dir/x.lua"));
    EXPECT_FALSE(writer.getText().empty());
    ASSERT_TRUE(writer.writeToFile(path));
    EXPECT_TRUE(writer.getText().empty());
    Pos back;
    ReadLua reader;
    // The second argument replaces the resource root for this load. The + 1 keeps the final slash,
    // so /out/reflection_write_test.lua gives /out/.
    ASSERT_TRUE(reader.loadFile("reflection_write_test.lua", (path.substr(0, path.rfind('/') + 1)).c_str()));
    reflectTop(reader, back, "pos");
    EXPECT_EQ(back.x, 3);
}
