// Labels: a text label is a button disabled for good; a drawable label draws its drawable under its
// own alpha and colour, and is empty for a name the repository does not hold.

#include "engine/core/hash/HashedName.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableLabel.h"
#include "engine/ui/TextLabel.h"

#include "UiTestSupport.h"
#include "tests/engine/text/FixedAdvanceDrawer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kesto;
using namespace UiTest;

namespace {

// Checks that a text label can never be enabled or pressed, that its text shrinks to fit its box,
// and that a drawable label multiplies its alpha into that of the graphic. Text is measured by a
// drawer of fixed advance registered under kFont, so the fitted scales can be worked out by hand.
// Touches are played frame by frame through a test screen, and the image records the alpha of each
// painting.
constexpr uint32_t kFont = 0x1ABE1F00u;

class Labels : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static set-up is inherited, so it runs once for every suite built on this fixture and
        // registers the same font again each time. The return type is spelled out because the
        // lambda would otherwise return a FixedAdvanceDrawer*.
        registerTextDrawerFactory(kFont, []() -> TextDrawer* { return new FixedAdvanceDrawer(); });
    }
    Screen screen;
};

TEST_F(Labels, ATextLabelIsNeverPressedAndStaysDisabled) {
    TextLabel label(kFont, "OK");
    EXPECT_EQ(label.getListener(), nullptr);
    EXPECT_FALSE(label.isEnabled());
    label.setEnabled(true);
    EXPECT_FALSE(label.isEnabled());
    label.setPosition2D(500.0f, 500.0f);
    label.load();
    label.start();
    // The label's box runs from -500 to 500 around its position, so this touch lands on its
    // centre: a miss cannot be why it stays unpressed.
    for (int i = 0; i < 3; ++i) screen.frame(true, 500, 500, {&label});
    screen.lift({&label});
    EXPECT_FALSE(label.isPressed());
    EXPECT_FALSE(label.isTouching());
    EXPECT_EQ(label.getCurrentView(), nullptr) << "never the pressed view";
    label.unload();
}

struct FitCase {
    const char* name;
    size_t length;
    float scale;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one from Labels.
class TextLabelFit : public Labels, public testing::WithParamInterface<FitCase> {};

TEST_P(TextLabelFit, TheTextIsFittedIntoTheThousandBox) {
    // 10 units a character: 200 characters are twice as wide as the box.
    const std::string text(GetParam().length, 'W');
    TextLabel label(kFont, text.c_str());
    EXPECT_EQ(label.getBoundingBox(), AARectangle(-500, -500, 500, 500));
    EXPECT_EQ(label.getDrawable(), nullptr);
    label.load();
    // 200 characters of 10 make 2000, and 1000 / 2000 gives 0.5. 50 characters make 500, which
    // fits, and the scale stays 1 instead of growing to 2.
    EXPECT_FLOAT_EQ(label.getTextView()->getScaleX(), GetParam().scale);
    EXPECT_FLOAT_EQ(label.getTextView()->getScaleY(), GetParam().scale);
    label.unload();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLabelFit,
                         testing::Values(FitCase{"Fits", 50, 1.0f}, FitCase{"TwiceTooWide", 200, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Labels, AnUnknownDrawableNameGivesEmptyLabels) {
    DrawableLabel label(djb2Hash("no such drawable"));
    EXPECT_EQ(label.getBackgroundElement(), nullptr);
    label.start();
    label.paint(&screen.graphic);
    TextLabel text(djb2Hash("no such drawable"), kFont, "OK");
    EXPECT_EQ(text.getDrawable(), nullptr);
    // Without a drawable to take a size from, the label keeps the thousand box.
    EXPECT_EQ(text.getBoundingBox(), AARectangle(-500, -500, 500, 500));
}

struct AlphaCase {
    const char* name;
    bool visible;
    float alpha;
    // The alpha expected for each painting, in order; an empty list means the image is not drawn
    // at all.
    std::vector<float> painted;
};

class DrawableLabelPaint : public Labels, public testing::WithParamInterface<AlphaCase> {};

TEST_P(DrawableLabelPaint, TheDrawableIsDrawnAtTheLabelsAlphaOrNotAtAll) {
    DrawableLabel label(0);
    auto* image = used<Image>();
    label.setBackgroundElement(image);
    // Gives back the test's own use. The image is still read below, which relies on the label
    // holding a use of its own.
    Resource::memUnuse(image);
    label.setAlpha(GetParam().alpha);
    // The last component is 0, yet the image is painted: the alpha comes from setAlpha and not
    // from the colour.
    label.setColor(0.5f, 0.25f, 1.0f, 0.0f);
    // A label that was never started is not visible, and then paints nothing.
    if (GetParam().visible) label.start();
    // The graphic's alpha is multiplied by the label's: 0.8 x 0.5 gives 0.4, and 0.8 x 1 stays
    // 0.8.
    screen.graphic.setAlpha(0.8f);
    label.paint(&screen.graphic);
    ASSERT_EQ(image->painted.size(), GetParam().painted.size());
    for (size_t i = 0; i < image->painted.size(); ++i) EXPECT_FLOAT_EQ(image->painted[i], GetParam().painted[i]);
    EXPECT_FLOAT_EQ(screen.graphic.getAlpha(), 0.8f) << "the state is restored";
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawableLabelPaint,
                         testing::Values(AlphaCase{"Half", true, 0.5f, {0.4f}}, AlphaCase{"Whole", true, 1.0f, {0.8f}},
                                         AlphaCase{"Invisible", false, 0.5f, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
