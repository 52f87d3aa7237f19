// The reflected colour of game data: the three channels leave as 0 to 255 and come back as 0 to 1,
// the fourth channel never leaves, and "MyColor" is a known class that makes white.

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"
#include "game/world/MyColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// The second half depends on the first, because the text the writer makes is the very buffer the
// reader loads.
TEST(MyColor, ChannelsAreWrittenAsHundredsAndReadBack) {
    MyColor colour(0.5f, 1.0f, 0.0f, 0.25f);
    WriteLua writer;
    reflectTop(writer, colour, "colour");
    const std::string text = writer.getText();
    // Scaling does not round to whole numbers: 0.5 x 255 is written as 127.5.
    EXPECT_NE(text.find("r = 127.5"), std::string::npos) << text;
    EXPECT_NE(text.find("g = 255"), std::string::npos) << text;
    EXPECT_NE(text.find("b = 0"), std::string::npos) << text;
    // The fourth channel was given 0.25 because no written channel contains those digits, so a
    // match could come only from it.
    EXPECT_EQ(text.find("0.25"), std::string::npos) << "the fourth channel is left out: " << text;
    EXPECT_EQ(text.find(" a "), std::string::npos) << text;
    EXPECT_LT(text.find("r = "), text.find("g = "));
    EXPECT_LT(text.find("g = "), text.find("b = "));

    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(text.c_str(), 0));
    // The starting values differ from the expected ones in r, g and b, so a read that did nothing
    // would fail. 0.75 is neither the source's 0.25 nor the default 1.
    MyColor back(0.0f, 0.0f, 1.0f, 0.75f);
    reflectTop(reader, back, "colour");
    EXPECT_FLOAT_EQ(back.r, 0.5f);
    EXPECT_FLOAT_EQ(back.g, 1.0f);
    EXPECT_FLOAT_EQ(back.b, 0.0f);
    EXPECT_FLOAT_EQ(back.a, 0.75f) << "reading leaves the fourth channel alone";
}

TEST(MyColor, DataGivesZeroTo255) {
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer("tint = { r = 51, g = 102, b = 204 }", 0));
    MyColor colour;
    reflectTop(reader, colour, "tint");
    // Reading divides by 255: 51 gives 0.2, 102 gives 0.4 and 204 gives 0.8.
    EXPECT_FLOAT_EQ(colour.r, 0.2f);
    EXPECT_FLOAT_EQ(colour.g, 0.4f);
    EXPECT_FLOAT_EQ(colour.b, 0.8f);
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
}

TEST(MyColor, TheClassIsKnownByNameAndMakesOpaqueWhite) {
    const Reflective::ClassDesc* desc = ClassesSet::staticDefault().findClass(djb2Hash("MyColor"));
    ASSERT_NE(desc, nullptr);
    // The addresses are compared, so a second description with equal contents would not pass.
    EXPECT_EQ(desc, &MyColor::classDesc());
    std::unique_ptr<MyColor> made(static_cast<MyColor*>(desc->create()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->r, 1.0f);
    EXPECT_EQ(made->g, 1.0f);
    EXPECT_EQ(made->b, 1.0f);
    EXPECT_EQ(made->a, 1.0f);
}

} // namespace
