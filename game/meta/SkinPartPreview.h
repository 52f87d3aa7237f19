#pragma once
// The picture of a skin part in the menus, and the names made from a part: its picture's name
// (the part's name and its part type, "captain_arms", with "_unique" for the gift's own look) and
// its text key ("str_skin_captain_arms"). The preview shows the drawable of that name, or the
// fallback picture "Default_arms" when the repository has none. Main thread.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>
#include <string>

// The part's name (as the save game's skin catalogue finds the id; "unknown" when it does not)
// followed by "_arms", "_legs" or "_hat" by part type (nothing for another), then "_unique" when
// asked.
std::string makeSkinPartName(uint32_t elementId, bool unique);
// "str_skin_" followed by the part's picture name.
std::string makeSkinNameKey(uint32_t elementId);

class SkinDrawableView : public Kesto::DynamicDrawableView {
public:
    static constexpr const char* kFallback = "Default_arms";

    // Shows nothing until a part is shown.
    SkinDrawableView() = default;
    ~SkinDrawableView() override = default;

    // The skin pictures have no named parts: nothing is supplied.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // Replaces what is shown by the part's picture (the fallback picture when the repository has
    // none, logged), then loads, shows and starts it. A part without a name changes nothing.
    void showSkinPart(uint32_t elementId, bool unique);
    // Whether the fallback picture stands in for the last part asked for.
    bool isShowingFallback() const { return m_fallback; }

private:
    bool m_fallback = false;
};
