/*
 * Gives one test object, Root, two separate walks over its fields: one for the ReflectiveFunctor,
 * with clamps and layout attributes, and one for JReflect. The walks don't cover the same fields:
 * width, percent, flags, effect and effects, for example, are seen by the functor alone. Fader and
 * Burst name Effect's descriptor as their parent, and classes() collects the descriptors into one
 * shared set.
 */
#include "fuzz/FuzzModel.h"

namespace FuzzModel {

KESTO_DEFINE_CLASS_DESC(Effect, "Fuzz::Effect", nullptr)
KESTO_DEFINE_CLASS_DESC(Fader, "Fuzz::Fader", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(Burst, "Fuzz::Burst", &Effect::classDesc())
KESTO_DEFINE_CLASS_DESC(Leaf, "Fuzz::Leaf", nullptr)
KESTO_DEFINE_CLASS_DESC(Root, "Fuzz::Root", nullptr)

void Root::reflect(ReflectiveFunctor& f) {
    // Static, so the addresses handed to reflectField stay valid after this call returns.
    static const FieldAttributes percentClamp = FieldAttributes::intClamp(0, 100);
    static const FieldAttributes rateClamp = FieldAttributes::floatClamp(-1.f, 1.f);
    static const FieldAttributes oneLine = FieldAttributes::oneLine();
    static const FieldAttributes inlineObject = FieldAttributes::inlineObject();
    reflectField(f, on, "on");
    reflectField(f, stamp, "stamp");
    reflectField(f, offset, "offset");
    reflectField(f, mask, "mask");
    reflectField(f, level, "level");
    reflectField(f, width, "width");
    reflectField(f, delta, "delta");
    reflectField(f, percent, "percent", &percentClamp);
    reflectField(f, sign, "sign");
    reflectField(f, rate, "rate", &rateClamp);
    f.comment("text");
    reflectField(f, title, "title");
    reflectField(f, name, "name");
    reflectField(f, ids, "ids", &oneLine);
    reflectField(f, grid, "grid");
    reflectField(f, flags, "flags");
    reflectField(f, words, "words");
    reflectField(f, leaves, "leaves", &oneLine);
    reflectArrayField(f, named, "leaf", "named");
    reflectField(f, inlined, "inlined", &inlineObject);
    reflectField(f, pos, "pos");
    reflectField(f, bytes, "bytes");
    reflectField(f, effect, "effect");
    reflectField(f, effects, "effects");
}

void Root::reflect(JReflect& j) {
    j.reflect(&on, "on");
    j.reflect(&stamp, "stamp");
    j.reflect(&offset, "offset");
    j.reflect(&mask, "mask");
    j.reflect(&level, "level");
    j.reflect(&rate, "rate");
    j.reflect(&title, "title");
    j.reflect(&name.value, "name");
    reflectJsonVector(j, ids, "ids", [&](int32_t& v) { j.reflect(&v, nullptr); });
    // Each outer element is itself a vector, so the callback starts a second array walk; elements
    // have no key and pass a null name.
    reflectJsonVector(j, grid, "grid", [&](std::vector<float>& row) {
        reflectJsonVector(j, row, nullptr, [&](float& v) { j.reflect(&v, nullptr); });
    });
    reflectJsonVector(j, words, "words", [&](std::string& w) { j.reflect(&w, nullptr); });
    reflectJsonVector(j, leaves, "leaves", [&](Leaf& l) {
        j.beginObject(nullptr);
        j.reflect(&l.x, "x");
        j.reflect(&l.y, "y");
        j.endObject(nullptr, true);
    });
    // Only the first of the two ints belongs to pos: with pos.x at 7 the call gets {7, 0}, and if
    // it leaves {3, 9}, pos.x becomes 3 and the 9 is dropped.
    int32_t cell[2] = {pos.x, 0};
    j.reflectInt2(cell, "pos");
    pos.x = cell[0];
    // A zeroed local buffer, so nothing placed in it reaches Root.
    char chars[8] = {};
    j.reflectChars(chars, sizeof chars, "chars");
    // The members are visited only when the object opens, but endObject is called either way.
    if (j.beginObject("inlined")) {
        j.reflect(&inlined.x, "x");
        j.reflect(&inlined.y, "y");
    }
    j.endObject("inlined", true);
}

ClassesSet& classes() {
    // Built on the first call and never deleted, so the returned reference stays valid even during
    // static destruction.
    static ClassesSet* set = [] {
        auto* s = new ClassesSet();
        s->registerClass(&Effect::classDesc());
        s->registerClass(&Fader::classDesc());
        s->registerClass(&Burst::classDesc());
        s->registerClass(&Leaf::classDesc());
        return s;
    }();
    return *set;
}

} // namespace FuzzModel
