// The two-way stream over a file's bytes: a version tag, values and strings, then the vertex and
// index blocks of mesh files read through it until the bytes run out. What was read is written
// again and must read back equal.
#include "engine/files/File.h"
#include "engine/files/SerializeStream.h"
#include "engine/core/geometry/GeometryBlocks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFF0u) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Kesto::MemFile file(bytes.data(), static_cast<uint32_t>(size));
    Kesto::SerializeStream stream;
    stream.initRead(&file);
    static const Kesto::NamedIndex kTag{3, "Fuzz::Mesh"};
    stream.serializeVersion(kTag);
    uint32_t u = 0;
    uint8_t b = 0;
    std::string text;
    stream.serializeU32(u);
    stream.serializeU8(b);
    stream.serializeString(text);
    while (stream.bytesLeft() > 0) {
        Kesto::NamedDataBlock block;
        Kesto::IndexData indices;
        const bool blockRead = block.serialize(stream);
        const bool indicesRead = blockRead && indices.serialize(stream);
        if (!blockRead) {
            if (block.getData() || block.getVertexCount()) std::abort(); // a refused block is left empty
            break;
        }
        Kesto::MemFile out(64);
        out.open(Kesto::File::kModeWrite);
        Kesto::SerializeStream writer;
        writer.initWrite(&out);
        if (!block.serialize(writer) || (indicesRead && !indices.serialize(writer))) std::abort();
        writer.close();
        Kesto::SerializeStream again;
        again.initRead(&out);
        Kesto::NamedDataBlock blockBack;
        Kesto::IndexData indicesBack;
        if (!blockBack.serialize(again) || !(blockBack == block)) {
            std::fprintf(stderr, "a written vertex block does not read back equal\n");
            std::abort();
        }
        if (indicesRead && (!indicesBack.serialize(again) || !(indicesBack == indices))) {
            std::fprintf(stderr, "a written index record does not read back equal\n");
            std::abort();
        }
        if (!indicesRead) break;
    }
    return 0;
}
