#pragma once
// The reference the engine's sprite path is measured against: a minimal Vulkan program that draws
// the same quads with one pipeline and one instanced draw per frame.

#include <cstdint>
#include <string>
#include <vector>

struct QuadRun {
    // The most quads a frame draws, size of each quad in pixels.
    uint32_t capacity = 0;
    float size = 32.0f;
    float alpha = 0.5f;
    // The RGBA8 picture and the texel rectangle of the quad in it.
    std::vector<unsigned char> rgba;
    uint32_t pictureWidth = 0, pictureHeight = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class InstancedQuads {
public:
    InstancedQuads();
    ~InstancedQuads();
    // Its own Vulkan instance and device, the target, the picture and the pipeline.
    bool init(const QuadRun& run, std::string& error);
    // Draws frames frames of the quads at these top-left corners (pixels, x and y pairs, at most
    // the capacity) into the 1280x720 offscreen image, two frames in flight, after a warm-up;
    // answers the seconds they took, or a negative value with error set.
    double draw(const std::vector<float>& corners, uint32_t frames, std::string& error);

private:
    class Program;
    Program* m_program;
};
