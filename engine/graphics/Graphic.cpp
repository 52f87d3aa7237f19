#include "engine/graphics/Graphic.h"

#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

namespace {
thread_local Graphic* t_current = nullptr;
GraphicFactory* s_factory = nullptr;
} // namespace

Graphic* Graphic::getCurrent() { return t_current; }
void Graphic::setCurrent(Graphic* graphic) { t_current = graphic; }

GraphicFactory* GraphicFactory::create() {
    if (!s_factory) s_factory = new GraphicFactory();
    return s_factory;
}
GraphicFactory* GraphicFactory::get() { return s_factory; }

void beginFrame() { VKGraphicContext::get()->beginFrame(); }

} // namespace Kesto
