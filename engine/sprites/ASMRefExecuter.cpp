#include "engine/sprites/ASMRefExecuter.h"

#include "engine/app/PlayerFactory.h"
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

std::unique_ptr<ASMRefExecuter> ASMRefExecuter::create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                       PlayerFactory* factory, bool bundles) {
    return create(ref, view, factory, bundles, ref->drawable);
}

std::unique_ptr<ASMRefExecuter> ASMRefExecuter::create(ASMRef* ref, AnimatedSkinedMeshSpriteView* view,
                                                       PlayerFactory* factory, bool bundles,
                                                       const std::string& boneName) {
    const bool named = factory && !ref->name.empty();
    if (named) factory->pushName(ref->name.c_str());
    Drawable* drawable = ref->getDrawable();
    std::unique_ptr<ASMRefExecuter> executer;
    if (auto* assembly = dynamic_cast<ImagesAssembly*>(drawable)) {
        executer = std::make_unique<ASMRefAssemblyExecuter>(ref, view, factory, assembly);
    } else if (auto* patch = dynamic_cast<PatchSI*>(drawable)) {
        executer = std::make_unique<ASMRefPatchSIExecuter>(ref, view, factory, patch);
    } else if (auto* nested = dynamic_cast<AnimatedSkinedMeshSprite*>(drawable)) {
        executer = std::make_unique<ASMRefASMExecuter>(ref, view, factory, nested, boneName);
    } else if (bundles && dynamic_cast<DrawableBundle*>(drawable)) {
        executer = std::make_unique<ASMRefBundleExecuter>(ref, view, factory, boneName);
    } else {
        executer = std::make_unique<ASMRefPatchDrawableExecuter>(ref, view, factory, boneName);
    }
    if (named) factory->popName();
    executer->onConstructed();
    return executer;
}

} // namespace Sprites
} // namespace Kesto
