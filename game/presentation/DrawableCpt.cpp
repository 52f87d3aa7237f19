/*
 * Gives an entity its drawable view and settles who deletes it through one flag: with pooled true
 * the view belongs to DrawableManager, with false to the component. The definition presets the
 * flag, createView borrows or builds the view, execute steps only unpooled views, and paint draws
 * either kind. releaseView trusts the flag as it stands, so the old view has to be let go before
 * pooled changes. The definition also supplies the name hash own views are made from.
 */
#include "game/presentation/DrawableCpt.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"

#include <algorithm>

using namespace Kesto;

void DrawableCpt::reset() {
    // Must run before pooled is reloaded: an own view released under pooled = true would be
    // dropped without being deleted.
    releaseView();
    const auto* gd = static_cast<const DrawableCptGD*>(getGD());
    pooled = gd && gd->useSharedPool;
    std::fill(std::begin(color), std::end(color), 1.0f);
}

void DrawableCpt::onDestroy() { releaseView(); }

void DrawableCpt::copyFrom(const ComponentBase& source) {
    if (&source == static_cast<const ComponentBase*>(this)) return;
    const auto& from = static_cast<const DrawableCpt&>(source);
    std::copy(std::begin(from.color), std::end(from.color), std::begin(color));
    // The flag may change only while there is no view; an own view relabelled as pooled would
    // never be deleted.
    if (!view) pooled = from.pooled;
}

uint32_t DrawableCpt::getDrawableHash() const {
    const auto* gd = static_cast<const DrawableCptGD*>(getGD());
    return gd ? gd->nameHash : 0;
}

void DrawableCpt::createView(uint32_t key) {
    Entity* entity = getEntity();
    const TilesetCpt* tile = entity ? entity->getComponent<TilesetCpt>() : nullptr;
    const int32_t row = tile ? tile->atlasState : 0;
    if (pooled && entity && (entity->hasTag(kTagTile) || entity->hasTag(kTagDecoration))) {
        DrawableManager* pools = DrawableManager::get();
        view = pools ? pools->acquireView(key, row) : nullptr;
        return;
    }
    if (pooled) {
        // Only tiles and decorations share views; anything else gets its own.
        pooled = false;
        // A leftover borrowed pointer would pass the check below and, with pooled now false, later
        // be deleted as the component's own.
        view = nullptr;
    }
    if (view) return;
    const uint32_t hash = getDrawableHash();
    if (hash == 0) return;
    GameElement* made = DrawableManager::makeView(hash);
    if (!made) return;
    made->load();
    made->start();
    made->setState(row);
    view = made;
}

void DrawableCpt::releaseView() {
    if (!pooled) DrawableManager::deleteView(view);
    view = nullptr;
}

void DrawableCpt::adoptView(GameElement* owned) {
    // Releases under the old flag. An own view already held must not be passed in again, as it is
    // deleted here before being stored.
    releaseView();
    pooled = false;
    view = owned;
}

void DrawableCpt::execute(Entity* entity, int64_t ms) {
    KESTO_PROFILE_SCOPE("DrawableCpt::execute");
    DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr;
    if (!drawable || drawable->pooled || !drawable->view) return;
    // A dead entity's view keeps being executed until it finishes, so its last animation plays out
    // before the actor goes.
    if (DeadSystem::isDead(entity) && drawable->view->isFinished()) {
        if (PresentationEngine* engine = PresentationEngine::getInstance()) engine->destroyActor(entity);
        return;
    }
    drawable->view->execute(ms);
}

void DrawableCpt::paint(Graphic* graphic) {
    if (!graphic || !view || color[3] == 0.0f) return;
    // The push and pop keep this tint and alpha from reaching whatever is painted next.
    graphic->pushState();
    graphic->setColor(color[0], color[1], color[2]);
    graphic->multiplyAlpha(color[3]);
    view->paint(graphic);
    graphic->popState();
}

void DrawableCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, m_name, "name");
    reflectField(functor, useSharedPool, "useSharedPool");
    reflectField(functor, poolSize, "poolSize");
    if (functor.isReading()) {
        setName(m_name.c_str());
        // Taken before the clamp: a read of 100 leaves 100 here and 64 in poolSize, while -3
        // leaves 0 in both.
        m_cappedPoolSize = poolSize > kMaxPoolSize ? poolSize : 0;
        poolSize = std::clamp(poolSize, 0, kMaxPoolSize);
    }
}

void DrawableCptGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    (void)library;
    if (m_cappedPoolSize == 0) return;
    printText("[game] template \"%s\": \"poolSize\" %d is above %d; %d pooled views per row are made\n",
              gdHash ? lookupHashedName(*gdHash) : "?", m_cappedPoolSize, kMaxPoolSize, kMaxPoolSize);
    m_cappedPoolSize = 0;
}

void DrawableCptGD::setName(const char* drawableName) {
    m_name = drawableName ? drawableName : "";
    nameHash = m_name.empty() ? 0 : HashedName(m_name.c_str()).value;
}

void DrawableCptGD::initComponent(ComponentBase* component) const {
    auto* drawable = static_cast<DrawableCpt*>(component);
    if (!drawable->view) drawable->pooled = useSharedPool;
}

void DrawableCptGD::loadResources(const int32_t* options) {
    // Counts a use only when the lookup finds the drawable, so unloadResources never gives back
    // more than was taken.
    if (options && (*options & kDrawableResources) && nameHash != 0 && getDrawableByHash(nameHash)) ++m_heldUses;
}

void DrawableCptGD::unloadResources(const int32_t* options) {
    if (!options || !(*options & kDrawableResources) || m_heldUses == 0) return;
    releaseDrawableByHash(nameHash);
    --m_heldUses;
}
