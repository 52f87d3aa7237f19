/*
 * Exposes a colour's channels to reflection on a 0 to 255 scale and registers the class with the
 * default class set during static initialization.
 */
#include "game/world/MyColor.h"

KESTO_DEFINE_CLASS_DESC(MyColor, "MyColor", nullptr)

namespace {

[[maybe_unused]] const bool s_registered = [] {
    MyColor::registerClass(Kesto::ClassesSet::staticDefault());
    return true;
}();

// Writing 0.5 gives 127.5; reading 51 stores 0.2.
void reflectChannel(Kesto::ReflectiveFunctor& functor, float& channel, const char* key) {
    float scaled = channel * 255.0f;
    Kesto::reflectField(functor, scaled, key);
    // A write leaves the channel untouched, so the scaling cannot round it.
    if (functor.isReading()) channel = scaled / 255.0f;
}

} // namespace

void MyColor::reflect(Kesto::ReflectiveFunctor& functor) {
    reflectChannel(functor, r, "r");
    reflectChannel(functor, g, "g");
    reflectChannel(functor, b, "b");
}

void MyColor::registerClass(Kesto::ClassesSet& set) { set.registerClass(&classDesc()); }
