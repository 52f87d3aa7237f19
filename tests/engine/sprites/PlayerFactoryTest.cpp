// The player factory drawables build their elements with: nested paths, bounds, and the adoption
// of the element at the watched path.

#include "engine/sprites/Drawable.h"
#include "engine/sprites/PlayerFactory.h"
#include "support/ProbeElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::Probe;

namespace {

// A definition that makes a probe; the factory records what it created and where.
class ProbeDrawable : public Drawable {
public:
    GameElement* createView(PlayerFactory*) override { return new Probe(); }
};

class RecordingFactory : public AbstractPlayerFactory {
public:
    GameElement* adoptPlayer(GameElement* element) override {
        ++adopted;
        return element;
    }
    void onPlayerCreated(const std::string& path, GameElement* element) override {
        paths.push_back(path);
        created.push_back(element);
    }
    ~RecordingFactory() override {
        for (GameElement* e : created) delete e;
    }
    int adopted = 0;
    std::vector<std::string> paths;
    std::vector<GameElement*> created;
};

TEST(AbstractPlayerFactory, BuildsNestedPathsAndAdoptsTheWatchedOne) {
    RecordingFactory factory;
    ProbeDrawable drawable;
    factory.setWatchedPath("a/b");
    factory.pushName("a");
    factory.pushName("b");
    EXPECT_EQ(factory.getCurrentPath(), "a/b");
    factory.setBounds(AARectangle(0, 0, 1, 1));
    EXPECT_TRUE(factory.hasBounds());
    factory.createPlayer(&drawable);
    factory.popName();
    factory.pushName("c");
    EXPECT_FALSE(factory.hasBounds());
    factory.createPlayer(&drawable);
    EXPECT_EQ(factory.paths, (std::vector<std::string>{"a/b", "a/c"}));
    EXPECT_EQ(factory.adopted, 1);

    RecordingFactory flat;
    flat.setNestedPaths(false);
    flat.pushName("a");
    flat.pushName("b");
    EXPECT_EQ(flat.getCurrentPath(), "b");
    EXPECT_EQ(flat.createPlayer(nullptr), nullptr);

    RecordingFactory unnamed;
    GameElement* element = unnamed.createPlayer(&drawable); // no name: no callback
    EXPECT_TRUE(unnamed.paths.empty());
    delete element;
}

} // namespace
