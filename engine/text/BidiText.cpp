#include "engine/text/BidiText.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/strings/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Kesto {

// Generated from the character database at build time (tools/bidiclasses).
extern const uint8_t kBidiClassTable[65536];

ReadWriteLock bidiLock;

namespace {

constexpr size_t kInlineCapacity = 1000;
constexpr int32_t kMaxLevel = 61;

// A buffer with inline room for kInlineCapacity elements that moves to the global heap, to at
// least twice its element count, when more is needed; it never shrinks.
template <typename T>
class WorkBuffer {
public:
    WorkBuffer() = default;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ~WorkBuffer() {
        if (m_data != m_inline) MemoryMgr::getGlobalHeap()->free(m_data, __FILE__, __LINE__);
    }
    // Room for count elements; the contents are kept.
    T* reserve(size_t count) {
        if (count > m_capacity) {
            const size_t capacity = std::max(count, m_capacity * 2);
            T* data = static_cast<T*>(MemoryMgr::getGlobalHeap()->alloc(capacity * sizeof(T), 16, __FILE__, __LINE__));
            if (!data) {
                std::fprintf(stderr, "FATAL: the text buffers could not grow to %zu elements\n", capacity);
                std::abort();
            }
            std::memcpy(data, m_data, m_capacity * sizeof(T));
            if (m_data != m_inline) MemoryMgr::getGlobalHeap()->free(m_data, __FILE__, __LINE__);
            m_data = data;
            m_capacity = capacity;
        }
        return m_data;
    }
    T* data() { return m_data; }

private:
    T m_inline[kInlineCapacity] = {};
    T* m_data = m_inline;
    size_t m_capacity = kInlineCapacity;
};

WorkBuffer<uint32_t> g_work;
WorkBuffer<char> g_output;
WorkBuffer<int32_t> g_classes;
WorkBuffer<int32_t> g_levels;
// Positions of one level run during reordering.
WorkBuffer<uint32_t> g_run;

// ---- Arabic shaping ----

struct ArabicForms {
    uint16_t isolated, initial, medial, final;
};
constexpr uint32_t kFirstLetter = 0x0621;
constexpr uint32_t kLastLetter = 0x064A;
// U+0621..U+064A; a zero isolated form marks a code point that is no letter.
constexpr ArabicForms kLetters[kLastLetter - kFirstLetter + 1] = {
    {0xFE80, 0, 0, 0},
    {0xFE81, 0, 0, 0xFE82},
    {0xFE83, 0, 0, 0xFE84},
    {0xFE85, 0, 0, 0xFE86},
    {0xFE87, 0, 0, 0xFE88},
    {0xFE89, 0xFE8B, 0xFE8C, 0xFE8A},
    {0xFE8D, 0, 0, 0xFE8E},
    {0xFE8F, 0xFE91, 0xFE92, 0xFE90},
    {0xFE93, 0, 0, 0xFE94},
    {0xFE95, 0xFE97, 0xFE98, 0xFE96},
    {0xFE99, 0xFE9B, 0xFE9C, 0xFE9A},
    {0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E},
    {0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2},
    {0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6},
    {0xFEA9, 0, 0, 0xFEAA},
    {0xFEAB, 0, 0, 0xFEAC},
    {0xFEAD, 0, 0, 0xFEAE},
    {0xFEAF, 0, 0, 0xFEB0},
    {0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2},
    {0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6},
    {0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA},
    {0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE},
    {0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2},
    {0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6},
    {0xFEC9, 0xFECB, 0xFECC, 0xFECA},
    {0xFECD, 0xFECF, 0xFED0, 0xFECE},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0x0640, 0, 0, 0},
    {0xFED1, 0xFED3, 0xFED4, 0xFED2},
    {0xFED5, 0xFED7, 0xFED8, 0xFED6},
    {0xFED9, 0xFEDB, 0xFEDC, 0xFEDA},
    {0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE},
    {0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2},
    {0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6},
    {0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA},
    {0xFEED, 0, 0, 0xFEEE},
    {0xFEEF, 0, 0, 0xFEF0},
    {0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2},
};
constexpr uint32_t kTatweel = 0x0640;
constexpr uint32_t kLam = 0x0644;

const ArabicForms* letterForms(uint32_t c) {
    if (c < kFirstLetter || c > kLastLetter || kLetters[c - kFirstLetter].isolated == 0) return nullptr;
    return &kLetters[c - kFirstLetter];
}

bool isTransparentMark(uint32_t c) {
    return c == 0x0610 || (c >= 0x0612 && c <= 0x0615) || (c >= 0x064B && c <= 0x0658) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
           (c >= 0x06EA && c <= 0x06ED);
}

