#pragma once
// The positioned, animatable element buttons, labels and menus are built from: a view manager
// with its own transform and a list of actions. An action is a game element played on the actor
// (an animation, an effect) that runs until it reports it has finished, then is dropped.
//
// The list holds one use of each element in its slot; a slot may be empty. Slots keep their index:
// dropping an action empties its slot, nothing moves.

#include "engine/app/ViewMgr.h"
#include "engine/core/math/SmartLocated.h"
#include "engine/ui/ActionPlayerFactory.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class Actor : public ViewMgr, public SmartLocated, public ActionPlayerFactory {
public:
    // Invisible, inactive, no actions.
    Actor() = default;
    // Gives back the uses of the remaining actions.
    ~Actor() override;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // Actions first (list order, empty slots skipped), then the view manager.
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    // Neither active nor visible.
    bool isStopped() override;
    // Runs the actions from the last slot to the first, dropping each one that has finished, then
    // the view manager. -1 at once while inactive.
    int32_t execute(int64_t dt) override;
    // Under the actor's transform: translation and scale alone while no rotation is set, else the
    // whole matrix.
    void paint(Graphic* graphic) override;

    // Grows the list with empty slots up to index + 1, gives back the slot's element (not
    // stopped), takes a use of the new one (null empties the slot) and starts it.
    virtual void setAction(int32_t index, GameElement* element);
    // Empties the first slot holding the element; nothing for null or an element not in the list.
    virtual void removeAction(GameElement* element);
    // Gives back every element; the list becomes empty.
    virtual void clearActions();
    // setAction (0, element).
    virtual void playAction(GameElement* element);
    virtual void playAction(Drawable* description, ActionPlayerFactory* factory);
    // Null empties the slot; otherwise the factory (this actor when none) makes the player, which
    // goes into the slot.
    virtual void playAction(int32_t index, Drawable* description, ActionPlayerFactory* factory);
    // A view of the drawable description.
    GameElement* createActionPlayer(Actor* target, Drawable* description) override;

    int32_t getActionCount() const { return static_cast<int32_t>(m_actions.size()); }
    // The element in a slot; null for an empty slot or an index outside the list.
    GameElement* getAction(int32_t index) const;

protected:
    // The actor's transform on the graphic's current matrix.
    void applyTransform(Graphic* graphic);

private:
    std::vector<GameElement*> m_actions;
};

} // namespace Kesto
