#pragma once
// A game element made of children held in a reference array; children are used and loaded by
// the aggregate's resource policy unless it does not own them.

#include "engine/graphics/GameElement.h"
#include "engine/core/containers/RefArray.h"

namespace Kesto {

class GameElementAggregate : public GameElement {
public:
    explicit GameElementAggregate(int32_t policy);
    explicit GameElementAggregate(bool owned = true);
    ~GameElementAggregate() override;

    void add(GameElement* child);
    void insertFront(GameElement* child);
    void remove(GameElement* child);
    void clear();

    uint16_t getChildCount() const { return m_children.count(); }
    uint16_t getChildCapacity() const { return m_children.capacity(); }
    GameElement* getChild(uint16_t index) const { return m_children[index]; }
    bool isLoaded() const { return m_loaded; }

    void load() override;
    void unload() override;
    void loadAndStart() override;
    void stopAndUnload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    void restart() override;
    bool isStopped() override;
    bool isFinished() override { return isStopped(); }
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    AARectangle getBoundingBox() override;

private:
    void take(GameElement* child);

    bool m_notOwning = false;
    int32_t m_policy = kPolicyShared;
    RefArray<GameElement> m_children{5};
    bool m_loaded = false;
};

} // namespace Kesto
