#pragma once
// A game element that shows one localized or literal text inside a layout box. It owns a copy of
// the text and a drawer for its font, and fits the text into the box by its layout mode: one
// block, wrapped lines cut into pages, scaled or squeezed to fit, truncated with "..", or wrapped
// and shrunk. Arabic letters are shaped before any measuring; the visual reordering of
// right-to-left text comes after wrapping or truncation, so lines break in logical order and show
// in visual order. The registry of live views lets the game lay every text out again after a
// change of language or font.

#include "engine/graphics/GameElement.h"
#include "engine/core/math/AARectangle.h"
#include "engine/core/strings/TextHelpers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class Graphic;
class TextDrawer;
class TextView;

// Alignment bits: the low four are the drawer's own (TextDrawer::AlignRight ...), the view adds
// the two high ones.
enum TextAlignFlags : uint32_t {
    AlignRight = 1,         // block's right edge on the anchor
    AlignBottom = 2,        // block's largest-y edge on the anchor
    AlignCentreX = 4,       // centred horizontally; wins over AlignRight
    AlignMiddleY = 8,       // centred vertically; wins over AlignBottom
    AlignNatural = 0x20,    // left-aligned for left-to-right text, right-aligned at the box's width for right-to-left
    AlignKeepInside = 0x40, // centred on the anchor, then shifted the least to stay inside the box; other bits ignored
};

enum TextLayoutMode : int32_t {
    Block = 0,          // shaped and reordered, no fitting
    WrappedPages = 1,   // wrapped to the box width, pages cut by the box height
    FitBox = 2,         // scaled down uniformly to the box width, then to its height
    AutoBox = 3,        // the box becomes the text's extent
    SqueezeWidth = 4,   // the horizontal scale alone reduced to the box width
    TruncateMiddle = 5, // one line shortened in its middle
    WrappedShrink = 6,  // wrapped, the scale searched down until the block fits the box height
    WrappedAligned = 7, // wrapped, the box's vertical extent becomes the block's
    TruncateEnd = 8,    // one line shortened at its end
};

// The marker truncation puts where text was cut out.
extern const char* const truncationMarker;

// The list of live text views. The application creates one at start, before any view exists;
// while it exists every view built appends itself and leaves the list when destroyed.
class TextViewRegistry {
public:
    // Becomes the registry views enter.
    TextViewRegistry();
    ~TextViewRegistry();
    TextViewRegistry(const TextViewRegistry&) = delete;
    TextViewRegistry& operator=(const TextViewRegistry&) = delete;

    // The registry in use, or null.
    static TextViewRegistry* getInstance(); // process-wide by nature: every live text view of the application

    void add(TextView* view) { m_views.push_back(view); }
    // Removes the view, keeping the order of the others.
    void remove(TextView* view);
    const std::vector<TextView*>& getViews() const { return m_views; }

    // While suspended, views the calling thread builds do not enter the list (a menu that sets its
    // own texts at every start builds its drawable so, and reloadAll never reaches those views).
    // The flag is the calling thread's: menus are built on the loading job's thread while the main
    // thread builds views of its own.
    void setSuspended(bool suspended);
    bool isSuspended() const;

private:
    std::vector<TextView*> m_views;
};

// Suspends the registry in use (if any) for its scope, then puts its flag back as it was.
class ScopedTextViewSuspension {
public:
    ScopedTextViewSuspension();
    ~ScopedTextViewSuspension();
    ScopedTextViewSuspension(const ScopedTextViewSuspension&) = delete;
    ScopedTextViewSuspension& operator=(const ScopedTextViewSuspension&) = delete;

private:
    TextViewRegistry* m_registry;
    bool m_wasSuspended = false;
};

class TextView : public GameElement {
public:
    // Font id 0, no text, flags 0, mode Block, size 48, an empty box.
    TextView();
    // The text is copied (null allowed); right to left when the text manager says so.
    TextView(uint32_t fontId, const char* text, uint32_t flags, int32_t layoutMode, int32_t size,
             const AARectangle& box);
    ~TextView() override;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    // Takes a drawer for the font and lays the text out.
    void load() override;
    // Deletes the drawer.
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    // -1: a text view never finishes.
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    // The layout box (anchor and offset not added).
    AARectangle getBoundingBox() override { return m_box; }
    // Red, green, blue and alpha multiplying the drawing colour.
    virtual void setColor(const float* rgba);

    // The setters of the text lay it out again while loaded. Null clears the text.
    void setText(const char* text);
    // The key's localized string, at most TextMgr::kStringBufferSize - 1 bytes; a null key clears.
    void setTextKey(const char* key);
    void setTextString(const std::string& text);
    void setTextWithDirection(const char* text, int32_t rtl);
    void setFont(uint32_t fontId);
    void setFlags(uint32_t flags);
    void setLayout(int32_t layoutMode, int32_t size, const AARectangle& box);
    // The box from (-w/2, -h/2) to (w/2, h/2) for an extent (w, h).
    void setLayoutCentered(int32_t layoutMode, int32_t size, const Vector2& extent);
    // Copies the box without laying out.
    void setBoxFrom(const AARectangle& box);
    void setAnchor(float x, float y);
    void setRotation(float degrees) { m_rotation = degrees; }

    // Unloads and loads again every loaded view of the registry, in its order; fonts released and
    // taken again during the pass stay loaded.
    static void reloadAll(TextViewRegistry* registry = TextViewRegistry::getInstance());

    const char* getText() const { return m_text ? m_text->c_str() : nullptr; }
    TextDrawer* getDrawer() const { return m_drawer.get(); }
    bool isLoaded() const { return m_loaded; }
    uint32_t getFontId() const { return m_fontId; }
    uint32_t getFlags() const { return m_flags; }
    int32_t getLayoutMode() const { return m_layoutMode; }
    int32_t getSize() const { return m_size; }
    int32_t getRightToLeft() const { return m_rtl; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    const LineList& getPages() const { return m_pages; }

private:
    struct WrapResult {
        float blockHeight;
        float fitScale;
    };

    void storeText(const char* text, int32_t rtl);
    // The whole layout: the mode's fitting, then the flags.
    void layout();
    // Scale and the mode's fitting; false without a text (the drawer then holds none).
    bool layoutText();
    // Zeroes the offset and hands the drawer its flags (keep-inside and natural alignment resolved).
    void applyFlags();
    void keepInside();
    // Lays the text out again once a drawer whose font was still loading reports its line height.
    void relayoutWhenReady();
    WrapResult layoutWrapped(const std::string& shaped, bool paged, float factor);
    void layoutTruncated(bool middle);
    // The drawer's current text (never null).
    const char* drawerText() const;
    float boxWidth() const { return m_box.maxX - m_box.minX; }
    float boxHeight() const { return m_box.maxY - m_box.minY; }

    AARectangle m_box{0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<std::string> m_text;
    std::unique_ptr<TextDrawer> m_drawer;
    bool m_loaded = false;
    int32_t m_layoutMode = Block;
    LineList m_pages{std::string()};
    int32_t m_size = 48;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_anchorX = 0.0f, m_anchorY = 0.0f;
    float m_rotation = 0.0f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_rtl = 0;
    uint32_t m_flags = 0;
    float m_offsetX = 0.0f, m_offsetY = 0.0f;
    uint32_t m_fontId = 0;
    // The last layout found the drawer without a line height (its font still loading).
    bool m_waitingForLineHeight = false;
};

} // namespace Kesto
