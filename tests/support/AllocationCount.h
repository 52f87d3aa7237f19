#pragma once
// Counts the allocations the calling thread makes, through the address sanitizer's hooks; in a build
// without it the count is not available (`available()` false) and stays at zero.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KESTO_TEST_COUNTS_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace KestoTest {

class AllocationCount {
public:
    // Whether allocations can be counted in this build.
    static bool available() {
#if defined(KESTO_TEST_COUNTS_ALLOCATIONS)
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
        return hooked;
#else
        return false;
#endif
    }

    // The allocations of this thread between the calls.
    static void begin() {
        available();
        allocations() = 0;
        counting() = true;
    }
    static int end() {
        counting() = false;
        return allocations();
    }

private:
    static bool& counting() {
        static thread_local bool on = false;
        return on;
    }
    static int& allocations() {
        static thread_local int count = 0;
        return count;
    }
    static void onAllocation(const volatile void*, size_t) {
        if (counting()) ++allocations();
    }
    static void onRelease(const volatile void*) {}
};

} // namespace KestoTest
