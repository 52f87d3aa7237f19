#pragma once
// A colour of game data: red, green and blue from 0 to 1, and a fourth channel (alpha) kept beside
// them. Data files give the three channels as 0 to 255; the fourth is never read or written.

#include "engine/reflection/Reflective.h"

class MyColor : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    MyColor() = default;
    MyColor(float red, float green, float blue, float fourth = 1.0f) : r(red), g(green), b(blue), a(fourth) {}

    // "r", "g" and "b" in that order, each as channel x 255 (read back divided by 255).
    void reflect(Kesto::ReflectiveFunctor& functor);
    // Registers "MyColor" with the set (again is harmless).
    static void registerClass(Kesto::ClassesSet& set);

    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
