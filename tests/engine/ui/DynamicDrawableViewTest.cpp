// The dynamic drawable view: the named parts of its layout offered to the derived view while they
// are built, the elements it binds to names (kept once, shown again through multi-components), the
// replacement of what it shows, and who deletes what.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/sprites/SubImage.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "engine/ui/DynamicDrawableView.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr uint32_t kTitle = djb2Hash("title");

// What happens to the recorded elements, in order: "<name> load", "<name> stop", "<name> deleted"...
std::vector<std::string> g_log;

// An element that only writes to the log. Its paint() never touches the Graphic, which is why the
// tests can paint with nullptr, and start() is not logged, so a start leaves no entry between the
// others.
class Recorded : public View {
public:
    // The drawable is kept only to be returned by getDrawable(), never dereferenced, so elements
    // that come from no drawable pass nullptr.
    Recorded(Drawable* drawable, std::string name) : m_drawable(drawable), m_name(std::move(name)) {}
    // An element that nobody deletes leaves no entry here, so comparing the log after the view's
    // scope also catches a leak.
    ~Recorded() override { g_log.push_back(m_name + " deleted"); }
    void load() override { g_log.push_back(m_name + " load"); }
    void unload() override { g_log.push_back(m_name + " unload"); }
    // Unlike load() and unload(), this hands on to the base, so that the element really leaves its
    // started state.
    void stop() override {
        g_log.push_back(m_name + " stop");
        GameElement::stop();
    }
    void paint(Graphic*) override { g_log.push_back(m_name + " paint"); }
    Drawable* getDrawable() override { return m_drawable; }

private:
    Drawable* m_drawable;
    std::string m_name;
};

class RecordedDrawable : public Drawable {
public:
    explicit RecordedDrawable(std::string name) : m_name(std::move(name)) {}
    // Makes a new element at each call, which the caller then owns. All elements of one drawable
    // log the same name, so two separate views of "title" show up as a doubled entry.
    GameElement* createPlayer(PlayerFactory*) override { return new Recorded(this, m_name); }
    // View and player are the same kind of element here, so the log reads alike whichever of the
    // two gets asked for.
    GameElement* createView(PlayerFactory* factory) override { return createPlayer(factory); }

private:
    std::string m_name;
};

ImagesAssembly::AssemblyElement named(const char* name) {
    ImagesAssembly::AssemblyElement e;
    e.name = name;
    return e;
}

// A layout of two parts named "title", one named "body" and one without a name.
struct Layout {
    // The order of these calls fixes the indexes the tests use: the two titles are sub-elements 0
    // and 1. Both point at the same drawable, so only the binding decides whether one element or
    // two get built for it.
    Layout() {
        assembly.addElement(named("title"), &title);
        assembly.addElement(named("title"), &title);
        assembly.addElement(named("body"), &body);
        assembly.addElement(named(""), &plain);
    }
    // Declared before the assembly, so they are destroyed after it: the assembly holds their
    // addresses.
    RecordedDrawable title{"title"}, body{"body"}, plain{"plain"};
    ImagesAssembly assembly;
};

// Keeps the "title" part and notes every name it is asked about.
class TitleView : public DynamicDrawableView {
public:
    // Notes the hash before binding, so names that do not match are noted too. For "body" the
    // binding leaves out at null, and the base then builds the part's own view.
    void createElement(Drawable* drawable, uint32_t hash, GameElement*& out) override {
        asked.push_back(hash);
        bindNamedComponent(hash, drawable, "title", title, out);
    }
    // Set by bindNamedComponent at the first "title" part and found again at the second. It is not
    // deleted here, since it goes with the shown layout.
    GameElement* title = nullptr;
    std::vector<uint32_t> asked;
};

