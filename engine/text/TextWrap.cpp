#include "engine/text/TextWrap.h"

#include "engine/text/TextDrawer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kesto {

namespace {

constexpr uint32_t kPageSign = 0x00A7;

void appendCodePoint(std::string& s, uint32_t c) {
    char bytes[4];
    s.append(bytes, utf8EncodeOne(c, bytes));
}

int32_t widthOf(TextDrawer& drawer, const std::string& s, size_t from = 0) {
    return static_cast<int32_t>(drawer.getTextWidth(s.c_str() + from));
}

// The marker, each byte taken as 7-bit ASCII.
void appendMarker(std::string& s, const char* marker) {
    for (const char* m = marker; m && *m; ++m) s.push_back(static_cast<char>(*m & 0x7F));
}

int32_t markerWidth(TextDrawer& drawer, const char* marker) {
    return static_cast<int32_t>(drawer.getTextWidth(marker ? marker : ""));
}

// The width of the text being filled, as getTextWidth of it gives it. A bitmap-font drawer measures
// a text as the widest of its lines, each the left-to-right sum of its glyphs' kerned advances, so
// the width is kept running: the sum of every glyph of the last line but its last glyph (whose
// kerning partner is known), plus that glyph's advance at the end of the line, against the widest
// line ended by a line feed before it. The float additions are those of the full measure in the
// same order, so the width is the same to the bit. A zero byte ends the text for the measure: what
// follows it adds nothing. Any other drawer measures the whole text.
class LineMeter {
public:
    explicit LineMeter(TextDrawer& drawer) : m_drawer(drawer) {
        float unused = 0.0f;
        m_running = drawer.getKernedAdvance(' ', 0, unused);
    }

    // The text is empty again.
    void clear() {
        m_count = 0;
        m_widest = 0.0f;
        m_width = 0.0f;
        m_ended = false;
    }

    // The width of the text starting at lineStart of text (the running width when kept).
    int32_t width(const std::string& text, size_t lineStart) const {
        return m_running ? static_cast<int32_t>(m_width) : widthOf(m_drawer, text, lineStart);
    }

    // c was appended to the text (nothing to do when the text is measured whole).
    void push(int32_t c) {
        if (!m_running || m_ended) return;
        float advance = 0.0f;
        if (c == 0 || c == '\n') {
            // The line ends; its last glyph is followed by the line feed (by nothing at a zero).
            if (m_count > 0) {
                m_drawer.getKernedAdvance(m_last, c, advance);
                m_widest = std::max(m_widest, m_kerned + advance);
            }
            m_count = 0;
            m_ended = c == 0;
            m_width = m_widest;
            return;
        }
        if (m_count == 0) {
            m_kerned = 0.0f;
        } else {
            m_drawer.getKernedAdvance(m_last, c, advance);
            m_kerned += advance;
        }
        m_last = c;
        ++m_count;
        m_drawer.getKernedAdvance(c, 0, advance);
        // A text is never narrower than 0 (the widest of its lines starts there).
        m_width = std::max(m_widest, m_kerned + advance);
    }

    // c was appended to the text, which starts at lineStart of text: the text's new width.
    int32_t add(int32_t c, const std::string& text, size_t lineStart) {
        push(c);
        return width(text, lineStart);
    }

private:
    TextDrawer& m_drawer;
    bool m_running = false;
    float m_kerned = 0.0f; // the glyphs of the last line before its last one
    float m_widest = 0.0f; // the widest line ended by a line feed, 0 without one
    float m_width = 0.0f;  // the text's width
    bool m_ended = false;  // a zero byte ended the text
    int32_t m_last = 0;
    size_t m_count = 0;
};

} // namespace

