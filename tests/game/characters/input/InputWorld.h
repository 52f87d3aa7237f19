#pragma once
// A game world with the input systems active over a fed input manager, the game's input mapper
// with the shipped input map, and a 1920 x 1080 screen of 100 pixels per centimetre (a finger
// travelling 100 units covers 1 cm).

#include "engine/core/device/DeviceMgr.h"
#include "engine/ecs/Entity.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/characters/movement/Direction.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"
#include "support/FakeManagers.h"
#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include "engine/files/ResourceRoot.h"

namespace InputWorldTest {

class InputWorld : public testing::Test {
protected:
    void SetUp() override {
        savedParams = getBrovaGlobalParams();
        device.setPhysicalSize(0, 1920, 1080);
        device.setLogicalSize(1920, 1080);
        input.connected[Kesto::InputDevice::kKeyboard] = true;
        input.connected[0] = true;
        mapper.initActions();
        ASSERT_TRUE(mapper.loadInputConfig(Kesto::builtResourceRoot()));
        controllers()->userActivate();
        touch()->userActivate();
    }
    void TearDown() override {
        controllers()->userDeactivate();
        touch()->userDeactivate();
        getBrovaGlobalParams() = savedParams;
    }

    LocalPlayerControllerSystem* controllers() { return world.m_localPlayerControllerSystem; }
    TouchInputSystem* touch() { return world.m_touchInputSystem; }

    // An active character steered by the controller number, at rest, wishing NONE's neighbour.
    Kesto::Entity* makeCharacter(int32_t controllerNum, bool withDirection = true) {
        Kesto::Entity* entity = world.createEntity(false);
        entity->addComponent<TransformCpt>();
        entity->addComponent<LocalPlayerControllerCpt>()->setControllerNum(controllerNum);
        entity->addComponent<GulperCpt>();
        if (withDirection) {
            DirectionCpt* direction = entity->addComponent<DirectionCpt>();
            direction->motion = Kesto::Vector2(0.0f, 0.0f);
        }
        entity->addTag(kTagActive, true);
        return entity;
    }
    static Direction wished(Kesto::Entity* entity) {
        return vectorToDirection(entity->getComponent<DirectionCpt>()->wishedDirection);
    }
    static void setWished(Kesto::Entity* entity, Direction d) {
        entity->getComponent<DirectionCpt>()->wishedDirection = directionToVector(d);
    }

    // One frame: the input manager and the mapper advance with these keys (device, code) down and
    // the finger as given, the controls run, then the world is painted.
    void frame(const std::map<std::pair<int32_t, int32_t>, float>& keys, bool fingerDown = false, int32_t x = 0,
               int32_t y = 0) {
        input.next = keys;
        input.nextTouch = {fingerDown, x, y};
        input.update(16);
        mapper.update();
        controllers()->update(16);
        touch()->paint(nullptr);
    }

    KestoTest::FakeTimeMgr time;
    Kesto::DeviceMgr device;
    InputTest::FeedInputMgr input;
    BrovaInputMapper mapper;
    GameWorld world;
    BrovaGlobalParams savedParams;
};

} // namespace InputWorldTest