// Isolated and final form of lam followed by the alef c, or 0 when c is no such alef.
uint32_t lamAlef(uint32_t alef, bool final) {
    switch (alef) {
    case 0x0622: return final ? 0xFEF6 : 0xFEF5;
    case 0x0623: return final ? 0xFEF8 : 0xFEF7;
    case 0x0625: return final ? 0xFEFA : 0xFEF9;
    case 0x0627: return final ? 0xFEFC : 0xFEFB;
    default: return 0;
    }
}

size_t workLength() {
    const uint32_t* work = g_work.data();
    size_t n = 0;
    while (work[n] != 0) ++n;
    return n;
}

// ---- reordering ----

int32_t baselineClass(uint32_t c) {
    const int32_t cls = static_cast<int32_t>(bidiClassOf(c));
    switch (cls) {
    case kBidiS:
    case kBidiWS:
    case kBidiLRI:
    case kBidiRLI:
    case kBidiFSI:
    case kBidiPDI: return kBidiON;
    default: return cls;
    }
}

int32_t directionOfLevel(int32_t level) { return (level & 1) ? kBidiR : kBidiL; }

bool isStrong(int32_t cls) { return cls == kBidiL || cls == kBidiR || cls == kBidiAL; }

// Explicit levels: embeddings and overrides up to level 61; every explicit code becomes BN.
void resolveExplicit(int32_t* cls, int32_t* lev, size_t n, int32_t base) {
    struct Entry {
        int32_t level;
        int32_t override; // 0 none, else the class forced on the characters
    };
    Entry stack[kMaxLevel + 2];
    int32_t depth = 0;
    stack[0] = {base, 0};
    int32_t overflow = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t c = cls[i];
        const Entry& top = stack[depth];
        if (c == kBidiRLE || c == kBidiLRE || c == kBidiRLO || c == kBidiLRO) {
            const bool rtl = c == kBidiRLE || c == kBidiRLO;
            const int32_t level = rtl ? ((top.level + 1) | 1) : ((top.level + 2) & ~1);
            if (level <= kMaxLevel && overflow == 0) {
                ++depth;
                stack[depth] = {level, c == kBidiRLO ? kBidiR : (c == kBidiLRO ? kBidiL : 0)};
            } else {
                ++overflow;
            }
            lev[i] = top.level;
            cls[i] = kBidiBN;
        } else if (c == kBidiPDF) {
            if (overflow > 0) --overflow;
            else if (depth > 0) --depth;
            lev[i] = stack[depth].level;
            cls[i] = kBidiBN;
        } else {
            lev[i] = top.level;
            if (top.override != 0 && c != kBidiBN) cls[i] = top.override;
        }
    }
}

// Weak types over one level run given by the positions idx[0..count) (boundary neutrals left
// out), with the start and end classes sos and eos.
void resolveWeak(int32_t* cls, const uint32_t* idx, size_t count, int32_t sos) {
    for (size_t k = 0; k < count; ++k) {
        if (cls[idx[k]] > kBidiBN) std::printf("error: pcls[%d] > BN (%d)\n", static_cast<int>(idx[k]), cls[idx[k]]);
    }
    // W1: a mark takes the class of the character before it.
    int32_t prev = sos;
    for (size_t k = 0; k < count; ++k) {
        int32_t& c = cls[idx[k]];
        if (c == kBidiNSM) c = prev;
        prev = c;
    }
    // W2 and W3: European digits after Arabic letters are Arabic numbers; AL becomes R.
    int32_t strong = sos;
    for (size_t k = 0; k < count; ++k) {
        int32_t& c = cls[idx[k]];
        if (c == kBidiEN && strong == kBidiAL) c = kBidiAN;
        if (isStrong(c)) strong = c;
    }
    for (size_t k = 0; k < count; ++k)
        if (cls[idx[k]] == kBidiAL) cls[idx[k]] = kBidiR;
    // W4: one separator between two numbers of one kind joins them.
    for (size_t k = 1; k + 1 < count; ++k) {
        const int32_t before = cls[idx[k - 1]];
        const int32_t after = cls[idx[k + 1]];
        int32_t& c = cls[idx[k]];
        if (c == kBidiES && before == kBidiEN && after == kBidiEN) c = kBidiEN;
        else if (c == kBidiCS && before == after && (before == kBidiEN || before == kBidiAN)) c = before;
    }
    // W5: terminators next to European digits become digits.
    for (size_t k = 0; k < count;) {
        if (cls[idx[k]] != kBidiET) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < count && cls[idx[end]] == kBidiET) ++end;
        const bool digit = (k > 0 && cls[idx[k - 1]] == kBidiEN) || (end < count && cls[idx[end]] == kBidiEN);
        if (digit)
            for (size_t m = k; m < end; ++m) cls[idx[m]] = kBidiEN;
        k = end;
    }
    // W6: the other separators and terminators are neutrals.
    for (size_t k = 0; k < count; ++k) {
        int32_t& c = cls[idx[k]];
        if (c == kBidiES || c == kBidiET || c == kBidiCS) c = kBidiON;
    }
    // W7: European digits after left-to-right text are L.
    strong = sos;
    for (size_t k = 0; k < count; ++k) {
        int32_t& c = cls[idx[k]];
        if (c == kBidiL || c == kBidiR) strong = c;
        else if (c == kBidiEN && strong == kBidiL) c = kBidiL;
    }
}