void wrapTextToPages(const char* text, int32_t maxWidth, int32_t maxHeight, LineList& pages, TextDrawer& drawer) {
    resetLineList(pages);
    if (!text) return;
    const size_t length = std::strlen(text);
    const float lineHeight = drawer.getLineHeight();
    LineMeter line(drawer);
    size_t p = 0;
    size_t lineStart = 0;
    size_t lastSpace = SIZE_MAX; // SIZE_MAX + 1 == 0 == lineStart: the line has no space
    size_t resume = SIZE_MAX;
    int32_t lineCount = 0;
    size_t i = 0;
    while (i < length) {
        size_t next = i;
        const uint32_t c = utf8DecodeAt(text, next, length);
        if (c == kPageSign) {
            ++p;
            if (pages.size() <= p) pages.resize(p + 1);
            lineStart = 0;
            lineCount = 0;
            lastSpace = SIZE_MAX;
            resume = next;
            line.clear();
            i = next;
            continue;
        }
        std::string& page = pages[p];
        const size_t before = page.size();
        appendCodePoint(page, c);
        if (c == '\n') {
            lineStart = page.size();
            lastSpace = page.size() - 1;
            ++lineCount;
            resume = next;
            line.clear();
            i = next;
            continue;
        }
        if (line.add(static_cast<int32_t>(c), page, lineStart) > maxWidth) {
            if (lastSpace + 1 == lineStart) {
                // No space on the line: break before the character, unless it is alone on its line
                // (then no width holds it; it keeps its own line and the text goes on).
                if (before > lineStart) {
                    page.resize(before);
                    page.push_back('\n');
                    ++lineCount;
                    lineStart = page.size();
                    lastSpace = lineStart - 1;
                    line.clear();
                    next = i;
                }
            } else {
                page.resize(lastSpace);
                page.push_back('\n');
                ++lineCount;
                lineStart = lastSpace + 1;
                line.clear();
                next = resume;
            }
        } else if (c == ' ') {
            lastSpace = before;
            resume = next;
        }
        if (maxHeight >= 0 && static_cast<float>(maxHeight) < lineHeight * static_cast<float>(lineCount)) {
            splitLineListAt(pages, p, lineStart);
            ++p;
            lineStart = 0;
            lineCount = 0;
            lastSpace = SIZE_MAX;
            resume = next;
        }
        i = next;
    }
}

void truncateTextEnd(const char* text, int32_t maxWidth, LineList& lines, TextDrawer& drawer, const char* marker) {
    resetLineList(lines);
    std::string& line = lines[0];
    const int32_t budget = static_cast<int32_t>(maxWidth - markerWidth(drawer, marker));
    if (text) {
        const size_t length = std::strlen(text);
        size_t i = 0;
        while (i < length && budget > widthOf(drawer, line)) appendCodePoint(line, utf8DecodeAt(text, i, length));
    }
    appendMarker(line, marker);
}

void truncateTextMiddle(const char* text, int32_t maxWidth, LineList& lines, TextDrawer& drawer, const char* marker) {
    resetLineList(lines);
    std::string& line = lines[0];
    const int32_t budget = static_cast<int32_t>(maxWidth - markerWidth(drawer, marker));
    const size_t length = text ? std::strlen(text) : 0;
    // The line only grows until its tail is chosen, so its width is kept running: each character
    // is measured once rather than the whole line again.
    LineMeter meter(drawer);
    size_t i = 0;
    while (i<length&& static_cast<float>(budget) * 0.5f> static_cast<float>(meter.width(line, 0))) {
        const uint32_t c = utf8DecodeAt(text, i, length);
        appendCodePoint(line, c);
        meter.push(static_cast<int32_t>(c));
    }
    for (const char* m = marker; m && *m; ++m) {
        line.push_back(static_cast<char>(*m & 0x7F));
        meter.push(*m & 0x7F);
    }
    const size_t head = line.size();
    // The tail, read backwards from the end; the walk stops at the start of the text.
    std::vector<uint32_t> tail;
    size_t end = length;
    while (end > 0 && meter.width(line, 0) < budget) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t at = start;
        uint32_t c = utf8DecodeAt(text, at, end);
        if (at != end) {
            // Not one whole character up to end (a stray continuation byte or a cut sequence):
            // the last byte alone stands for one replacement character.
            start = end - 1;
            c = kUtf8Replacement;
        }
        tail.push_back(c);
        appendCodePoint(line, c);
        meter.push(static_cast<int32_t>(c));
        end = start;
    }
    line.resize(head);
    for (size_t k = tail.size(); k-- > 0;) appendCodePoint(line, tail[k]);
}

} // namespace Kesto
