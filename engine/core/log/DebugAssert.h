#pragma once
// KESTO_DEBUG_ASSERT: a caller's error that is a bug, not bad data. Debug builds stop on it as
// KESTO_ASSERT does; optimised builds (NDEBUG) do not evaluate the condition and go on with the
// caller's own refusal, which logs it.

#include "engine/core/log/Log.h"

#ifdef NDEBUG
#define KESTO_DEBUG_ASSERT(condition, ...) \
    do {                                   \
        (void)sizeof(!(condition));        \
    } while (0)
#else
#define KESTO_DEBUG_ASSERT(condition, ...) KESTO_ASSERT(condition, __VA_ARGS__)
#endif
