// Lua data files: run under bounds, read into the model, written back; the written text must parse again.
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/reflection/WriteLua.h"
#include "fuzz/FuzzModel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kesto::ReflectionFiles::setRoot(FUZZ_DATA_ROOT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModel::Root root;
    {
        // The reader and its script end with this block, so root must stand on its own values
        // before writing starts.
        Kesto::ReadLua reader;
        reader.setClassesSet(&FuzzModel::classes());
        // Set before loadBuffer, so that a script that loops or allocates without end is already
        // bounded; 16u << 20 is 16777216.
        reader.getScript().setLimits(200000, 16u << 20);
        // An empty input may come with a null pointer, so a literal stands in for it.
        const char* text = size ? reinterpret_cast<const char*>(data) : "";
        if (!reader.loadBuffer(text, size, "fuzz")) return 0;
        Kesto::reflectTop(reader, root, "params");
    }
    Kesto::WriteLua writer;
    Kesto::reflectTop(writer, root, "params");
    Kesto::ReadLua again;
    again.setClassesSet(&FuzzModel::classes());
    if (!again.loadBuffer(writer.getText().c_str(), writer.getText().size(), "written")) {
        std::fprintf(stderr, "written text does not parse: %s\n%s\n", again.errorText.c_str(), writer.getText().c_str());
        std::abort();
    }
    FuzzModel::Root back;
    // Fills a fresh Root to exercise reading of written text; the result is not compared with
    // root.
    Kesto::reflectTop(again, back, "params");
    return 0;
}
