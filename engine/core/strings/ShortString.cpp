/*
 * Keeps a text in a local buffer supplied at construction while it fits, and in malloc storage
 * beyond that. m_word packs the state: the top bit says that m_data holds text, the local size
 * starts at bit 21, and the capacity, terminator included, sits in the low bits masked by
 * kMaxCapacity. append and assign go through insert, format through formatV, and both reuse the
 * current storage when it is large enough.
 */
#include "engine/core/strings/ShortString.h"

#include "engine/core/log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Kesto {

namespace {
// Shared by strings without a local buffer, so it must not be written or freed. Their cleared
// kHoldsText bit sends writers to new storage first.
char s_emptyText[1] = {0};
constexpr uint32_t kHoldsText = 0x80000000u;
} // namespace

ShortString::ShortString(char* local, uint32_t localSize) : m_local(local) {
    if (local && localSize) {
        local[0] = 0;
        m_data = local;
        // A local size of 256 gives 0x80000000 | 0x20000000 | 0x100 = 0xA0000100. A size of 1024
        // or more would run into the top bit.
        m_word = kHoldsText | (localSize << 21) | localSize;
    } else {
        m_local = nullptr;
        m_data = s_emptyText;
        m_word = 0;
    }
}

ShortString::~ShortString() { release(); }

// Frees heap storage but leaves m_data and m_word as they are, so the caller has to reset them at
// once.
void ShortString::release() {
    if (holdsText() && m_data != m_local && m_data != s_emptyText) std::free(m_data);
}

uint32_t ShortString::length() const { return static_cast<uint32_t>(std::strlen(m_data)); }

void ShortString::clear() {
    release();
    if (m_local) {
        m_local[0] = 0;
        m_data = m_local;
        m_word = kHoldsText | (localSize() << 21) | localSize();
    } else {
        m_data = s_emptyText;
        m_word = 0;
    }
}

// Neither frees nor copies the old text; callers release it first. On failure m_data and m_word
// are unchanged.
bool ShortString::takeStorage(uint32_t need) {
    if (need > kMaxCapacity) {
        printText("ShortString: refused a text of %u bytes (the limit is %u)\n", need, kMaxCapacity);
        return false;
    }
    const uint32_t local = localSize();
    char* storage;
    uint32_t capacity;
    if (m_local && need <= local) {
        storage = m_local;
        capacity = local;
    } else {
        storage = static_cast<char*>(std::malloc(need));
        if (!storage) {
            printText("ShortString: out of memory for %u bytes\n", need);
            return false;
        }
        capacity = need;
    }
    m_data = storage;
    m_word = (m_word & ~kMaxCapacity) | capacity;
    return true;
}

// Growing discards the current text and leaves an empty string; a capacity that already suffices
// keeps it.
bool ShortString::reserve(uint32_t n) {
    if (capacity() >= n) return true;
    if (n > kMaxCapacity) {
        printText("ShortString: refused a reservation of %u bytes (the limit is %u)\n", n, kMaxCapacity);
        return false;
    }
    release();
    // The storage is already freed. Without this, the clear after a failed takeStorage would free
    // it again.
    m_word &= ~kHoldsText;
    if (!takeStorage(n)) {
        clear();
        return false;
    }
    m_data[0] = 0;
    m_word |= kHoldsText;
    return true;
}

int32_t ShortString::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int32_t n = formatV(fmt, args);
    va_end(args);
    return n;
}

int32_t ShortString::formatV(const char* fmt, va_list args) {
    // Measured first: a refused text leaves the string as it was.
    va_list copy;
    // vsnprintf uses up its va_list, so measuring and writing each work on a copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (length < 0) return -1;
    if (static_cast<uint64_t>(length) + 1 > kMaxCapacity) {
        printText("ShortString: refused a formatted text of %d characters (the limit is %u)\n", length,
                  kMaxCapacity - 1);
        return -1;
    }
    // Formatted aside: an argument may be this string's own text.
    std::string text(static_cast<size_t>(length), '\0');
    va_list again;
    va_copy(again, args);
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    // The terminator needs a byte too: a capacity of 256 takes 255 characters, and 256 need new
    // storage.
    if (!holdsText() || static_cast<uint32_t>(length) >= capacity()) {
        release();
        m_word &= ~kHoldsText;
        if (!takeStorage(static_cast<uint32_t>(length) + 1)) {
            // Unlike a refused length, a failed allocation loses the old text, which was released
            // above.
            clear();
            return -1;
        }
    }
    std::memcpy(m_data, text.c_str(), text.size() + 1);
    m_word |= kHoldsText;
    return length;
}

// Overwrites from the position on and ends the text there, without shifting the tail: "abcdef"
// with "XY" at 2 becomes "abXY". A null `last` means `first` is zero-terminated. Returns the
// characters written; a refusal returns 0 and leaves the string unchanged.
uint32_t ShortString::insert(uint32_t position, const char* first, const char* last) {
    if (!first) return 0;
    const size_t n = last ? static_cast<size_t>(last - first) : std::strlen(first);
    const uint32_t current = length();
    if (position > current) {
        printText("ShortString: refused an insertion at %u past the end of a %u-character text\n", position, current);
        return 0;
    }
    const uint64_t newLength = static_cast<uint64_t>(position) + n;
    if (newLength + 1 > kMaxCapacity) {
        printText("ShortString: refused a text of %llu characters (the limit is %u)\n",
                  static_cast<unsigned long long>(newLength), kMaxCapacity - 1);
        return 0;
    }
    if (!(holdsText() && newLength < capacity())) {
        const uint32_t size = static_cast<uint32_t>(newLength) + 1;
        char* oldData = m_data;
        const uint32_t oldWord = m_word;
        char* storage;
        uint32_t cap;
        if (m_local && size <= localSize() && oldData != m_local) {
            storage = m_local;
            cap = localSize();
        } else {
            storage = static_cast<char*>(std::malloc(size));
            if (!storage) {
                printText("ShortString: out of memory for %u bytes\n", size);
                return 0;
            }
            cap = size;
        }
        std::memcpy(storage, oldData, position);   // the text up to the position (the rest is replaced)
        std::memcpy(storage + position, first, n); // before the old storage goes: the range may lie in it
        if ((oldWord & kHoldsText) && oldData != m_local && oldData != s_emptyText) std::free(oldData);
        m_data = storage;
        m_word = (m_word & ~kMaxCapacity) | cap;
    } else {
        // The range may be part of this very text, so the copy has to tolerate overlap.
        std::memmove(m_data + position, first, n);
    }
    // Written after the copy, since an earlier zero could land inside a source range taken from
    // this text.
    m_data[newLength] = 0;
    m_word |= kHoldsText;
    return static_cast<uint32_t>(n);
}

uint32_t ShortString::append(const char* first, const char* last) { return insert(length(), first, last); }

bool ShortString::assign(const char* first, const char* last) {
    const size_t n = last ? static_cast<size_t>(last - first) : (first ? std::strlen(first) : 0);
    // Handled apart because insert returns 0 both for an empty range and for a refusal. Below, any
    // result other than n is a failure, and the old text stays.
    if (n == 0) {
        clear();
        return true;
    }
    return insert(0, first, last ? last : first + n) == n;
}

} // namespace Kesto
