/*
 * Stores bytes with their hash, either as given or compressed with LZ4. Compression goes through a
 * per-thread scratch buffer and then through the plain store, so the hash and size describe the
 * compressed bytes, while the raw size records the length needed to restore them.
 */
#include "game/world/EditorSnapshot.h"

#include "engine/core/log/Log.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

uint64_t EditorSnapshot::fnv1a64(const void* bytes, size_t n) {
    uint64_t hash = kFnvOffsetBasis;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        hash ^= p[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// For 100 bytes, n + n/8 is 112 but the LZ4 bound is 116, so 116 is used; for 1000 bytes, 1125
// exceeds the bound of 1019.
size_t EditorSnapshot::compressScratchSize(size_t n) {
    size_t size = std::max<size_t>(n + n / 8, 100);
    if (n <= static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
        size = std::max(size, static_cast<size_t>(LZ4_compressBound(static_cast<int>(n))));
    }
    return size;
}

void EditorSnapshot::clear() {
    // The buffer keeps its old bytes, so m_size, not the vector's size, tells whether there is
    // content.
    m_size = 0;
    m_hash = 0;
    m_rawSize = 0;
}

void EditorSnapshot::set(const void* bytes, size_t n) {
    m_rawSize = 0;
    if (!bytes || n == 0) {
        clear();
        return;
    }
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Kesto::printText("[editor] a snapshot of %zu bytes is too large; stored empty\n", n);
        clear();
        return;
    }
    // The source must not lie in this snapshot's own buffer: resizing may move it, and memcpy does
    // not allow overlap.
    if (m_data.size() != n) m_data.resize(n);
    std::memcpy(m_data.data(), bytes, n);
    m_size = static_cast<int32_t>(n);
    m_hash = fnv1a64(m_data.data(), n);
}

void EditorSnapshot::setCompressed(const void* bytes, size_t n) {
    if (!bytes || n == 0) {
        clear();
        return;
    }
    if (n > static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
        Kesto::printText("[editor] a snapshot of %zu bytes is too large to compress; stored empty\n", n);
        clear();
        return;
    }
    // The scratch buffer is kept per thread and never cleared: snapshots of a whole level are made
    // after every edit, and zeroing or faulting in megabytes each time would cost more than the
    // compression itself.
    thread_local std::unique_ptr<char[]> t_scratch;
    thread_local size_t t_scratchSize = 0;
    const size_t needed = compressScratchSize(n);
    if (t_scratchSize < needed) {
        t_scratch.reset(new char[needed]);
        t_scratchSize = needed;
    }
    char* scratch = t_scratch.get();
    const int written = LZ4_compress_default(static_cast<const char*>(bytes), scratch, static_cast<int>(n),
                                             static_cast<int>(std::min<size_t>(needed, LZ4_MAX_INPUT_SIZE)));
    set(scratch, written > 0 ? static_cast<size_t>(written) : 0);
    // This has to follow set, which zeroes the raw size; a failed compression leaves the snapshot
    // empty with raw size 0.
    if (!isEmpty()) m_rawSize = static_cast<int32_t>(n);
}

bool EditorSnapshot::decompress(std::string& out) const {
    out.clear();
    if (!isCompressed()) return false;
    out.resize(static_cast<size_t>(m_rawSize));
    // The decoder is bounded by both sizes and returns a negative value for malformed input, so
    // the comparison below catches errors as well as short output.
    const int n = LZ4_decompress_safe(m_data.data(), out.data(), m_size, m_rawSize);
    if (n != m_rawSize) {
        out.clear();
        return false;
    }
    return true;
}
