// Shaping and reordering over random code points (both planes, the explicit codes, U+0015, U+00A7,
// Arabic letters, marks and lam-alef pairs) at both base levels, then wrapping and truncating the
// display form. Nothing may be printed, and the display form holds every character of the input
// (a surrogate's bytes each read as U+FFFD) except the alefs merged into a lam-alef ligature.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/BidiText.h"
#include "engine/text/TextDrawer.h"
#include "engine/text/TextWrap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 10 px per character, 20 px per line.
class FixedDrawer : public Kesto::TextDrawer {
public:
    void draw(Kesto::Graphic&) override {}
    void setText(const char*) override {}
    const char* getText() override { return ""; }
    const char* measureLine(const char* text, float& width) override {
        size_t i = 0;
        const size_t length = std::strlen(text);
        width = 0.0f;
        while (i < length && Kesto::utf8DecodeAt(text, i, length) != '\n') width += 10.0f;
        return text + i;
    }
    Kesto::Vector2 measureText(const char* text) override {
        float width = 0.0f;
        measureLine(text, width);
        return {width, 20.0f};
    }
    void setSize(float) override {}
    float getLineHeight() override { return 20.0f; }
    float getLineAdvance() override { return 20.0f; }
};

const uint32_t kSpecial[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x0015,
                             0x00A7, 0x0644, 0x0627, 0x0622, 0x0623, 0x0625, 0x0640, 0x064E, 0x0670, 0x0020,
                             0x000A, 0x0009, 0x0031, 0x0660, 0x002B, 0x002C, 0x0025, 0x0028, 0x0029, 0x05D0,
                             0x0061, 0x200D, 0x0300, 0x00A0};

bool isTransparentMark(uint32_t c) {
    return c == 0x0610 || (c >= 0x0612 && c <= 0x0615) || (c >= 0x064B && c <= 0x0658) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
           (c >= 0x06EA && c <= 0x06ED);
}

bool isLigatureAlef(uint32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// The number of alefs that merge with the lam before them.
size_t mergedAlefs(const std::vector<uint32_t>& points) {
    size_t merged = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] != 0x0644) continue;
        size_t q = i + 1;
        while (q < points.size() && isTransparentMark(points[q])) ++q;
        if (q < points.size() && isLigatureAlef(points[q])) {
            ++merged;
            i = q;
        }
    }
    return merged;
}

int g_stdoutCopy = -1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_stdoutCopy < 0) {
        // Standard output goes to a scratch file that must stay empty.
        std::FILE* scratch = std::tmpfile();
        if (!scratch) std::abort();
        std::fflush(stdout);
        g_stdoutCopy = dup(fileno(scratch));
        if (g_stdoutCopy < 0 || dup2(g_stdoutCopy, STDOUT_FILENO) < 0) std::abort();
    }
    if (size < 1) return 0;
    const int32_t baseLevel = data[0] & 1;
    std::vector<uint32_t> points;
    for (size_t i = 1; i + 2 < size; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        uint32_t c;
        switch (data[i] >> 6) {
        case 0: c = kSpecial[v % (sizeof(kSpecial) / sizeof(kSpecial[0]))]; break;
        case 1: c = 0x0600 + (v & 0xFF); break;
        case 2: c = v & 0xFFFF; break;
        default: c = v % 0x110000; break;
        }
        if (c == 0) c = 0x10000;
        points.push_back(c);
    }
    std::string text;
    char bytes[4];
    for (uint32_t c : points) text.append(bytes, Kesto::utf8EncodeOne(c, bytes));
    // The characters of the text: the three bytes of a surrogate are no character and read as three
    // U+FFFD.
    points.assign(text.size() + 1, 0);
    points.resize(Kesto::utf8DecodeAll(text.c_str(), points.data()));

    std::string display;
    {
        Kesto::WriteLockGuard guard(Kesto::bidiLock);
        display = Kesto::bidiProcess(text.c_str(), baseLevel);
    }
    std::vector<uint32_t> out(display.size() + 1);
    const size_t count = Kesto::utf8DecodeAll(display.c_str(), out.data());
    if (count != points.size() - mergedAlefs(points)) std::abort();

    FixedDrawer drawer;
    Kesto::LineList pages;
    const int32_t width = static_cast<int32_t>(data[0] >> 1) - 20;
    Kesto::wrapTextToPages(display.c_str(), width, (data[0] & 2) ? 45 : -1, pages, drawer);
    // Every character reaches a page, but for the line feeds, the section signs and the spaces
    // where a line was broken.
    auto counted = [](uint32_t c) { return c != '\n' && c != ' ' && c != 0x00A7; };
    size_t kept = 0;
    for (const std::string& page : pages)
        for (size_t i = 0; i < page.size();)
            if (counted(Kesto::utf8DecodeAt(page.c_str(), i, page.size()))) ++kept;
    size_t expected = 0;
    for (size_t i = 0; i < count; ++i)
        if (counted(out[i])) ++expected;
    if (kept != expected) std::abort();
    Kesto::truncateTextEnd(display.c_str(), width, pages, drawer, "..");
    Kesto::truncateTextMiddle(display.c_str(), width, pages, drawer, "..");
    if (pages.size() != 1) std::abort();

    std::fflush(stdout);
    if (lseek(STDOUT_FILENO, 0, SEEK_END) != 0) std::abort();
    return 0;
}
