/*
 * Checks the 32-bit djb2 name hash, the folded path hashes, 32-bit FNV-1a and the 64-bit path key
 * against fixed values or values worked out in the test, then the table that maps a hash back to
 * its text. Most of the table tests register names in one process-wide database, so names stay
 * there from one test to the next, and sizes are compared with a reading taken beforehand. Only
 * the exact growth test builds a database of its own, because it needs to start from zero names.
 */
#include "engine/core/hash/HashedName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;

namespace {
// Reference djb2 written out independently.
uint32_t referenceDjb2(const std::string& s) {
    // Empty text hashes to 0, not to the seed 5381, which leaves 0 free to mean "no name".
    if (s.empty()) return 0;
    uint32_t h = 5381;
    // The byte is widened with its sign whatever the platform's plain char is, and the sum wraps
    // modulo 2^32. For "a": 5381 * 33 + 97 = 177670; for "ab": 177670 * 33 + 98 = 5863208.
    for (char c : s) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}
} // namespace

TEST(HashedName, Djb2Table) {
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"a", 177670u},
        {"ab", 5863208u},
        {"SyncCounter::Wait", 1815448747u},
        {"Use", 193473458u},
        {"Load", 2089328997u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(djb2Hash(c.text), c.hash) << c.text;
        EXPECT_EQ(djb2Hash(c.text), referenceDjb2(c.text)) << c.text;
    }
    // A null pointer is accepted and hashes like the empty string.
    EXPECT_EQ(djb2Hash(nullptr), 0u);
    static_assert(djb2Hash("a") == 177670u, "djb2 is usable at compile time");
}

TEST(HashedName, SignedBytes) {
    // 0xE9 adds -23 in the djb2 step.
    const char text[] = {'\xE9', 0};
    // 0xE9 is 233 unsigned but -23 as a signed byte, so the result is 177573 - 23 = 177550. An
    // unsigned reading would give 177806.
    EXPECT_EQ(djb2Hash(text), 5381u * 33u - 23u);
    // ...and is XORed as the 64-bit value -23 in the path key.
    const uint64_t expected = (0xcbf29ce484222325ull ^ static_cast<uint64_t>(int64_t(-23))) * 0x100000001b3ull;
    EXPECT_EQ(pathKey64(text), expected);
}

TEST(HashedName, PathHashesFold) {
    // Folding turns backslashes into slashes and capitals into small letters before hashing, so
    // different spellings of one path share a hash.
    EXPECT_EQ(hashPathNoRegister("Gfx\\Sprites.XML"), djb2Hash("gfx/sprites.xml"));
    const uint32_t h = hashPathName("Gfx\\Menu\\Title.PNG");
    EXPECT_EQ(h, djb2Hash("gfx/menu/title.png"));
    // The table keeps the folded spelling, not the one that was passed in.
    EXPECT_STREQ(lookupHashedName(h), "gfx/menu/title.png");
    EXPECT_EQ(hashPathName(""), 0u);
    EXPECT_EQ(hashPathName(nullptr), 0u);
    EXPECT_EQ(pathKey64("A\\B"), pathKey64("a/b"));
    // An empty path has key 0, whereas fnv1a32("") returns its untouched starting value.
    EXPECT_EQ(pathKey64(""), 0u);
    // A long path (beyond the 128-byte local buffer) hashes and registers the same way.
    std::string longPath(300, 'X');
    std::string folded(300, 'x');
    EXPECT_EQ(hashPathName(longPath.c_str()), djb2Hash(folded.c_str()));
    EXPECT_EQ(std::string(lookupHashedName(djb2Hash(folded.c_str()))), folded);
}

TEST(HashedName, Fnv1a) {
    EXPECT_EQ(fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a32("foobar"), 0xbf9cf968u);
    const uint64_t expectedA = (0xcbf29ce484222325ull ^ 'a') * 0x100000001b3ull;
    EXPECT_EQ(pathKey64("A"), expectedA);
    EXPECT_EQ(pathKey64("a"), 0xaf63dc4c8601ec8cull); // published FNV-1a 64 of "a"
}

TEST(HashedName, RegisterAndLookup) {
    HashedName name("Kesto::UniqueTestName");
    EXPECT_EQ(name.value, djb2Hash("Kesto::UniqueTestName"));
    EXPECT_STREQ(lookupHashedName(name), "Kesto::UniqueTestName");
    EXPECT_STREQ(name.c_str(), "Kesto::UniqueTestName");
    // A lookup that finds nothing gives an empty string, not null, so the result can be compared
    // or printed directly.
    EXPECT_STREQ(lookupHashedName(12345u), "");
    EXPECT_STREQ(lookupHashedName(0), "");
    // Hash 0 is reserved for the empty name: registering text under it stores nothing, as the next
    // lookup confirms.
    EXPECT_STREQ(registerHashedName(0, "nothing"), "");
    EXPECT_STREQ(lookupHashedName(0), "");
    EXPECT_STREQ(registerHashedName(777u, nullptr), "");
}

