#include "game/presentation/ControllerIcon.h"

#include "engine/sprites/Drawable.h"

using namespace Kesto;

ControllerIcon::ControllerIcon(uint32_t assemblyHash, uint32_t partHash)
    : m_assemblyHash(assemblyHash), m_partHash(partHash) {
    setElement(createDrawableView(assemblyHash, nullptr), kForwardLoad | kOwnsElement);
    refresh();
}

void ControllerIcon::setVisible(bool visible) {
    if (visible && getElement()) getElement()->start();
    GameElementWrapper::setVisible(visible);
}

void ControllerIcon::setPlayerNumber(int32_t number) {
    m_playerNumber = number == -1 ? 0 : number;
    refresh();
}

void ControllerIcon::setControllerKind(int32_t deviceCode) {
    m_controllerKind = deviceCode;
    refresh();
}

void ControllerIcon::paint(Graphic* graphic) {
    if (isVisible()) GameElementWrapper::paint(graphic);
}

int32_t ControllerIcon::iconForDevice(int32_t deviceCode) {
    if (deviceCode >= 4 && deviceCode <= 7) return deviceCode - 3;
    if (deviceCode == 10) return 1;
    return kDefaultIcon;
}

void ControllerIcon::refresh() {
    if (GameElement* view = getElement()) view->setState(getIcon());
}