// Neutral types over one level run: a neutral between two characters of one direction takes it
// (numbers count as R), any other the embedding direction.
void resolveNeutral(int32_t* cls, const uint32_t* idx, size_t count, int32_t sos, int32_t eos, int32_t level) {
    auto direction = [](int32_t c) { return (c == kBidiAN || c == kBidiEN) ? kBidiR : c; };
    for (size_t k = 0; k < count;) {
        if (cls[idx[k]] != kBidiON) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < count && cls[idx[end]] == kBidiON) ++end;
        const int32_t before = k > 0 ? direction(cls[idx[k - 1]]) : sos;
        const int32_t after = end < count ? direction(cls[idx[end]]) : eos;
        const int32_t resolved = before == after ? before : directionOfLevel(level);
        for (size_t m = k; m < end; ++m) cls[idx[m]] = resolved;
        k = end;
    }
}

// One paragraph of n code points at cls/lev (baseline classes in), levels out.
void resolveParagraph(int32_t* cls, int32_t* lev, size_t n, int32_t base) {
    resolveExplicit(cls, lev, n, base);
    // The level runs, boundary neutrals left out.
    uint32_t* idx = g_run.reserve(n + 1);
    int32_t previousLevel = base;
    size_t i = 0;
    while (i < n) {
        if (cls[i] == kBidiBN) {
            ++i;
            continue;
        }
        const int32_t level = lev[i];
        size_t count = 0;
        size_t j = i;
        for (; j < n; ++j) {
            if (cls[j] == kBidiBN) continue;
            if (lev[j] != level) break;
            idx[count++] = static_cast<uint32_t>(j);
        }
        const int32_t nextLevel = j < n ? lev[j] : base;
        const int32_t sos = directionOfLevel(std::max(previousLevel, level));
        const int32_t eos = directionOfLevel(std::max(nextLevel, level));
        resolveWeak(cls, idx, count, sos);
        resolveNeutral(cls, idx, count, sos, eos, level);
        previousLevel = level;
        i = j;
    }
    // Implicit levels; boundary neutrals take the level of the character before them.
    int32_t current = base;
    for (size_t k = 0; k < n; ++k) {
        if (cls[k] == kBidiBN) {
            lev[k] = current;
            continue;
        }
        const int32_t c = cls[k];
        if ((lev[k] & 1) == 0) {
            if (c == kBidiR) lev[k] += 1;
            else if (c == kBidiAN || c == kBidiEN) lev[k] += 2;
        } else if (c == kBidiL || c == kBidiAN || c == kBidiEN) {
            lev[k] += 1;
        }
        current = lev[k];
    }
}

void reverse(uint32_t* text, size_t begin, size_t end) { std::reverse(text + begin, text + end); }

