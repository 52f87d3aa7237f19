// XML documents read into the model, written, and the written text read again.
#include "engine/reflection/ReadXml.h"
#include "fuzz/FuzzModel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModel::Root root;
    Kesto::ReadXml reader(&FuzzModel::classes());
    if (!reader.parse(std::string(reinterpret_cast<const char*>(data), size).c_str())) return 0;
    Kesto::reflectTop(reader, root, nullptr);
    Kesto::WriteXml writer;
    Kesto::reflectTop(writer, root, "data");
    const std::string text = writer.getText();
    Kesto::ReadXml again(&FuzzModel::classes());
    if (!again.parse(text.c_str())) {
        std::fprintf(stderr, "written text does not parse:\n%s\n", text.c_str());
        std::abort();
    }
    FuzzModel::Root back;
    Kesto::reflectTop(again, back, nullptr);
    return 0;
}