TEST(HashedName, FirstTextWinsOnCollision) {
    const uint32_t hash = 0xC0111DE5u;
    const char* first = registerHashedName(hash, "first text");
    EXPECT_STREQ(first, "first text");
    // Compares pointers, not texts: a second registration under a taken hash hands back the
    // address stored first.
    EXPECT_EQ(registerHashedName(hash, "second text"), first);
    EXPECT_STREQ(lookupHashedName(hash), "first text");
    // And from the database itself (not a thread cache).
    bool inserted = true;
    // The flag starts as true, so finding it false afterwards shows that insert wrote it.
    EXPECT_EQ(HashedNameDatabase::get()->insert(hash, "third", &inserted), first);
    EXPECT_FALSE(inserted);
}

TEST(HashedName, DatabaseGrowsAndKeepsEveryName) {
    HashedNameDatabase* db = HashedNameDatabase::get();
    const uint32_t slotsBefore = db->getSlotCount();
    std::vector<std::pair<uint32_t, std::string>> names;
    for (int i = 0; i < 3000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "GrowthTest/Name%05d", i);
        const uint32_t h = djb2Hash(text);
        // The number always has five digits, so these names differ only in digits, and no two of
        // the 3000 share a djb2 hash.
        registerHashedName(h, text);
        names.emplace_back(h, text);
    }
    EXPECT_GE(db->getSlotCount(), 4096u);
    EXPECT_GT(db->getSlotCount(), slotsBefore);
    // The table is kept at most half full; 3000 names therefore need at least 6000 slots.
    EXPECT_LE(2 * db->getUsedCount(), db->getSlotCount());
    for (const auto& [h, text] : names) EXPECT_EQ(text, lookupHashedName(h));
}

// Pins the exact growth point. With 1024 slots, 512 names make 2 * 512 = 1024, which still fits;
// the 513th makes 1026 and doubles the table to 2048.
TEST(HashedName, FirstGrowthAtTheFiveHundredThirteenthName) {
    static HashedNameDatabase* db = new HashedNameDatabase(); // kept, as the engine keeps its own
    EXPECT_EQ(db->getSlotCount(), 1024u);
    std::vector<const char*> stored;
    for (uint32_t i = 1; i <= 512; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "n%u", i);
        // insert takes the hash as given and does not compare it with the text, so multiples of
        // 7919 serve as distinct non-zero keys. The last argument may be null when the caller
        // doesn't need to know whether the name was new.
        stored.push_back(db->insert(i * 7919u, text, nullptr));
    }
    EXPECT_EQ(db->getSlotCount(), 1024u);
    db->insert(513u * 7919u, "n513", nullptr);
    EXPECT_EQ(db->getSlotCount(), 2048u);
    EXPECT_EQ(db->getUsedCount(), 513u);
    for (uint32_t i = 1; i <= 512; ++i) {
        // Growth may move slots but not texts: the pointers handed out before it must still be the
        // ones found.
        EXPECT_EQ(db->find(i * 7919u), stored[i - 1]);
        EXPECT_EQ("n" + std::to_string(i), db->find(i * 7919u));
    }
    // Larger than 513 * 7919 = 4062447, so this key was never inserted. Unlike lookupHashedName,
    // find reports an absent key as null.
    EXPECT_EQ(db->find(99999999u), nullptr);
    EXPECT_EQ(db->getBlockCount(), 1u);
}

TEST(HashedName, TextsKeepTheirAddressesAcrossBlocks) {
    const char* early = registerHashedName(djb2Hash("Early/Name"), "Early/Name");
    const uint32_t blocksBefore = HashedNameDatabase::get()->getBlockCount();
    std::string big(300 * 1024, 'q');
    for (int i = 0; i < 8; ++i) {
        // Changing the first letter gives each big name its own hash; otherwise the later ones
        // would return the first text and take no new space.
        big[0] = static_cast<char>('A' + i);
        registerHashedName(djb2Hash(big.c_str()), big.c_str());
    }
    // Eight names of 300 KiB come to about 2.3 MiB of text, enough to need at least one more
    // block.
    EXPECT_GT(HashedNameDatabase::get()->getBlockCount(), blocksBefore);
    EXPECT_STREQ(lookupHashedName(djb2Hash("Early/Name")), "Early/Name");
    // The same address as before, so callers may hold on to a returned pointer while the database
    // takes in more names.
    EXPECT_EQ(lookupHashedName(djb2Hash("Early/Name")), early);
}

// A name of 1 MiB is turned down as a whole, not cut short: the caller gets an empty string, a
// message goes to standard output and the hash stays unregistered.
TEST(HashedName, HugeNameIsRefused) {
    std::string huge(1024 * 1024, 'z');
    const uint32_t h = djb2Hash(huge.c_str());
    testing::internal::CaptureStdout();
    const char* stored = registerHashedName(h, huge.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(stored, "");
    EXPECT_NE(out.find("refused a name"), std::string::npos);
    EXPECT_STREQ(lookupHashedName(h), "");
}
