/*
 * Gives the material tests their input and a way to see what was logged. Bytes builds files by
 * hand through chained calls, for layouts that the writer would not produce, while baseMaterial()
 * returns a valid description that a test edits before writing or building it. The small helpers
 * exist to keep that description readable: names are hashed, because the format stores hashes and
 * not text. LogCapture redirects the process-wide log for its own lifetime, so it has to be
 * created before the call whose messages are to be counted.
 */
#pragma once
// Shared pieces of the material tests: little-endian byte fixtures written by hand, a capture of
// the log, and a material description that every build test starts from.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/renderer/MaterialReflect.h"

namespace KestoTest {

// A hand-made little-endian byte fixture.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The multi-byte writers copy the value as it lies in memory, so the fixture is little-endian
    // on a little-endian host.
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    // A string is its length in 32 bits followed by its characters, without a terminating zero.
    Bytes& str(const std::string& s) {
        u32(uint32_t(s.size()));
        return raw(s.data(), s.size());
    }
    Bytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& raw(const void* p, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        b.insert(b.end(), bytes, bytes + n);
        return *this;
    }
    // The 72-byte fixed part of a pass's states (all zero) and an empty clip-distance list.
    Bytes& states() { return zeros(72).u32(0); }
};

// Everything logged while it lives.
class LogCapture {
public:
    // The current log file is remembered before the temporary one replaces it, so the destructor
    // can put it back.
    LogCapture() : m_previous(Kesto::getLogFile()), m_file(std::tmpfile()) { Kesto::setLogFile(m_file); }
    // The old file is restored before the temporary one is closed, so the log never points at a
    // closed file.
    ~LogCapture() {
        Kesto::setLogFile(m_previous);
        std::fclose(m_file);
    }
    // Flushes first so that buffered messages are included, reads from the start, then moves back
    // to the end so that later messages are appended and not written over the earlier ones.
    std::string text() const {
        std::fflush(m_file);
        std::string out;
        std::rewind(m_file);
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) out.append(buffer, n);
        std::fseek(m_file, 0, SEEK_END);
        return out;
    }
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    size_t count(const std::string& needle) const {
        const std::string all = text();
        size_t n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
        return n;
    }

private:
    std::FILE* m_previous;
    std::FILE* m_file;
};

inline uint32_t H(const char* name) { return Kesto::djb2Hash(name); }

inline Kesto::BrimCpu::BufferDescription::Member member(const char* name, uint32_t offset, uint32_t size,
                                                        uint32_t padding) {
    Kesto::BrimCpu::BufferDescription::Member m;
    m.name = H(name);
    m.offset = offset;
    m.size = size;
    m.padding = padding;
    return m;
}

// The type and count are set before resizeValue(), which makes room for the words. Values beyond
// that room are ignored.
inline Kesto::BrimCpu::BuffDataElt floats(std::initializer_list<float> values, int32_t dtype, uint32_t count = 1) {
    Kesto::BrimCpu::BuffDataElt e;
    e.dtype = dtype;
    e.count = count;
    e.resizeValue();
    uint32_t i = 0;
    for (float v : values)
        if (i < e.wordCount()) std::memcpy(&e.words()[i++], &v, 4);
    return e;
}

// A material with one texture ("Albedo"), a material buffer "CB_MAT" (a vec4 "Diffuse" and a float
// "Scale" padded to 16 bytes), the per-instance buffer "CB_INSTANCE", two passes ("FORWARD" and
// "MENU") and the dynamic flags "Main" and "Menu" (four variants).
inline Kesto::BrimCpu::MaterialReflect baseMaterial() {
    using namespace Kesto::BrimCpu;
    MaterialReflect m;
    m.version = 5;
    m.binaryVersion = MaterialReflect::getExpectedBinaryVersion();
    m.dynamicFlags = {H("Main"), H("Menu")};
    m.bufferDescriptorNames = {H("CB_MAT"), H("CB_INSTANCE")};
    BufferDescription own, instance;
    // "Scale" starts at 16, takes 4 bytes and has 12 of padding, so the buffer ends at 32.
    own.common = {member("Diffuse", 0, 16, 0), member("Scale", 16, 4, 12)};
    instance.perInstance = {member("WorldMatrix", 0, 64, 0), member("ColorAlpha", 64, 16, 0)};
    m.bufferDescriptors = {own, instance};
    // One list per descriptor, with one value per common member. CB_INSTANCE has only per-instance
    // members, hence the empty list.
    m.bufferData = {{floats({0.25f, 0.5f, 0.75f, 1.0f}, 2), floats({3.0f}, 0)}, {}};
    m.textureNames = {H("Albedo")};
    m.texturePaths = {"tex/albedo.png"};
    for (int p = 0; p < 2; ++p) {
        PassVariantReflect pass;
        pass.program.vertex.path = p == 0 ? "shaders/Test_vs.shl" : "shaders/TestMenu_vs.shl";
        pass.program.fragment.path = "shaders/Test_fs.shl";
        pass.priority = 4 + p;
        pass.materialTextureCount = 1;
        // Material textures come first: with materialTextureCount at 1, "Albedo" belongs to the
        // material and "ShadowMap" is only known by name.
        pass.textureSlots = {Kesto::BrimCpu::makeSlot(1, 0), Kesto::BrimCpu::makeSlot(1, 1)};
        pass.textureNames = {H("Albedo"), H("ShadowMap")};
        pass.textureVarNames = {H("uAlbedo"), H("uShadow")};
        pass.samplerVarNames = {H("sAlbedo"), H("sShadow")};
        pass.materialBufferCount = 1;
        pass.instanceBufferCount = 1;
        // The order is material buffers, then instance buffers, then the others. The two counts
        // above say where each group ends.
        pass.bufferSlots = {makeSlot(1, 0), makeSlot(0, 1), makeSlot(0, 0)};
        pass.bufferNames = {H("CB_MAT"), H("CB_INSTANCE"), H("CB_CAMERA")};
        pass.bufferVarNames = {H("CB_MAT"), H("CB_INSTANCE"), H("CB_CAMERA")};
        m.passVariants.push_back(pass);
    }
    auto variant = [](std::vector<uint32_t> names, std::vector<int32_t> passes) {
        MaterialVariantReflect v;
        v.passNames = std::move(names);
        v.passVariants = std::move(passes);
        return v;
    };
    // The index is made of one bit per dynamic flag: 0 for none, 1 for "Main", 2 for "Menu", 3 for
    // both. The second list of each variant holds indices into passVariants.
    m.materialVariants = {variant({H("FORWARD")}, {0}), variant({H("FORWARD")}, {0}), variant({H("MENU")}, {1}),
                          variant({H("MENU"), H("FORWARD")}, {1, 0})};
    return m;
}

} // namespace KestoTest
