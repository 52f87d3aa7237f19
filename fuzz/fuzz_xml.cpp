// XML documents read into the model, written, and the written text read again. The reader's
// nesting measure is checked against what the parser builds from the same text: a document the
// parser would nest deeper than the reader's limit must have been refused.
#include "engine/reflection/ReadXml.h"
#include "engine/reflection/XmlNesting.h"
#include "fuzz/FuzzModel.h"
#include "tests/support/XmlTreeDepth.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace {

// The deepest element level the parser built (inputs are short enough for its recursion).
int32_t builtDepth(const std::string& text) {
    std::string copy = text;
    copy.append(16, '\0'); // as the reader hands it over
    TiXmlDocument document;
    document.Parse(copy.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    const int32_t measured = Kesto::XmlNesting::deepestLevel(copy.data(), copy.size(), 1 << 20);
    const int32_t deepest = KestoTest::xmlTreeDepth(document);
    if (measured < deepest) {
        std::fprintf(stderr, "nesting measured %d, the parser built %d\n", measured, deepest);
        std::abort();
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text(input.c_str()); // the reader reads up to the first zero byte
    FuzzModel::Root root;
    Kesto::ReadXml reader(&FuzzModel::classes());
    const bool parsed = reader.parse(text.c_str());
    if (builtDepth(text) > Kesto::ReadXml::kMaxDepth && (parsed || !reader.wasTooDeep())) {
        std::fprintf(stderr, "a document nested deeper than %d was not refused\n", Kesto::ReadXml::kMaxDepth);
        std::abort();
    }
    if (!parsed) return 0;
    Kesto::reflectTop(reader, root, nullptr);
    Kesto::WriteXml writer;
    Kesto::reflectTop(writer, root, "data");
    const std::string written = writer.getText();
    Kesto::ReadXml again(&FuzzModel::classes());
    if (!again.parse(written.c_str())) {
        std::fprintf(stderr, "written text does not parse:\n%s\n", written.c_str());
        std::abort();
    }
    FuzzModel::Root back;
    Kesto::reflectTop(again, back, nullptr);
    return 0;
}
