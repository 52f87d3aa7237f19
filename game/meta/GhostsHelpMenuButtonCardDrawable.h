#pragma once
// One card of a help slideshow (see GhostsHelpMenu.h).

#include "engine/core/math/Vector2.h"
#include "game/meta/HelpSlideshowMember.h"
#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class BundleView;
class TextView;
} // namespace Kesto

namespace MenuUtils {
class MyTextLabel;
} // namespace MenuUtils

// A help card: a whole-layout button with the page's title and description.
class GhostsHelpMenuButtonCardDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    // The card's focus look and idle shake.
    static constexpr uint32_t kFocusHighlight = 0x40;
    static constexpr uint32_t kIdleShake = 8;

    // The bundle view an element shows its picture through: itself, or one of its sub-elements.
    static Kesto::BundleView* bundleViewIn(Kesto::GameElement* element, int32_t depth = 0);

    GhostsHelpMenuButtonCardDrawable(const HelpSlideshowMember& member, Kesto::ButtonListener* owner,
                                     uint32_t layoutHash, int32_t pageIndex, float width, float height);
    ~GhostsHelpMenuButtonCardDrawable() override;

    // The weekly-gift card makes its two labels itself.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The card's view started, then the texts of its page.
    void start() override;
    void load() override;
    void unload() override;
    // Painted inside its own state; the scale it was painted at is kept.
    void paint(Kesto::Graphic* graphic) override;
    // The touch bounds follow the size and the applied scale.
    int32_t execute(int64_t dt) override;

    // The picture elements that show the card's state (0 current, 2 current before).
    void setPictureState(int32_t state);
    int32_t getPictureState();
    // The bundle views of the card's pictures (for a created card, those under its sub-element 0).
    std::vector<Kesto::BundleView*> getBundleViews();

    int32_t getPageIndex() const { return m_pageIndex; }
    void setSize(float width, float height) { m_width = width, m_height = height; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    Kesto::Vector2 getPaintedScale() const { return m_paintedScale; }
    Kesto::Vector2 getAppliedScale() const { return m_appliedScale; }
    void setAppliedScale(const Kesto::Vector2& scale) { m_appliedScale = scale; }
    void setFirst(bool first) { m_first = first; }
    Kesto::TextView* getTitleText() const;
    Kesto::TextView* getDescriptionText() const;
    MenuUtils::MyTextLabel* getTitleLabel() const { return m_titleLabel; }
    MenuUtils::MyTextLabel* getDescriptionLabel() const { return m_descriptionLabel; }

private:
    // The two picture elements of the card's view.
    Kesto::GameElement* picture(int32_t index);

    const HelpSlideshowMember& m_member;
    Kesto::TextView* m_title = nullptr;
    Kesto::TextView* m_description = nullptr;
    MenuUtils::MyTextLabel* m_titleLabel = nullptr;       // weekly gift; owned by the card's view
    MenuUtils::MyTextLabel* m_descriptionLabel = nullptr; // weekly gift; owned by the card's view
    float m_width;
    float m_height;
    Kesto::Vector2 m_paintedScale{0.0f, 0.0f};
    Kesto::Vector2 m_appliedScale{1.0f, 1.0f};
    int32_t m_pageIndex;
    bool m_first = false;
};
