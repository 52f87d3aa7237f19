// Printing a JSON writer's document into a character vector.
#include "engine/reflection/JReflect.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kesto;

namespace {

// Only what differs from the base is printed: speed is 4 in both and drops out, name changes from
// ghost to blue, and ratio is missing from the base. 0.1f comes out as 0.10000000149011612 because
// the float is widened to a double.
TEST(JsonDocumentText, PrettyAndCompactIntoACharacterVector) {
    rapidjson::Document base;
    base.Parse(R"({"speed": 4, "name": "ghost"})");
    JWriter writer;
    writer.setBase(&base);
    int32_t speed = 4;
    std::string name = "blue";
    float ratio = 0.1f;
    writer.reflect(&speed, "speed");
    writer.reflect(&name, "name");
    writer.reflect(&ratio, "ratio");

    CharVector pretty = makeCharVector();
    charVectorAppend(pretty, "doc: ");
    JReflect::writeDocumentToFile(writer, pretty, true);
    EXPECT_STREQ(pretty.data(), "doc: {\n    \"name\": \"blue\",\n    \"ratio\": 0.10000000149011612\n}");
    // The size counts exactly one terminating zero, so printing after the prefix must not leave
    // the prefix's own zero in between.
    EXPECT_EQ(pretty.size(), std::string(pretty.data()).size() + 1);

    CharVector compact = makeCharVector();
    JReflect::writeDocumentToFile(writer, compact, false);
    EXPECT_STREQ(compact.data(), R"({"name":"blue","ratio":0.10000000149011612})");
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    EXPECT_EQ(text, compact.data());
}

} // namespace
