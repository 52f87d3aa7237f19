#pragma once
// The run-time of one reference of a skinned sprite: it owns the views of the referenced drawable,
// runs them every frame, reads the world matrices of the bones they hang on and paints them in
// those frames. One kind per kind of referenced drawable. The skeleton never changes once built,
// so each executer looks its bones up once, when it is built.

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {

class AnimatedSkinedMeshSpriteView;
class Drawable;
class GameElement;
class Graphic;
class PlayerFactory;

namespace Sprites {

class ASMRef;

class ASMRefExecuter {
public:
    ASMRefExecuter(ASMRef* ref, AnimatedSkinedMeshSpriteView* view) : m_ref(ref), m_view(view) {}
    virtual ~ASMRefExecuter() = default;
    ASMRefExecuter(const ASMRefExecuter&) = delete;
    ASMRefExecuter& operator=(const ASMRefExecuter&) = delete;

    // The reference's drawable when it is of the kind this executer handles.
    virtual Drawable* getDrawable() = 0;
    virtual void start() = 0;
    virtual void load() = 0;
    virtual void unload() = 0;
    virtual void execute(int64_t dt) = 0;
    virtual void paint(Graphic* graphic) = 0;
    // Runs at the end of construction.
    virtual void onConstructed() {}

    ASMRef* getReference() const { return m_ref; }

    // The executer of the reference's drawable kind: an assembly, a patch image, a nested skinned
    // sprite, a bundle (only when bundles is set: a bundle's own children never get one) or
    // anything else. With a factory, a named reference's views are built under its name.
    static std::unique_ptr<ASMRefExecuter> create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                  PlayerFactory* factory, bool bundles);
    // The same with the bone name given (a bundle's children follow the bundle's bone).
    static std::unique_ptr<ASMRefExecuter> create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                  PlayerFactory* factory, bool bundles, const std::string& boneName);

protected:
    // The view of a part: through the factory when one is given.
    static GameElement* makeView(Drawable* drawable, PlayerFactory* factory);

    ASMRef* m_ref;
    AnimatedSkinedMeshSpriteView* m_view;
};

} // namespace Sprites
} // namespace Kesto
