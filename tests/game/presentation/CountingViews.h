#pragma once
// Views that count what is done to them, the factory that makes them for the presentation, and a
// drawable repository of a few named sub-images read from a private resource folder.

#include "engine/sprites/PlayerFactory.h"
#include "engine/files/FileMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/presentation/DrawableManager.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace PresentationTest {

// Every call recorded; the finished answer is set by the test.
class CountingView : public Kesto::View {
public:
    explicit CountingView(Kesto::Drawable* drawable) : m_drawable(drawable) { ++s_live; }
    ~CountingView() override {
        --s_live;
        retired().push_back({stops, unloads});
    }

    Kesto::Drawable* getDrawable() override { return m_drawable; }
    void load() override { ++loads; }
    void unload() override { ++unloads; }
    void start() override {
        ++starts;
        Kesto::View::start();
    }
    void stop() override {
        ++stops;
        Kesto::View::stop();
    }
    int32_t execute(int64_t dt) override {
        executed.push_back(dt);
        return -1;
    }
    void setState(int32_t state) override { states.push_back(state); }
    void paint(Kesto::Graphic*) override { ++paints; }
    bool isFinished() override { return finished; }

    static int live() { return s_live; }
    // The stop and unload counts of every view deleted so far, in order.
    struct Retired {
        int stops, unloads;
    };
    static std::vector<Retired>& retired() {
        static std::vector<Retired> list;
        return list;
    }

    std::vector<int64_t> executed;
    std::vector<int32_t> states;
    int loads = 0, unloads = 0, starts = 0, stops = 0, paints = 0;
    bool finished = false;

private:
    Kesto::Drawable* m_drawable;
    static inline int s_live = 0;
};

// Makes a CountingView of every drawable and keeps the list of what it made (not owned).
class CountingFactory : public Kesto::AbstractPlayerFactory {
public:
    Kesto::GameElement* createPlayer(Kesto::Drawable* definition) override {
        made.push_back(new CountingView(definition));
        return made.back();
    }
    Kesto::GameElement* adoptPlayer(Kesto::GameElement* element) override { return element; }
    void onPlayerCreated(const std::string&, Kesto::GameElement*) override {}

    std::vector<CountingView*> made;
};

// A global drawable repository with the named sub-images, read from a private folder below the
// binary root, and the counting factory installed for the presentation's views while it lives.
class SpriteRepository {
public:
    explicit SpriteRepository(const std::vector<std::string>& names) {
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::string(binary ? binary : "/tmp") + "/test-data/presentation/" + info->test_suite_name() + "_" +
                   info->name() + "/";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder + "gfx");
        std::string xml = "<DrawableRep><drawables>";
        for (const std::string& name : names) {
            xml += "<ELEMENT name=\"" + name + "\" __type__=\"Kesto::SubImage\" clipWidth=\"4\" clipHeight=\"4\"/>";
        }
        xml += "</drawables></DrawableRep>";
        std::ofstream(m_folder + "gfx/sprites.xml", std::ios::binary) << xml;
        const std::string savedRoot = Kesto::FileMgr::getRoot();
        Kesto::FileMgr::setRoot(m_folder.c_str());
        {
            // The description is read through the file manager: one of its own when none runs.
            std::unique_ptr<Kesto::IPFileMgr> files;
            if (!Kesto::FileMgr::getSingleton()) files = std::make_unique<Kesto::IPFileMgr>();
            m_repository = std::make_unique<Kesto::DrawableRepository>("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
        }
        Kesto::FileMgr::setRoot(savedRoot.c_str());
        DrawableManager::setViewFactory(&factory);
    }
    ~SpriteRepository() {
        DrawableManager::setViewFactory(nullptr);
        m_repository.reset();
        std::filesystem::remove_all(m_folder);
    }
    SpriteRepository(const SpriteRepository&) = delete;
    SpriteRepository& operator=(const SpriteRepository&) = delete;

    CountingFactory factory;

private:
    std::string m_folder;
    std::unique_ptr<Kesto::DrawableRepository> m_repository;
};

} // namespace PresentationTest