// One display line [begin, end) of the work buffer: whitespace levels, mirroring, reordering.
void reorderLine(uint32_t* text, int32_t* lev, size_t begin, size_t end, int32_t base) {
    // Whitespace: boundary neutrals and explicit codes follow the character before them; a run
    // of spaces before a separator or the end of the line goes back to the base level.
    int32_t previous = base;
    for (size_t i = begin; i < end; ++i) {
        const int32_t c = bidiClassOf(text[i]);
        if (c == kBidiBN || (c >= kBidiRLO && c <= kBidiPDF)) lev[i] = previous;
        previous = lev[i];
    }
    size_t runStart = SIZE_MAX;
    for (size_t i = begin; i <= end; ++i) {
        const int32_t c = i < end ? bidiClassOf(text[i]) : kBidiB;
        if (c == kBidiWS || c == kBidiBN || (c >= kBidiRLO && c <= kBidiPDF)) {
            if (runStart == SIZE_MAX && c == kBidiWS) runStart = i;
            continue;
        }
        if (c == kBidiS || c == kBidiB) {
            if (runStart != SIZE_MAX)
                for (size_t k = runStart; k < i; ++k) lev[k] = base;
            if (i < end) lev[i] = base;
        }
        runStart = SIZE_MAX;
    }
    // Mirroring: only the parentheses and the angle brackets.
    int32_t highest = base;
    int32_t lowestOdd = kMaxLevel + 2;
    for (size_t i = begin; i < end; ++i) {
        if (lev[i] & 1) {
            switch (text[i]) {
            case '(': text[i] = ')'; break;
            case ')': text[i] = '('; break;
            case '<': text[i] = '>'; break;
            case '>': text[i] = '<'; break;
            default: break;
            }
            lowestOdd = std::min(lowestOdd, lev[i]);
        }
        highest = std::max(highest, lev[i]);
    }
    // Reordering: from the highest level down to the lowest odd one, every run at that level or
    // above is reversed. The levels stay in logical order: a run's bounds at a lower level hold
    // whole runs of the higher ones, so they are the same in either order.
    for (int32_t level = highest; level >= lowestOdd && level > 0; --level) {
        size_t i = begin;
        while (i < end) {
            if (lev[i] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < end && lev[j] >= level) ++j;
            reverse(text, i, j);
            i = j;
        }
    }
}

} // namespace

BidiClass bidiClassOf(uint32_t codePoint) {
    if (codePoint > 0xFFFF) return kBidiON;
    return static_cast<BidiClass>(kBidiClassTable[codePoint]);
}

void bidiSetText(const char* text) {
    if (!text) text = "";
    const size_t bytes = std::strlen(text);
    utf8DecodeAll(text, g_work.reserve(bytes + 1));
}

void bidiShapeArabic() {
    const size_t n = workLength();
    uint32_t* work = g_work.data();
    std::vector<uint32_t> shaped(n + 1);
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = work[i];
        const ArabicForms* forms = letterForms(c);
        if (!forms) {
            shaped[out++] = c;
            continue;
        }
        size_t p = i;
        while (p > 0 && isTransparentMark(work[p - 1])) --p;
        const ArabicForms* before = p > 0 ? letterForms(work[p - 1]) : nullptr;
        const bool prevJoins = before && (before->initial != 0 || before->medial != 0);
        size_t q = i + 1;
        while (q < n && isTransparentMark(work[q])) ++q;
        const uint32_t next = q < n ? work[q] : 0;
        const ArabicForms* after = letterForms(next);
        const bool nextJoins = (after && (after->medial != 0 || after->final != 0)) || next == kTatweel;
        const uint32_t ligature = c == kLam ? lamAlef(next, prevJoins) : 0;
        if (ligature != 0) {
            // Lam and alef merge; marks between them follow the ligature.
            shaped[out++] = ligature;
            for (size_t k = i + 1; k < q; ++k) shaped[out++] = work[k];
            i = q;
            continue;
        }
        if (prevJoins && nextJoins && forms->medial) shaped[out++] = forms->medial;
        else if (prevJoins && forms->final) shaped[out++] = forms->final;
        else if (nextJoins && forms->initial) shaped[out++] = forms->initial;
        else shaped[out++] = forms->isolated;
    }
    shaped[out] = 0;
    std::memcpy(work, shaped.data(), (out + 1) * sizeof(uint32_t));
}

void bidiReorder(int32_t baseLevel) {
    baseLevel = baseLevel & 1;
    const size_t n = workLength();
    uint32_t* text = g_work.data();
    int32_t* cls = g_classes.reserve(n + 1);
    int32_t* lev = g_levels.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) cls[i] = baselineClass(text[i]);
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && cls[end] != kBidiB) ++end;
        resolveParagraph(cls + start, lev + start, end - start, baseLevel);
        // Lines end after each U+0015.
        size_t lineStart = start;
        for (size_t i = start; i < end; ++i) {
            if (text[i] == 0x15) {
                reorderLine(text, lev, lineStart, i + 1, baseLevel);
                lineStart = i + 1;
            }
        }
        reorderLine(text, lev, lineStart, end, baseLevel);
        if (end < n) {
            // The separator keeps its place at the base level.
            cls[end] = kBidiBN;
            lev[end] = baseLevel;
        }
        start = end + 1;
    }
}

std::string bidiGetText() {
    const size_t n = workLength();
    char* out = g_output.reserve(n * 4 + 1);
    const uint32_t bytes = utf8Encode(g_work.data(), out);
    return std::string(out, bytes > 0 ? bytes - 1 : 0);
}

std::string bidiProcess(const char* text, int32_t baseLevel) {
    bidiSetText(text);
    bidiShapeArabic();
    bidiReorder(baseLevel);
    return bidiGetText();
}

} // namespace Kesto
