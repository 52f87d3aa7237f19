// The pipeline database reader: every input must be read without leaving its bytes, and what it
// keeps must lie inside the engine's tables and write back to a file that reads the same.
#include <cstdlib>

#include "engine/vulkan/PipelineDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Kesto::PipelineGroups groups;
    Kesto::PipelineFile::parse(data, size, groups);
    for (const auto& [key, records] : groups)
        for (const Kesto::PipelineRecord& r : records)
            if (r.elements.size() > size_t(Kesto::kMaxVertexElements) ||
                r.attachments.size() > Kesto::PipelineFile::kMaxAttachments)
                std::abort();
    const std::vector<uint8_t> written = Kesto::PipelineFile::write(groups);
    Kesto::PipelineGroups again;
    Kesto::PipelineFile::parse(written.data(), written.size(), again);
    if (Kesto::PipelineFile::write(again) != written) std::abort();
    return 0;
}
