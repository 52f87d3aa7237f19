#pragma once
// A piece of text drawn in the game world at the entity: the component builds the view of the
// drawable "EnergiseTimer_set" whose part named "text" is a text label widget; gameplay code sets
// the text, the text label system starts and runs the view, and the entity painter paints it.

#include "engine/ui/DynamicDrawableView.h"
#include "game/world/GameComponent.h"

#include <memory>
#include <string>

namespace Kesto {
class GameElement;
class Graphic;
class TextLabel;
} // namespace Kesto
class TextLabelCpt;

// Supplies the "text" parts of the label's layout: the first becomes the component's label, every
// later one a second slot showing that same label.
class TextDrawableView : public Kesto::DynamicDrawableView {
public:
    explicit TextDrawableView(TextLabelCpt* owner) : m_owner(owner) {}
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

private:
    TextLabelCpt* m_owner;
};

class TextLabelCpt : public GameComponent<TextLabelCpt> {
public:
    static constexpr const char* kLayoutName = "EnergiseTimer_set";
    static constexpr const char* kFontName = "LUCKIEST_GUY_TITLE_FONT";

    TextLabelCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    ~TextLabelCpt() override { release(); }
    static const char* GetName() { return "TextLabelCpt"; }

    // Builds the factory view, then the layout's view through it (its label made on the way).
    void reset() override;
    // A copy keeps the views and label of its own reset: nothing is shared between two components.
    void copyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    void applyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    void onDestroy() override { release(); }

    // Loads and starts the view (by the text label system, once the entity joined its filter).
    void startView();
    bool isViewStarted() const { return m_started; }
    // The label's text (nothing before the label exists).
    void setText(const std::string& text);
    // The view between a saved and restored graphic state.
    void paint(Kesto::Graphic* graphic);

    TextDrawableView* getFactoryView() const { return m_factoryView.get(); }
    Kesto::GameElement* getView() const { return m_view.get(); }
    Kesto::TextLabel* getLabel() const { return m_label; }
    void setLabel(Kesto::TextLabel* label) { m_label = label; }

private:
    void release();

    std::unique_ptr<TextDrawableView> m_factoryView;
    // Owns the label through its "text" part.
    std::unique_ptr<Kesto::GameElement> m_view;
    Kesto::TextLabel* m_label = nullptr;
    bool m_started = false;
};
GULPER_COMPONENT_GD(TextLabelCpt, Kesto::ComponentGD<TextLabelCpt>)
