// JSON documents read into the model, written against the document as base, and printed.
#include "fuzz/FuzzModel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Kesto::JReader reader(text.c_str(), text.size());
    FuzzModel::Root root;
    // Runs without asking whether the input parsed, so reflect also has to cope with a reader over
    // a malformed document.
    root.reflect(reader);
    Kesto::JWriter writer;
    writer.setBase(reader.getCurrent());
    writer.beginObject(nullptr);
    root.reflect(writer);
    std::string out;
    Kesto::JReflect::writeDocumentToString(writer, out, true);
    // Only the syntax of the output is tested; the values are not read back or compared with root.
    Kesto::JReader again(out.c_str(), out.size());
    if (!again.parsed()) {
        std::fprintf(stderr, "written text does not parse:\n%s\n", out.c_str());
        std::abort();
    }
    return 0;
}
