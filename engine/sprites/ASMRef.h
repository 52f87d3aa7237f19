#pragma once
// A reference of a skinned sprite to another drawable of the repository, in drawing order. Its
// "drawable" names both the drawable and, for most kinds, the bone it follows. A reference to a
// bundle gets one child reference per bundle element.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class AnimatedSkinedMeshSprite;
class Drawable;

namespace Sprites {

class ASMRef : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    ASMRef() = default;
    virtual ~ASMRef();
    ASMRef(const ASMRef&) = delete;
    ASMRef& operator=(const ASMRef&) = delete;

    // Builds the bundle children when not built yet, then loads the drawable.
    virtual void load();
    // Gives the drawable's load back.
    virtual void unload();

    // Keys "drawable", "name".
    void reflect(ReflectiveFunctor& functor);
    // Looks the drawable up by name in the global repository (none when no drawable has it);
    // takes no use of it. A drawable set in code is kept.
    void resolve(AnimatedSkinedMeshSprite* owner);
    // One child per element when the drawable is a bundle, none otherwise (earlier ones dropped).
    void buildChildren();

    // Building in code.
    void setDrawable(Drawable* drawable) { m_drawable = drawable, m_fixed = true; }
    // Drops the drawable (a reference leading back to its own sprite).
    void cut() { m_drawable = nullptr, m_fixed = true; }

    Drawable* getDrawable() const { return m_drawable; }
    AnimatedSkinedMeshSprite* getOwner() const { return m_owner; }
    // -1 while the children are not built.
    int32_t getChildCount() const { return m_childCount; }
    ASMRef* getChild(int32_t i) const { return m_children[static_cast<size_t>(i)].get(); }

    std::string drawable;
    std::string name;

private:
    AnimatedSkinedMeshSprite* m_owner = nullptr;
    Drawable* m_drawable = nullptr;
    bool m_fixed = false;
    bool m_loaded = false;
    std::vector<std::unique_ptr<ASMRef>> m_children;
    int32_t m_childCount = -1;
};

} // namespace Sprites
} // namespace Kesto