TEST(DynamicDrawableView, APartNamedTwiceIsBuiltOnceAndShownAgainThroughAMultiComponent) {
    g_log.clear();
    Layout layout;
    {
        TitleView view;
        // Builds the whole layout at once, calling createElement on the way. The layout stands
        // outside this scope because its drawables have to outlive the view built from them.
        view.setDrawableObject(&layout.assembly);
        auto* shown = dynamic_cast<AssemblyView*>(view.getShownElement());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(view.getElement(), shown);
        EXPECT_EQ(view.asked, (std::vector<uint32_t>{kTitle, kTitle, djb2Hash("body")})) << "unnamed parts are not offered";
        ASSERT_NE(view.title, nullptr);
        // The first place holds the element itself, while the second holds only a wrapper that
        // points to it.
        EXPECT_EQ(shown->getSubElement(0), view.title);
        auto* second = dynamic_cast<DrawableMultiComponent*>(shown->getSubElement(1));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getElement(), view.title);

        view.load();
        // Four parts, three loads: the multi-component does not load its element a second time.
        EXPECT_EQ(g_log, (std::vector<std::string>{"title load", "body load", "plain load"}));
        g_log.clear();
        view.start();
        // The layout has no states to start its parts with: the title is started by hand.
        view.title->start();
        Graphic graphic;
        view.paint(&graphic);
        // One element painted twice, directly at index 0 and through the multi-component at index
        // 1. Only the title entries are counted, so what the other parts do has no effect.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "title paint"), 2) << "shown in both places";
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"title deleted", "body deleted", "plain deleted"}))
        << "each element deleted once, the multi-component leaving its element alone";
}

TEST(DynamicDrawableView, BindNamedComponentAnswersFalseForAnotherName) {
    RecordedDrawable drawable("x");
    TitleView view;
    GameElement* member = nullptr;
    GameElement* out = nullptr;
    // The hash is that of "body" while the name asked for is "title", so nothing is built and both
    // pointers stay as they were.
    EXPECT_FALSE(view.bindNamedComponent(djb2Hash("body"), &drawable, "title", member, out));
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(out, nullptr);
}

// Offers each name asked about to a hook, and returns nothing of its own.
class CountingView : public DynamicDrawableView {
public:
    // Leaving out untouched tells the base to build the part's own view, so this override observes
    // without changing the result.
    void createElement(Drawable*, uint32_t hash, GameElement*&) override { asked.push_back(hash); }
    std::vector<uint32_t> asked;
};

TEST(DynamicDrawableView, OnlyTheFirstViewBuiltAfterAPushedNameIsOffered) {
    g_log.clear();
    RecordedDrawable drawable("part");
    CountingView view;
    // With no name pushed, the view is built without asking createElement. The caller owns what
    // createPlayer returns, hence the unique_ptr.
    std::unique_ptr<GameElement> unnamed(view.createPlayer(&drawable));
    EXPECT_TRUE(view.asked.empty());
    view.pushName("gauge");
    std::unique_ptr<GameElement> first(view.createPlayer(&drawable));
    // Built under the same pushed name, but the first view has used that name up, so asked keeps
    // its single entry.
    std::unique_ptr<GameElement> second(view.createPlayer(&drawable));
    view.popName();
    EXPECT_EQ(view.asked, (std::vector<uint32_t>{djb2Hash("gauge")}));
    EXPECT_NE(second, nullptr) << "the part's own view";
    // The text of a pushed name can still be found from its hash after the name has been popped.
    EXPECT_STREQ(lookupHashedName(djb2Hash("gauge")), "gauge");

    // A name pushed as none is the empty name, hash 0; no drawable gives no view.
    view.asked.clear();
    view.pushName(nullptr);
    // The hook is asked even though there is no drawable, so a derived view could still supply an
    // element. This one supplies none, and the result is null.
    EXPECT_EQ(view.createPlayer(nullptr), nullptr);
    view.popName();
    EXPECT_EQ(view.asked, (std::vector<uint32_t>{0u}));
}

// Puts a recorded element in place of the part named "body".
class ReplacingView : public DynamicDrawableView {
public:
    void createElement(Drawable*, uint32_t hash, GameElement*& out) override {
        // A non-null out is taken in place of the part's own view. Every other hash leaves it null
        // and the part is built as usual.
        if (hash == djb2Hash("body")) out = new Recorded(nullptr, "replacement");
    }
};

TEST(DynamicDrawableView, AnElementSuppliedForANameTakesThePartsPlace) {
    g_log.clear();
    Layout layout;
    {
        ReplacingView view;
        view.setDrawableObject(&layout.assembly);
        auto* shown = static_cast<AssemblyView*>(view.getShownElement());
        view.load();
        // This view does not bind "title", so each of the two parts gets an element of its own and
        // loads separately. The replacement loads third, exactly where "body" stood.
        EXPECT_EQ(g_log, (std::vector<std::string>{"title load", "title load", "replacement load", "plain load"}));
        EXPECT_NE(shown, nullptr);
        g_log.clear();
    }
    // The element allocated in createElement is deleted along with the parts: handing it over
    // through out gives up ownership.
    EXPECT_EQ(g_log, (std::vector<std::string>{"title deleted", "title deleted", "replacement deleted", "plain deleted"}));
}

