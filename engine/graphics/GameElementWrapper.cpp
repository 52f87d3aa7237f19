/*
 * Stands in for another GameElement by passing calls on to m_element. Without an element, commands
 * do nothing and queries return fixed neutral values. Two flags shape the relation: one decides
 * whether the wrapper deletes the element, the other whether load and unload reach it. Playback
 * and state results come from the element, not from the wrapper's own flags.
 */
#include "engine/graphics/GameElementWrapper.h"

namespace Kesto {

GameElementWrapper::~GameElementWrapper() {
    // Without kOwnsElement the element belongs to someone else and must not be deleted here.
    if (m_flags & kOwnsElement) delete m_element;
}

void GameElementWrapper::load() {
    // Without kForwardLoad the element's resources are managed elsewhere, and this call leaves
    // them alone.
    if (m_element && (m_flags & kForwardLoad)) m_element->load();
}
void GameElementWrapper::unload() {
    if (m_element && (m_flags & kForwardLoad)) m_element->unload();
}
void GameElementWrapper::start() {
    if (m_element) m_element->start();
}
void GameElementWrapper::stop() {
    if (m_element) m_element->stop();
}
void GameElementWrapper::stopNow() {
    if (m_element) m_element->stopNow();
}
// An empty wrapper reports neither stopped nor finished, so code waiting for its end would wait
// until an element is set.
bool GameElementWrapper::isStopped() { return m_element ? m_element->isStopped() : false; }
bool GameElementWrapper::isFinished() { return m_element ? m_element->isFinished() : false; }
void GameElementWrapper::setTime(int64_t ms) {
    if (m_element) m_element->setTime(ms);
}
int64_t GameElementWrapper::getTime() { return m_element ? m_element->getTime() : 0; }
void GameElementWrapper::timeHook(int32_t value) {
    if (m_element) m_element->timeHook(value);
}
int64_t GameElementWrapper::getDuration() { return m_element ? m_element->getDuration() : -1; }
void GameElementWrapper::loadAndStart() {
    // This calls the element's own loadAndStart, so the element loads even when kForwardLoad is
    // not set; stopAndUnload likewise ignores that flag.
    if (m_element) m_element->loadAndStart();
}
void GameElementWrapper::stopAndUnload() {
    if (m_element) m_element->stopAndUnload();
}
int32_t GameElementWrapper::execute(int64_t dt) { return m_element ? m_element->execute(dt) : -1; }
void GameElementWrapper::paint(Graphic* graphic) {
    if (m_element) m_element->paint(graphic);
}
void GameElementWrapper::setState(int32_t index) {
    if (m_element) m_element->setState(index);
}
int32_t GameElementWrapper::getState() { return m_element ? m_element->getState() : 0; }
void GameElementWrapper::setStateBlended(int32_t index, int32_t blendMs, bool flagA, bool flagB) {
    if (m_element) m_element->setStateBlended(index, blendMs, flagA, flagB);
}
int32_t GameElementWrapper::getStateIndex(uint32_t hashedName) {
    return m_element ? m_element->getStateIndex(hashedName) : -1;
}
void GameElementWrapper::setStateByName(uint32_t hashedName) {
    if (m_element) m_element->setStateByName(hashedName);
}
// Without an element the pending state is -1 while getState answers 0, so the two differ on an
// empty wrapper.
int32_t GameElementWrapper::getPendingState() { return m_element ? m_element->getPendingState() : -1; }
GameElement* GameElementWrapper::getSubElement(int32_t index) {
    return m_element ? m_element->getSubElement(index) : nullptr;
}
void GameElementWrapper::setNestedState(int32_t depth, int32_t index) {
    if (m_element) m_element->setNestedState(depth, index);
}
AARectangle GameElementWrapper::getBoundingBox() {
    return m_element ? m_element->getBoundingBox() : AARectangle();
}

} // namespace Kesto
