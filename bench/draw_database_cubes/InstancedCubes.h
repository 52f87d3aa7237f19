#pragma once
// The reference the draw database is measured against: a minimal Vulkan program that draws the
// same lit cubes with the same SPIR-V, one pipeline and as few instanced draws as the device's
// uniform range allows.

#include <cstdint>
#include <string>
#include <vector>

struct CubeRun {
    // The lit shader's SPIR-V, vertex and fragment stage.
    std::vector<uint32_t> vertexCode, fragmentCode;
    // The cube: interleaved position and normal (6 floats a vertex) and 16-bit triangle indices.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    // The most cubes a frame draws.
    uint32_t capacity = 0;
};

// Writes the first 80 bytes of cube i's instance (its world matrix column by column, then its
// colour) for frame f into out; the per-object parameters after them stay 0.
using CubeWriter = void (*)(uint32_t i, uint32_t frame, float* out);

class InstancedCubes {
public:
    InstancedCubes();
    ~InstancedCubes();
    InstancedCubes(const InstancedCubes&) = delete;
    InstancedCubes& operator=(const InstancedCubes&) = delete;

    // Its own Vulkan instance and device, colour and depth targets, the cube buffers and the
    // pipeline. False with error set; noDevice tells that no Vulkan device exists at all.
    bool init(const CubeRun& run, std::string& error, bool& noDevice);
    // Instances one draw may hold: the shader's array, or fewer when the device's uniform range is
    // smaller.
    uint32_t instancesPerDraw() const;
    // Draws frames frames of count cubes into the 1280x720 offscreen image, two frames in flight,
    // writing every instance and the camera block (412 bytes) each frame, after a warm-up; answers
    // the seconds they took, or a negative value with error set. cpuSeconds: the processor time the
    // whole process (the driver's threads included) spent on them.
    double draw(uint32_t count, uint32_t frames, const uint8_t* camera, CubeWriter writer, double& cpuSeconds,
                std::string& error);

private:
    class Program;
    Program* m_program;
};
