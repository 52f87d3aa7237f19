#pragma once
// Small reflective classes shared by the reflection tests.

#include "engine/reflection/Reflective.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace ReflectionTest {

using namespace Kesto;

// Polymorphic base with a live-object count, so that leaks and double frees show.
class Effect : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    Effect() { ++s_live; }
    ~Effect() override { --s_live; }
    void reflect(ReflectiveFunctor&) override {}
    static inline int s_live = 0;
};

// Registered under the name "Kesto::AlphaFader"; reflects no field.
class AlphaFader : public Effect {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
};

// Registered as "Kesto::ColorFader", with fields of its own.
class ColorFader : public Effect {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) override {
        reflectField(f, level, "level");
        reflectField(f, tint, "tint");
    }
    int32_t level = 0;
    std::string tint;
};

// A reflective class that is not an Effect.
class Unrelated : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor&) override {}
};

struct Pos : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) { reflectField(f, x, "x"); }
    int32_t x = 0;
};

// Parameters with scalars, clamped and one-line vectors, an embedded object and typed pointers (Lua tests).
struct Params : Reflective {
    KESTO_REFLECTIVE_CLASS();
    Params() = default;
    Params(const Params&) = delete;
    ~Params() { delete effect, delete none; }
    void reflect(ReflectiveFunctor& f) {
        static const FieldAttributes speedClamp = FieldAttributes::floatClamp(0.f, 2.f);
        static const FieldAttributes oneLine = FieldAttributes::oneLine();
        reflectField(f, lives, "lives");
        reflectField(f, speed, "speed", &speedClamp);
        reflectField(f, title, "title");
        reflectField(f, steps, "steps");
        reflectField(f, size, "size", &oneLine);
        reflectField(f, pos, "pos");
        reflectField(f, effect, "effect");
        reflectField(f, none, "none");
    }
    int32_t lives = 1;
    float speed = 1.f;
    std::string title;
    std::vector<int32_t> steps;
    std::vector<int32_t> size;
    Pos pos;
    Effect* effect = nullptr;
    Effect* none = nullptr;
};

// One field of every scalar kind, with clamps.
struct Scalars : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) {
        static const FieldAttributes clamp100 = FieldAttributes::intClamp(0, 100);
        static const FieldAttributes clampSigned = FieldAttributes::intClamp(-5, 5);
        reflectField(f, b, "b");
        reflectField(f, u64, "u64");
        reflectField(f, i64, "i64");
        reflectField(f, u32, "u32");
        reflectField(f, i32, "i32");
        reflectField(f, u16, "u16");
        reflectField(f, i16, "i16", &clampSigned);
        reflectField(f, u8, "u8", &clamp100);
        reflectField(f, i8, "i8");
        reflectField(f, fl, "fl");
        reflectField(f, s, "s");
        reflectField(f, name, "name");
    }
    bool b = false;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint8_t u8 = 0;
    int8_t i8 = 0;
    float fl = 0;
    std::string s;
    HashedName name;
};

// The set every test reads through: the effect classes.
ClassesSet& testSet();

// Makes the test data folder the resource root.
std::string useTestDataRoot();

} // namespace ReflectionTest