TEST(DynamicDrawableView, ReplacingTheShownElementStopsUnloadsAndDeletesThePreviousOneFirst) {
    g_log.clear();
    RecordedDrawable drawable("first");
    {
        CountingView view;
        view.setDrawableObject(&drawable);
        auto* next = new Recorded(nullptr, "next");
        // The old element is stopped before it is unloaded and unloaded before it is deleted, even
        // though this view was neither loaded nor started. The new one logs nothing on being taken
        // over.
        view.replaceShownElement(next);
        EXPECT_EQ(g_log, (std::vector<std::string>{"first stop", "first unload", "first deleted"}));
        EXPECT_EQ(view.getShownElement(), next);
        EXPECT_EQ(view.getElement(), next);
        g_log.clear();
        view.start();
        view.paint(nullptr);
        EXPECT_EQ(g_log, (std::vector<std::string>{"next paint"}));
        g_log.clear();
    }
    // replaceShownElement took ownership of the new element, so it is deleted with the view.
    EXPECT_EQ(g_log, (std::vector<std::string>{"next deleted"}));

    // Nothing shown yet: the element is simply shown.
    g_log.clear();
    {
        CountingView empty;
        empty.replaceShownElement(new Recorded(nullptr, "only"));
        EXPECT_TRUE(g_log.empty());
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"only deleted"}));
}

// Replacing the shown element with itself, however it came to be shown, leaves it shown, neither
// stopped, unloaded nor deleted, and it is deleted once with the view.
struct SelfReplaceCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it may capture nothing and must return
    // exactly GameElement*.
    GameElement* (*show)(CountingView& view, RecordedDrawable& drawable);
};

class DynamicDrawableSelfReplace : public testing::TestWithParam<SelfReplaceCase> {};

TEST_P(DynamicDrawableSelfReplace, ReplacingTheShownElementWithItselfChangesNothing) {
    g_log.clear();
    RecordedDrawable drawable("shown");
    {
        CountingView view;
        GameElement* shown = GetParam().show(view, drawable);
        ASSERT_NE(shown, nullptr);
        // Drops whatever showing the element logged, so that the next check sees only the effect
        // of replacing it with itself.
        g_log.clear();
        // The second round checks that the first left the view still holding the element.
        for (int i = 0; i < 2; ++i) view.replaceShownElement(shown);
        EXPECT_EQ(g_log, std::vector<std::string>{});
        EXPECT_EQ(view.getElement(), shown);
        view.start();
        view.paint(nullptr);
        EXPECT_EQ(g_log, (std::vector<std::string>{"shown paint"}));
        g_log.clear();
    }
    // A single entry shows that replacing an element with itself does not make the view own it
    // twice.
    EXPECT_EQ(g_log, (std::vector<std::string>{"shown deleted"}));
}

// Three ways to come to be shown: built by the view from a drawable, handed to
// replaceShownElement, or handed to setElement. The case names become part of the test names, for
// which GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicDrawableSelfReplace,
    testing::Values(SelfReplaceCase{"ViewOfTheDrawable",
                                    [](CountingView& view, RecordedDrawable& drawable) {
                                        view.setDrawableObject(&drawable);
                                        return view.getShownElement();
                                    }},
                    SelfReplaceCase{"ElementShownByAReplacement",
                                    [](CountingView& view, RecordedDrawable& drawable) {
                                        // Typed as GameElement* rather than auto, as a lambda
                                        // returning Recorded* would not convert to the function
                                        // pointer. The name "shown" matches that of the drawable,
                                        // so all cases expect the same log.
                                        GameElement* element = new Recorded(&drawable, "shown");
                                        view.replaceShownElement(element);
                                        return element;
                                    }},
                    SelfReplaceCase{"WrappedElement",
                                    [](CountingView& view, RecordedDrawable& drawable) {
                                        GameElement* element = new Recorded(&drawable, "shown");
                                        view.setElement(element);
                                        return element;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicDrawableView, ShowingAnotherDrawableLetsThePreviousViewGo) {
    g_log.clear();
    RecordedDrawable first("first"), second("second");
    {
        CountingView view;
        view.setDrawableObject(&first);
        // Setting a drawable while another is shown follows the same order as replaceShownElement:
        // stop, unload, delete.
        view.setDrawableObject(&second);
        EXPECT_EQ(g_log, (std::vector<std::string>{"first stop", "first unload", "first deleted"}));
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"second deleted"}));
}

