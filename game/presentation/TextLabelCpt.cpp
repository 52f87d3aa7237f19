/*
 * Builds a text label's view from a named layout and manages its life. reset makes the factory
 * view first and hands it to createDrawableView; createElement then supplies the widget for the
 * "text" part and registers it with the owner. startView acts once per built view. release can be
 * called repeatedly, since it leaves the pointers null and the started flag false.
 */
#include "game/presentation/TextLabelCpt.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "engine/ui/TextLabel.h"

void TextDrawableView::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) {
    (void)drawable;
    static const uint32_t kTextHash = Kesto::djb2Hash("text");
    if (elementNameHash != kTextHash || !m_owner) return;
    if (Kesto::TextLabel* label = m_owner->getLabel()) {
        // A second slot showing the same widget; the first slot owns it.
        out = new Kesto::DrawableMultiComponent(label);
        return;
    }
    static const uint32_t kFontId = Kesto::djb2Hash(TextLabelCpt::kFontName);
    auto* label = new Kesto::TextLabel(kFontId);
    // Registering the label is what sends a later "text" slot into the branch above.
    m_owner->setLabel(label);
    out = label;
}

void TextLabelCpt::reset() {
    release();
    m_factoryView = std::make_unique<TextDrawableView>(this);
    static const uint32_t kLayoutHash = Kesto::djb2Hash(kLayoutName);
    m_view.reset(Kesto::createDrawableView(kLayoutHash, m_factoryView.get()));
}

void TextLabelCpt::release() {
    // Pairs with startView's load and start: a view that was built but not started is only
    // destroyed.
    if (m_view && m_started) {
        m_view->stop();
        m_view->unload();
    }
    m_started = false;
    // The view owns the label through its "text" part; the factory view goes after the view.
    m_view.reset();
    m_label = nullptr;
    m_factoryView.reset();
}

void TextLabelCpt::startView() {
    if (!m_view || m_started) return;
    m_view->load();
    m_view->start();
    m_started = true;
}

void TextLabelCpt::setText(const std::string& text) {
    if (!m_label) return;
    if (Kesto::TextView* view = m_label->getTextView()) view->setText(text.c_str());
}

void TextLabelCpt::paint(Kesto::Graphic* graphic) {
    if (!m_view || !graphic) return;
    graphic->pushState();
    m_view->paint(graphic);
    graphic->popState();
}
