// The key-less binary form read into the model.
#include "engine/reflection/ReadBin.h"
#include "fuzz/FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModel::Root root;
    Kesto::ReadBin reader;
    reader.setClassesSet(&FuzzModel::classes());
    reader.setSource(data, size);
    Kesto::reflectTop(reader, root, "");
    // A second read into the same object replaces what the first one made.
    reader.setSource(data, size);
    Kesto::reflectTop(reader, root, "");
    return 0;
}
