// Arabic shaping and the reordering of right-to-left text on the shared buffers.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/BidiText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;

// Installed by the sanitizer runtimes; absent (null) in a plain build.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*)) __attribute__((weak));

namespace {

using Points = std::vector<uint32_t>;

// utf8EncodeOne returns the number of bytes it wrote, one to four, so the four-byte buffer holds
// every code point and only the used part is appended.
std::string encode(const Points& points) {
    std::string s;
    char bytes[4];
    for (uint32_t c : points) s.append(bytes, utf8EncodeOne(c, bytes));
    return s;
}

// A code point takes at least one byte, so a buffer of one element per byte plus a spare is large
// enough. It is then cut to the count the decoder returns.
Points decode(const std::string& s) {
    Points out(s.size() + 1);
    out.resize(utf8DecodeAll(s.c_str(), out.data()));
    return out;
}

// The lock is held from setting the text to reading it back, because the three calls work on the
// same shared buffers. The result is decoded into its own vector before the guard lets go.
Points shape(const std::string& bytes) {
    WriteLockGuard guard(bidiLock);
    bidiSetText(bytes.c_str());
    bidiShapeArabic();
    return decode(bidiGetText());
}

Points process(const Points& points, int32_t baseLevel) {
    WriteLockGuard guard(bidiLock);
    return decode(bidiProcess(encode(points).c_str(), baseLevel));
}

// kFatha and kShadda are marks that joining passes over. kAlef and kTehMarbuta join only to the
// letter before them, so a beh after either starts afresh.
constexpr uint32_t kBeh = 0x0628, kTeh = 0x062A, kTheh = 0x062B, kLam = 0x0644, kAlef = 0x0627, kFatha = 0x064E,
                   kShadda = 0x0651, kTatweel = 0x0640, kTehMarbuta = 0x0629;
constexpr uint32_t kAlefHeb = 0x05D0, kBet = 0x05D1, kGimel = 0x05D2, kDalet = 0x05D3;
// kRLE and kRLO open a right-to-left embedding and override, and kPDF closes the latest one. kLRI
// opens an isolate, which the reordering rows expect to be handled as a plain neutral.
constexpr uint32_t kRLE = 0x202B, kPDF = 0x202C, kRLO = 0x202E, kLRI = 0x2066;

TEST(BidiText, ClassTableFollowsTheCharacterDatabase) {
    EXPECT_EQ(bidiClassOf('a'), kBidiL);
    EXPECT_EQ(bidiClassOf('1'), kBidiEN);
    EXPECT_EQ(bidiClassOf(' '), kBidiWS);
    EXPECT_EQ(bidiClassOf('\n'), kBidiB);
    EXPECT_EQ(bidiClassOf(kBeh), kBidiAL);
    EXPECT_EQ(bidiClassOf(kAlefHeb), kBidiR);
    EXPECT_EQ(bidiClassOf(kLRI), kBidiLRI);
    EXPECT_EQ(bidiClassOf(0x4E00), kBidiL);   // first code point of a range entry
    EXPECT_EQ(bidiClassOf(0x4E01), kBidiON);  // inside the range
    EXPECT_EQ(bidiClassOf(0x9FFC), kBidiON);  // assigned after version 12.0
    // The low 16 bits of 0x20628 are 0x0628, the beh, so a lookup that dropped the high bits would
    // answer kBidiAL.
    EXPECT_EQ(bidiClassOf(0x20628), kBidiON); // above the basic plane, whatever its low bits say
}

// Expected values are presentation forms in logical order, since shape() does not reorder: three
// behs give initial 0xFE91, medial 0xFE92 and final 0xFE90. Lam and alef merge into one code
// point, so the output can be shorter than the input.
TEST(BidiText, ShapesArabicLetters) {
    const struct {
        const char* what;
        Points in;
        Points out;
    } cases[] = {
        {"initial, medial, final", {kBeh, kBeh, kBeh}, {0xFE91, 0xFE92, 0xFE90}},
        {"lam-alef alone", {kLam, kAlef}, {0xFEFB}},
        {"lam-alef after a joining letter", {kBeh, kLam, kAlef}, {0xFE91, 0xFEFC}},
        {"a mark keeps the joining", {kBeh, kFatha, kBeh}, {0xFE91, kFatha, 0xFE90}},
        {"before a tatweel", {kBeh, kTatweel}, {0xFE91, kTatweel}},
        {"teh marbuta has no initial form", {kTehMarbuta, kBeh}, {0xFE93, 0xFE8F}},
        {"no joining after a non-joining letter", {kAlef, kBeh, kBeh}, {0xFE8D, 0xFE91, 0xFE90}},
        {"marks between lam and alef follow the ligature", {kLam, kFatha, kShadda, kAlef}, {0xFEFB, kFatha, kShadda}},
        {"the same after a joining letter", {kBeh, kLam, kFatha, kAlef, kBeh}, {0xFE91, 0xFEFC, kFatha, 0xFE8F}},
        {"above the basic plane nothing is shaped", {0x20628, kBeh, 0x10644, 0x10627}, {0x20628, 0xFE8F, 0x10644, 0x10627}},
        {"latin stays", {'a', 'b'}, {'a', 'b'}},
    };
    for (const auto& c : cases) EXPECT_EQ(shape(encode(c.in)), c.out) << c.what;
}

// The rows hold raw bytes because encode() takes whole code points and cannot cut a sequence
// short. The literals are split after \xFF and \x80, as a hex escape would otherwise take the
// following letter as another digit. In the last row the level is 1, so the replacement for the
// cut byte comes before the beh.
TEST(BidiText, BrokenUtf8GivesReplacementCharacters) {
    const uint32_t r = kUtf8Replacement;
    const struct {
        std::string bytes;
        int32_t baseLevel;
        Points out;
    } cases[] = {
        {"\xFF"
         "a",
         0,
         {r, 'a'}},
        {"a\x80"
         "b",
         0,
         {'a', r, 'b'}},
        {"a\xD8", 0, {'a', r}}, // a sequence cut by the terminator
        {"\xD8\xA8\xD8", 1, {r, 0xFE8F}},
    };
    for (const auto& c : cases) {
        WriteLockGuard guard(bidiLock);
        EXPECT_EQ(decode(bidiProcess(c.bytes.c_str(), c.baseLevel)), c.out);
    }
}

TEST(BidiText, ReordersForDisplay) {
    // Each kRLE goes to the next odd level: 1, 3, 5 and so on, reaching 61 at the 31st. The other
    // 9 are only counted. Of the 39 kPDF, 9 use up that count and 30 step down from 61 to 1, so
    // the parenthesis is at an odd level and is mirrored.
    Points deepEmbedding(40, kRLE);
    deepEmbedding.insert(deepEmbedding.end(), 39, kPDF);
    deepEmbedding.push_back('(');
    // One kPDF more than above closes the last embedding, which brings the parenthesis back to
    // level 0, where it stays as it is.
    Points backAtBase(40, kRLE);
    backAtBase.insert(backAtBase.end(), 40, kPDF);
    backAtBase.push_back('(');
    Points deepOut(40, kRLE);
    deepOut.insert(deepOut.end(), 39, kPDF);
    deepOut.push_back(')');
    Points baseOut(backAtBase);

    // Reversing a right-to-left run would turn "( bet )" into ") bet (". Exchanging the
    // parentheses at odd levels makes the pair enclose the letter again.
    const struct {
        const char* what;
        Points in;
        int32_t baseLevel;
        Points out;
    } cases[] = {
        {"arabic reversed and shaped, digits in order", {kBeh, kTeh, kTheh, ' ', '1', '2', '3'}, 1, {'1', '2', '3', ' ', 0xFE9A, 0xFE98, 0xFE91}},
        {"parentheses at an even level stay", {'a', ' ', '(', kAlefHeb, kBet, ')', ' ', 'b'}, 0, {'a', ' ', '(', kBet, kAlefHeb, ')', ' ', 'b'}},
        {"parentheses at an odd level are exchanged", {kAlefHeb, ' ', '(', kBet, ')', ' ', kGimel}, 0, {kGimel, ' ', '(', kBet, ')', ' ', kAlefHeb}},
        {"a line feed stays and starts a paragraph", {kAlefHeb, kBet, '\n', kGimel}, 0, {kBet, kAlefHeb, '\n', kGimel}},
        {"an isolate initiator is a neutral", {'a', kLRI, 'b'}, 0, {'a', kLRI, 'b'}},
        {"override right to left", {kRLO, 'a', 'b', 'c', kPDF}, 0, {kRLO, kPDF, 'c', 'b', 'a'}},
        {"embeddings past level 61 are counted", deepEmbedding, 0, deepOut},
        {"after the last matching PDF the base level", backAtBase, 0, baseOut},
        {"U+0015 ends a line", {kAlefHeb, kBet, 0x15, kGimel, kDalet}, 0, {0x15, kBet, kAlefHeb, kDalet, kGimel}},
        {"above the basic plane: neutral and unchanged", {0x20628, 0x20627}, 1, {0x20627, 0x20628}},
        {"left to right text at level 0", {'a', 'b', ' ', '1'}, 0, {'a', 'b', ' ', '1'}},
    };
    for (const auto& c : cases) {
        // Standard output is captured around the call, so a row also fails if the processing
        // prints anything.
        testing::internal::CaptureStdout();
        const Points out = process(c.in, c.baseLevel);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

// The hooks see the allocations of the whole process. Counting therefore needs both this switch
// and the thread's own flag, which keeps other threads out of the number.
std::atomic<bool> g_counting{false};
thread_local bool t_countThisThread = false;
std::atomic<int> g_allocations{0};

// This runs inside the allocator, so it must not allocate itself. It touches only atomics and a
// thread-local flag.
void countAllocation(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed) && t_countThisThread) g_allocations.fetch_add(1);
}
void ignoreFree(const volatile void*) {}

TEST(BidiText, LongTextGrowsTheBuffersAndShortOnesAllocateOnlyTheirResult) {
    // The long text comes first so that the shared buffers have already grown when the short text
    // is counted below.
    Points longText;
    for (int i = 0; i < 1500; ++i) longText.push_back(i % 5 == 4 ? ' ' : kBeh);
    const Points longOut = process(longText, 1);
    ASSERT_EQ(longOut.size(), 1500u);
    // Words of four letters and a space each, read from the right: the closing space first, then
    // the last word's final letter; the first word's initial letter ends the line.
    EXPECT_EQ(longOut.front(), uint32_t{' '});
    EXPECT_EQ(longOut[1], 0xFE90u);
    EXPECT_EQ(longOut.back(), 0xFE91u);

    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    // Being static, the hooks are installed once per process. A repeated run of the test would
    // otherwise add the pair again and count every allocation twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    ASSERT_TRUE(installed);
    // The input is built before counting starts. Ten shaped letters of three bytes each make 30
    // bytes, more than common std::string implementations store inline, so the result needs the
    // heap.
    const std::string shortText = encode(Points(10, kBeh));
    std::string result;
    {
        WriteLockGuard guard(bidiLock);
        t_countThisThread = true;
        g_allocations = 0;
        // Counting is switched on last and off first, so that only the call between is measured.
        g_counting = true;
        result = bidiProcess(shortText.c_str(), 1);
        g_counting = false;
        t_countThisThread = false;
    }
    EXPECT_EQ(g_allocations.load(), 2); // the shaping step's array and the returned string
    EXPECT_EQ(decode(result).size(), 10u);
}

TEST(BidiText, ThreadsUnderTheLockGetTheirOwnResults) {
    const std::string arabic = encode({kBeh, kTeh, kTheh, ' ', '1', '2'});
    const std::string hebrew = encode({'x', ' ', kAlefHeb, kBet, ' ', '(', 'y', ')'});
    // The expected results are made one after the other before any thread starts. They must
    // differ, or a thread that got the other's text would go unnoticed.
    std::string expected[2];
    {
        WriteLockGuard guard(bidiLock);
        expected[0] = bidiProcess(arabic.c_str(), 1);
        expected[1] = bidiProcess(hebrew.c_str(), 0);
    }
    ASSERT_NE(expected[0], expected[1]);
    std::atomic<int> wrong{0};
    // The comparison takes place under the lock too. Mismatches are added up in an atomic and
    // checked once, after both threads have been joined.
    auto run = [&](const std::string& text, int32_t level, const std::string& want) {
        for (int i = 0; i < 1000; ++i) {
            WriteLockGuard guard(bidiLock);
            if (bidiProcess(text.c_str(), level) != want) wrong.fetch_add(1);
        }
    };
    std::thread a(run, std::cref(arabic), 1, std::cref(expected[0]));
    std::thread b(run, std::cref(hebrew), 0, std::cref(expected[1]));
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
