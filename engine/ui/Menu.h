#pragma once
// The older actor-based menu: an actor whose content is an aggregate of child elements (not
// owned), with a navigator of its own. It is stopped as soon as it is inactive, visible or not.

#include "engine/app/GameElementAggregate.h"
#include "engine/ui/Actor.h"
#include "engine/ui/ButtonsNavigator.h"

#include <memory>

namespace Kesto {

class Menu : public Actor {
public:
    Menu();
    ~Menu() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override { return !isActive(); }
    bool isFinished() override { return !isActive(); }
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override { Actor::paint(graphic); }
    AARectangle getBoundingBox() override { return m_children.getBoundingBox(); }

    GameElementAggregate& getChildren() { return m_children; }
    ButtonsNavigator* getNavigator() const { return m_navigator.get(); }

private:
    GameElementAggregate m_children{false};
    std::unique_ptr<ButtonsNavigator> m_navigator;
};

} // namespace Kesto
