/*
 * Checks an element's position, rotation and scale, and that the combined setters and moves go
 * through the virtual single-axis methods. A derived class that overrides just those therefore
 * sees combined changes too.
 */
#include "engine/core/math/SmartLocated.h"

#include <gtest/gtest.h>

using namespace Kesto;

namespace {

// Counts the single-axis calls the composite operations make.
class CountingLocated : public SmartLocated {
public:
    void setX(float x) override {
        ++xSets;
        SmartLocated::setX(x);
    }
    float moveY(float distance) override {
        ++yMoves;
        return SmartLocated::moveY(distance);
    }
    int xSets = 0;
    int yMoves = 0;
};

TEST(SmartLocatedTest, StartsAtTheIdentity) {
    SmartLocated element;
    EXPECT_EQ(element.getPosition(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(element.getRotation(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(element.getScale(), Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(element.getMatrix()[0], 1.0f);
}

TEST(SmartLocatedTest, CompositeOperationsGoThroughTheAxes) {
    CountingLocated element;
    element.setZ(7.0f);
    element.setPosition2D(Vector2(3.0f, 4.0f));
    EXPECT_EQ(element.getPosition(), Vector3(3.0f, 4.0f, 7.0f));
    // Read before the three-argument setPosition below, so the count covers setPosition2D alone.
    EXPECT_EQ(element.xSets, 1);
    element.setPosition(0.0f, 0.0f, 7.0f);
    element.setScale(2.0f, 2.0f, 2.0f);
    element.move2D(1.0f, 2.0f);
    // Moves are multiplied by the scale: (1, 2) at scale 2 travels (2, 4).
    EXPECT_EQ(element.getPosition2D(), Vector2(2.0f, 4.0f));
    EXPECT_EQ(element.getZ(), 7.0f);
    EXPECT_EQ(element.yMoves, 1);
    element.setScale2D(3.0f, 5.0f);
    // The 2D setter leaves the z scale at 2.
    EXPECT_EQ(element.getScale(), Vector3(3.0f, 5.0f, 2.0f));
    element.setRotationZ(90.0f);
    EXPECT_FLOAT_EQ(element.getRotationZ(), 90.0f);
}

} // namespace
