/*
 * Turns doubles and text from data files into fixed-width values, with the range checked before
 * each narrowing cast from double. The functions keep no state; those returning bool leave the
 * output untouched on false.
 */
#include "engine/reflection/NumberConvert.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Kesto::NumberConvert {

bool toInt64(double value, int64_t& out) {
    if (std::isnan(value)) return false;
    const double t = std::trunc(value);
    // The literal rounds to 2^63 as a double, the first value too large for int64_t, so equality
    // must saturate too.
    if (t >= 9223372036854775807.0) {
        out = INT64_MAX;
    } else if (t <= -9223372036854775808.0) {
        out = INT64_MIN;
    } else {
        out = static_cast<int64_t>(t);
    }
    return true;
}

bool toUint32Modulo(double value, uint32_t& out) {
    if (!std::isfinite(value)) return false;
    double m = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign of its first argument: -1 stays -1 here and becomes 4294967295.
    if (m < 0) m += 4294967296.0;
    out = static_cast<uint32_t>(m);
    return true;
}

float toFloat(double value) {
    // NaN fails both comparisons and reaches the cast, which keeps it NaN.
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

bool parseInt32(const char* text, int32_t& out) {
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    // Going through unsigned keeps the low 32 bits: "4294967295" gives -1.
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
    return true;
}

bool parseFloat(const char* text, float& out) {
    if (!text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) return false;
    out = toFloat(v);
    return true;
}

bool parseBool(const char* text, bool& out) {
    if (!text) return false;
    if (!strcasecmp(text, "true") || !strcasecmp(text, "yes") || !strcmp(text, "1")) {
        out = true;
        return true;
    }
    if (!strcasecmp(text, "false") || !strcasecmp(text, "no") || !strcmp(text, "0")) {
        out = false;
        return true;
    }
    return false;
}

} // namespace Kesto::NumberConvert
