/*
 * Gives the reflection readers and writers an object to work on: Root gathers scalars, strings,
 * nested vectors, structs and owned polymorphic objects, with Effect and its derived classes as
 * the polymorphic part. A reflect method hands its fields to the visitor one by one, so the same
 * description serves reading and writing. The binary and Lua targets give their readers classes()
 * before reading a Root.
 */
#pragma once
// The data model the fuzz targets read: every kind of field the readers handle.

#include "engine/reflection/JReflect.h"
#include "engine/reflection/Reflective.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace FuzzModel {

using namespace Kesto;

class Effect : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) override { reflectField(f, strength, "strength"); }
    float strength = 0;
};

class Fader : public Effect {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) override {
        // The base goes first, so strength comes before frames and curve; a form without keys can
        // tell fields apart only by this order.
        Effect::reflect(f);
        reflectField(f, frames, "frames");
        reflectField(f, curve, "curve");
    }
    std::vector<uint16_t> frames;
    std::string curve;
};

class Burst : public Effect {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) override {
        Effect::reflect(f);
        reflectField(f, count, "count");
        reflectField(f, next, "next");
    }
    int8_t count = 0;
    // Owned and possibly null. A Fader holds no further effect, so nesting through next stops
    // after one level.
    std::unique_ptr<Fader> next;
};

struct Leaf : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f) {
        reflectField(f, x, "x");
        reflectField(f, y, "y");
        reflectField(f, tag, "tag");
    }
    int32_t x = 0;
    float y = 0;
    HashedName tag;
};

struct Root : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f);
    // The same fields through the JSON visitor.
    void reflect(JReflect& j);

    bool on = false;
    uint64_t stamp = 0;
    int64_t offset = 0;
    uint32_t mask = 0;
    int32_t level = 0;
    uint16_t width = 0;
    int16_t delta = 0;
    uint8_t percent = 0;
    int8_t sign = 0;
    float rate = 0;
    std::string title;
    HashedName name;
    std::vector<int32_t> ids;
    std::vector<std::vector<float>> grid;
    std::vector<bool> flags;
    std::vector<std::string> words;
    std::vector<Leaf> leaves;
    std::vector<Leaf> named;
    Leaf inlined;
    Leaf pos;
    std::array<uint8_t, 4> bytes{};
    std::unique_ptr<Effect> effect;
    std::vector<std::unique_ptr<Effect>> effects;
};

// The classes of the model, in a set of their own.
ClassesSet& classes();

} // namespace FuzzModel