TEST(DynamicDrawableView, WithNothingShownEveryOperationIsHarmless) {
    CountingView view;
    // A hash that no drawable answers to leaves the view empty, the state in which all the calls
    // below are made.
    view.setDrawable(djb2Hash("no such layout"));
    EXPECT_EQ(view.getShownElement(), nullptr);
    view.load();
    view.start();
    // Without an element the answers are fixed: -1 from execute and for a state index, 0 for the
    // current state, and an empty bounding box.
    EXPECT_EQ(view.execute(16), -1);
    view.paint(nullptr);
    EXPECT_EQ(view.getState(), 0);
    EXPECT_EQ(view.getStateIndex(kTitle), -1);
    EXPECT_FALSE(view.isFinished());
    EXPECT_TRUE(view.getElementBoundingBox().isEmpty());
}

// ---- substitutes from the repository ----------------------------------------------------------

class SubstituteView : public DynamicDrawableView {
public:
    // setDrawable builds the layout, and so calls createElement, while this constructor is still
    // running. That works because m_substitute and icon are already initialised and the call
    // reaches this class's override; an override in a class derived further would not be reached
    // yet.
    explicit SubstituteView(uint32_t substitute) : m_substitute(substitute) { setDrawable(djb2Hash("card")); }
    void createElement(Drawable*, uint32_t hash, GameElement*& out) override {
        // Acts only when the part is named "icon" and the substitute is not 0. The first match
        // builds the substitute and keeps it in icon, and the next one wraps that same element.
        bindElementByHash(hash, djb2Hash("icon"), icon, m_substitute, out);
    }
    GameElement* icon = nullptr;

private:
    uint32_t m_substitute;
};

class DynamicViewRepository : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The card refers to "own" twice under one name, so a substitute has to serve both places.
        // The images differ in size, 8 against 4.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="own" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="other" __type__="Kesto::SubImage" clipWidth="4" clipHeight="4"/>
            <ELEMENT name="card" __type__="Kesto::ImagesAssembly">
                <elements>
                    <ELEMENT ref="own" name="icon"/>
                    <ELEMENT ref="own" name="icon"/>
                </elements>
            </ELEMENT>
        </drawables></DrawableRep>)");
        // Made last, once its file is written. Views find drawables by hash without being handed
        // the repository, so it must exist before a SubstituteView is constructed.
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the repository goes before the root its file lies under.
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    Drawable* drawable(const char* name) { return m_repository->getDrawable(m_repository->findIndex(djb2Hash(name))); }
    std::unique_ptr<DrawableRepository> m_repository;
};

TEST_F(DynamicViewRepository, ASubstituteOfHashZeroLeavesThePartItsOwnView) {
    SubstituteView view(0);
    auto* card = static_cast<AssemblyView*>(view.getShownElement());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(view.icon, nullptr);
    GameElement* member = nullptr;
    GameElement* out = nullptr;
    // Two separate reasons for false: here the name matches but the substitute is 0, and in the
    // next call the substitute exists but the part has another name.
    EXPECT_FALSE(view.bindElementByHash(djb2Hash("icon"), djb2Hash("icon"), member, 0, out));
    EXPECT_FALSE(view.bindElementByHash(djb2Hash("icon"), djb2Hash("logo"), member, djb2Hash("other"), out));
    EXPECT_EQ(out, nullptr);
    // Both places fall back to the image the layout refers to.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<View*>(card->getSubElement(i))->getDrawable(), drawable("own")) << i;
}

TEST_F(DynamicViewRepository, ASubstituteIsBuiltOnceInThePartsPlaceAndShownAgain) {
    SubstituteView view(djb2Hash("other"));
    auto* card = static_cast<AssemblyView*>(view.getShownElement());
    ASSERT_NE(card, nullptr);
    ASSERT_NE(view.icon, nullptr);
    EXPECT_EQ(card->getSubElement(0), view.icon);
    // The layout refers to "own" here, so finding "other" proves that the substitute replaced the
    // part's drawable and not merely its element.
    EXPECT_EQ(static_cast<View*>(view.icon)->getDrawable(), drawable("other"));
    auto* again = dynamic_cast<DrawableMultiComponent*>(card->getSubElement(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getElement(), view.icon);
    EXPECT_EQ(view.getElementBoundingBox().maxX, card->getBoundingBox().maxX);
}

} // namespace
