/*
 * Chooses and builds the executer that fits the drawable of a reference. Both create overloads end
 * in build, which tests the drawable's class, and the finished object then gets its onConstructed
 * call.
 */
#include "engine/sprites/ASMRefExecuter.h"

#include "engine/sprites/ASMRef.h"
#include "engine/sprites/ASMRefASMExecuter.h"
#include "engine/sprites/ASMRefAssemblyExecuter.h"
#include "engine/sprites/ASMRefBundleExecuter.h"
#include "engine/sprites/ASMRefPatchDrawableExecuter.h"
#include "engine/sprites/ASMRefPatchSIExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/PatchSI.h"

namespace Kesto {
namespace Sprites {

GameElement* ASMRefExecuter::makeView(Drawable* drawable, PlayerFactory* factory) {
    return createPartView(drawable, factory);
}

namespace {

std::unique_ptr<ASMRefExecuter> build(ASMRef* ref, AnimatedSkinedMeshSpriteView* view, PlayerFactory* factory,
                                      bool bundles, const std::string& boneName) {
    // The scope has to outlive the constructors called below, since they make their views through
    // the factory.
    const PlayerNameScope scope(factory, ref->name);
    Drawable* drawable = ref->getDrawable();
    // The first matching class wins. A null drawable fails each cast and ends at the general
    // executer on the last line.
    if (auto* assembly = dynamic_cast<ImagesAssembly*>(drawable))
        return std::make_unique<ASMRefAssemblyExecuter>(ref, view, factory, assembly);
    if (auto* patch = dynamic_cast<PatchSI*>(drawable))
        return std::make_unique<ASMRefPatchSIExecuter>(ref, view, factory, patch);
    if (auto* nested = dynamic_cast<AnimatedSkinedMeshSprite*>(drawable))
        return std::make_unique<ASMRefASMExecuter>(ref, view, factory, nested, boneName);
    // With bundles false, a bundle also falls through to the general executer, which treats it as
    // a single drawable.
    if (bundles && dynamic_cast<DrawableBundle*>(drawable))
        return std::make_unique<ASMRefBundleExecuter>(ref, view, factory, boneName);
    return std::make_unique<ASMRefPatchDrawableExecuter>(ref, view, factory, boneName);
}

} // namespace

std::unique_ptr<ASMRefExecuter> ASMRefExecuter::create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                       PlayerFactory* factory, bool bundles) {
    // Without an explicit bone name, the reference follows the bone named like its drawable.
    return create(ref, view, factory, bundles, ref->drawable);
}

std::unique_ptr<ASMRefExecuter> ASMRefExecuter::create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                       PlayerFactory* factory, bool bundles,
                                                       const std::string& boneName) {
    std::unique_ptr<ASMRefExecuter> executer = build(ref, view, factory, bundles, boneName);
    // The hook is virtual, so it is called only once the object is complete; from the base
    // constructor it would not reach an override in a derived class.
    executer->onConstructed();
    return executer;
}

} // namespace Sprites
} // namespace Kesto
