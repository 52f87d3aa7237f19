/*
 * Draws the elements of an image assembly on the bones of a skinned sprite. The constructor makes
 * one view per element and looks up its bone once; after that the lifecycle calls and the frame
 * step go to the views in element order. Painting reads matrix, alpha and colour from the bones
 * directly, so it shows the skeleton as it stands at that moment. Slot i of m_elements must keep
 * matching element i of the assembly, because painting reads both by the same index.
 */
#include "engine/sprites/ASMRefAssemblyExecuter.h"

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ASMRef.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/ImagesAssembly.h"

namespace Kesto {
namespace Sprites {

ASMRefAssemblyExecuter::ASMRefAssemblyExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                               PlayerFactory* factory, ImagesAssembly* assembly)
    : ASMRefExecuter(ref, view), m_assembly(assembly) {
    const int32_t count = assembly->getElementCount();
    m_elements.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const ImagesAssembly::AssemblyElement& element = *assembly->getElement(i);
        Element& e = m_elements[static_cast<size_t>(i)];
        // The slot owns the view from here on. It may be empty, so the later loops test it before
        // each call.
        e.view.reset(makeView(element.getDrawable(), factory));
        e.bone = view->findBone(element.name.empty() ? ref->drawable : element.name);
    }
}

ASMRefAssemblyExecuter::~ASMRefAssemblyExecuter() = default;

Drawable* ASMRefAssemblyExecuter::getDrawable() { return m_assembly; }

void ASMRefAssemblyExecuter::start() {
    for (Element& e : m_elements)
        if (e.view) e.view->start();
}

void ASMRefAssemblyExecuter::load() {
    for (Element& e : m_elements)
        if (e.view) e.view->load();
}

void ASMRefAssemblyExecuter::unload() {
    for (Element& e : m_elements)
        if (e.view) e.view->unload();
}

void ASMRefAssemblyExecuter::execute(int64_t dt) {
    for (Element& e : m_elements)
        if (e.view) e.view->execute(dt);
}

void ASMRefAssemblyExecuter::paint(Graphic* graphic) {
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const Element& e = m_elements[i];
        const ImagesAssembly::AssemblyElement& element = *m_assembly->getElement(static_cast<int32_t>(i));
        // The state is saved per element, so one element's matrix, alpha and tint do not carry
        // over to the next.
        graphic->pushState();
        if (e.bone) {
            // The order of the factors matters: the skin matrix acts on the element first, then
            // the bone's pose.
            graphic->multMatrix(e.bone->getWorldMatrix() * element.getSkinMatrix());
            graphic->multiplyAlpha(e.bone->getAlpha());
            graphic->multiplyColor(e.bone->getRed(), e.bone->getGreen(), e.bone->getBlue());
        } else {
            graphic->multMatrix(element.getWorldMatrix());
            graphic->multiplyAlpha(element.alpha);
            graphic->multiplyColor(element.red, element.green, element.blue);
        }
        if (e.view) e.view->paint(graphic);
        graphic->popState();
    }
}

} // namespace Sprites
} // namespace Kesto
