#pragma once
// The agreement screen: three lines about the end-user licence agreement scroll slowly upwards
// through a band in the middle of the screen, over the credits' layout, of which it shows only the
// back button (the fast-forward button's place stays empty). Only a click (or a confirm) on that button closes it, setting m_finished; the back
// input does nothing here.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/MainThreadLoad.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/CreditsScroller.h"
#include "game/meta/MetaMenu.h"

#include <memory>

class EulaMenuDrawable : public MenuScreenDrawable {
public:
    explicit EulaMenuDrawable(Kesto::ButtonListener* owner);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getBack() const { return m_back; }

private:
    MenuUtils::MyButton* m_back = nullptr;
};

class EulaMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    EulaMenu();
    ~EulaMenu() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    bool isStopped() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // Back: m_finished and the button stopped at once; any other button nothing.
    void buttonClickFinished(Kesto::Button* button) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    EulaMenuDrawable* getDrawable() const { return m_drawable.get(); }
    const CreditsScroller& getScroller() const { return m_scroller; }
    CreditsStyleViews* getStyleViews() const { return m_views.get(); }
    void setLinePainter(CreditsLinePainter* painter) { m_painter = painter; }

private:
    void removeControllerListener();

    // Made at load, deleted at unload.
    std::unique_ptr<EulaMenuDrawable> m_drawable;
    std::unique_ptr<CreditsStyleViews> m_views;
    CreditsScroller m_scroller;
    CreditsLinePainter* m_painter = nullptr;
    MainThreadLoad m_loadState;
};
