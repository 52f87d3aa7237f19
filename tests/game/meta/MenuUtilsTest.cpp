// The menus' shared helpers: the resource-relative level path, the web pages by language and their
// https check, the name hashes, and the menu text refresher.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/hash/HashedName.h"
#include "engine/text/TextMgr.h"
#include "game/meta/MenuUtils.h"
#include "game/world/GameParams.h"

using namespace Kesto;
using ::testing::HasSubstr;

namespace {

struct PathCase {
    // Becomes the end of the generated test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* path;
    const char* expected;
};

class ResFolder : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResFolder, GivesThePathBelowIt) {
    EXPECT_EQ(MenuUtils::getPathAfterResFolder(GetParam().path), GetParam().expected);
}

// The folder counts only as a whole path component, with a separator or an end of the string on
// each side. In "/resources/res/a.lvl" the first "res" runs on into "ources" and is passed over,
// the second stands between two slashes, and "a.lvl" is left. Without such a component the path
// comes back whole, also when it is shorter than "res" itself.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResFolder,
    ::testing::Values(PathCase{"BelowRes", "levels/res/a.lvl", "a.lvl"}, PathCase{"NoRes", "a/b/c.lvl", "a/b/c.lvl"},
                      PathCase{"TwoCharacters", "ab", "ab"}, PathCase{"Empty", "", ""},
                      PathCase{"ResFirst", "res/a.lvl", "a.lvl"},
                      PathCase{"AbsoluteDeeper", "/data/res/levels/b.lvl", "levels/b.lvl"},
                      PathCase{"BackslashSeparators", "C:\\game\\res\\a.lvl", "a.lvl"},
                      // "res" inside a longer folder name is no resource folder.
                      PathCase{"InsideResources", "/x/resources/a.lvl", "/x/resources/a.lvl"},
                      PathCase{"EndOfAName", "/x/ogres/a.lvl", "/x/ogres/a.lvl"},
                      PathCase{"ResourcesThenRes", "/resources/res/a.lvl", "a.lvl"},
                      PathCase{"EndsAfterRes", "levels/res", ""}, PathCase{"JustRes", "res", ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(ResFolderPath, NullGivesEmpty) { EXPECT_EQ(MenuUtils::getPathAfterResFolder(nullptr), ""); }

// A text manager holding only its language list.
class LanguageOnly : public TextMgr {
public:
    // Fills only the first place of the language list, the one the support page is chosen by.
    explicit LanguageOnly(int32_t language) { setLanguageAt(0, language); }
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
};

// Gives the shared configuration four distinct addresses, so a getter that returned the wrong link
// would show up.
class WebLinks : public ::testing::Test {
protected:
    void SetUp() override {
        saved = getConfig();
        getConfig().TermsLink = "https://example.org/terms";
        getConfig().PrivacyLink = "https://example.org/privacy";
        getConfig().SupportLink = "https://example.org/support";
        getConfig().SupportLinkAsia = "https://example.org/support-asia";
    }
    // Puts the whole configuration back, so an address that a test body overwrites later, as
    // LinkCheck does, is undone too.
    void TearDown() override { getConfig() = saved; }
    Config saved;
};

struct LanguageCase {
    const char* name;
    int32_t language;
    bool asia;
};

// The parameter comes in through WithParamInterface because WebLinks is already a Test;
// TestWithParam would bring in a second Test base.
class SupportPage : public WebLinks, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SupportPage, FollowsTheFirstLanguage) {
    // Not passed on: getSupportLink finds the language through the text manager's singleton, so
    // this object has to live until the check is done.
    LanguageOnly text(GetParam().language);
    EXPECT_STREQ(MenuUtils::getSupportLink(),
                 GetParam().asia ? "https://example.org/support-asia" : "https://example.org/support");
}

// Languages 10 to 12 get the Asian page; 9 and 13 pin both ends of that range.
INSTANTIATE_TEST_SUITE_P(Languages, SupportPage,
                         ::testing::Values(LanguageCase{"TraditionalChinese", 10, true}, LanguageCase{"Korean", 11, true},
                                           LanguageCase{"Japanese", 12, true}, LanguageCase{"Turkish", 13, false},
                                           LanguageCase{"SimplifiedChinese", 9, false},
                                           LanguageCase{"English", 2, false}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST_F(WebLinks, WithoutATextManagerTheFirstSupportPage) {
    // A manager left over from another test would decide the page by its language, so the test
    // stops here if there is one.
    ASSERT_EQ(TextMgr::getSingleton(), nullptr);
    EXPECT_STREQ(MenuUtils::getSupportLink(), "https://example.org/support");
    EXPECT_STREQ(MenuUtils::getTermsLink(), "https://example.org/terms");
    EXPECT_STREQ(MenuUtils::getPrivacyLink(), "https://example.org/privacy");
}

struct AddressCase {
    const char* name;
    const char* address;
    bool secure;
};

class LinkCheck : public WebLinks, public ::testing::WithParamInterface<AddressCase> {};

// Only https addresses open; another one is refused with a message and an unset one gives "".
TEST_P(LinkCheck, HandsOutOnlyHttpsAddresses) {
    const AddressCase& c = GetParam();
    getConfig().TermsLink = c.address;
    // Asked before the capture begins, so the output checked below is that of getTermsLink alone.
    EXPECT_EQ(MenuUtils::isSecureLink(c.address), c.secure);
    testing::internal::CaptureStdout();
    const std::string link = MenuUtils::getTermsLink();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(link, c.secure ? c.address : "");
    // An unset address is insecure yet stays silent; a refused one has to name its configuration
    // entry in the message.
    if (c.secure || std::string(c.address).empty()) EXPECT_EQ(printed, "");
    else EXPECT_THAT(printed, HasSubstr("TermsLink"));
}

// The right scheme alone is not enough: a host must follow it directly, blanks and line breaks are
// refused anywhere, and the scheme must be in lower case.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkCheck,
    ::testing::Values(AddressCase{"Https", "https://example.org/terms", true},
                      AddressCase{"PlainHttp", "http://example.org/terms", false},
                      AddressCase{"Unset", "", false}, AddressCase{"SchemeOnly", "https://", false},
                      AddressCase{"NoHost", "https:///terms", false},
                      AddressCase{"UpperCaseScheme", "HTTPS://example.org", false},
                      AddressCase{"Blank", "https://example.org/a b", false},
                      AddressCase{"LineBreak", "https://example.org/\nx", false},
                      AddressCase{"OtherScheme", "javascript:alert(1)", false},
                      AddressCase{"FileScheme", "file:///etc/passwd", false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(MenuNames, AreHashedAndRegisteredWithTheirTexts) {
    // djb2 of "Menu" starts at 5381 and takes h * 33 + c for each character: 177650, 5862551,
    // 193464293, then 6384321786, which wraps in 32 bits to 2089354490, or 0x7c8904fa.
    EXPECT_EQ(MenuUtils::kMenuHash, 0x7c8904fau);
    // Has to come before the lookups, which turn a hash back into its registered text.
    MenuUtils::registerNames();
    EXPECT_STREQ(lookupHashedName(MenuUtils::kMenuHash), "Menu");
    EXPECT_STREQ(lookupHashedName(MenuUtils::kOptionOnHash), "Option_ON");
    EXPECT_STREQ(lookupHashedName(MenuUtils::kOptionOffHash), "Option_OFF");
    EXPECT_EQ(MenuUtils::kOptionOnHash, djb2Hash("Option_ON"));
    EXPECT_EQ(MenuUtils::kOptionOffHash, djb2Hash("Option_OFF"));
}

TEST(MenuTextRefresher, IsStored) {
    // Only the address matters here, so a plain int will do.
    int refresher = 0;
    EXPECT_EQ(getMenuTextRefresher(), nullptr);
    setMenuTextRefresher(&refresher);
    EXPECT_EQ(getMenuTextRefresher(), &refresher);
    // The int is a local, so the stored pointer must not outlast the test; the first check also
    // relies on starting from null.
    setMenuTextRefresher(nullptr);
    EXPECT_EQ(getMenuTextRefresher(), nullptr);
}

} // namespace
