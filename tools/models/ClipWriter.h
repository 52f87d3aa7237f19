#pragma once
// The clip writer of the model build: compresses an authored clip (every track sampled at every
// frame) into the engine's clip blob (engine/brim/CompressedClip.h, whose ClipLayout it writes by).
//
// Tracks whose value stays within half the group's tolerance of their first frame are stored once,
// as constants. The others are cut into segments of at most 128 frames; per segment and track the
// writer keeps the start and end keys and, from each key on, puts the next one on the last frame
// up to which the sampler's interpolation of the two keys keeps every frame between them within
// the tolerance. Bit-packed groups get per-component formats (fixed point or small floats)
// chosen as the narrowest that keep every value within half the tolerance. The storage form of
// each group is chosen by the caller.

#include <cstdint>
#include <string>
#include <vector>

namespace ModelClips {

enum class RotationForm { Plain,
                          SmallestThree,
                          Packed };
enum class ValueForm { Plain,
                       Packed };

struct AuthoredTrack {
    uint16_t target = 0;       // bone index (rotations, translations, scales) or float-track index
    std::vector<float> values; // frame after frame: 4 floats (x, y, z, w), 3 floats or 1 float
};

struct AuthoredClip {
    float sampleRate = 30.0f;
    uint32_t frameCount = 0;
    // The skeleton the clip is written for: targets must lie below these counts.
    uint32_t boneCount = 0;
    uint32_t floatCount = 0;
    std::vector<AuthoredTrack> rotations;
    std::vector<AuthoredTrack> translations;
    std::vector<AuthoredTrack> scales;
    std::vector<AuthoredTrack> floats;
    // Weight bytes (0 to 255) per bone and per float track; both empty: the clip carries none. When
    // one list is given, the missing bytes of the other are 255.
    std::vector<uint8_t> boneWeights;
    std::vector<uint8_t> floatWeights;
};

struct ClipWriteOptions {
    RotationForm rotations = RotationForm::Packed;
    ValueForm translations = ValueForm::Packed;
    ValueForm scales = ValueForm::Packed;
    ValueForm floats = ValueForm::Packed;
    // Largest difference per component between an authored value and the sampled one.
    float rotationTolerance = 0.001f;
    float translationTolerance = 0.001f;
    float scaleTolerance = 0.001f;
    float floatTolerance = 0.001f;
    uint32_t segmentLength = 128; // 1 to 128 frames between start and end keys
};

// Compresses the clip into blob. False with the reason in error when the clip cannot be written
// (no frames, a track of the wrong length, a target past the skeleton, a bad option) or the blob
// does not pass the engine's check.
bool compressClip(const AuthoredClip& clip, const ClipWriteOptions& options, std::vector<uint8_t>& blob,
                  std::string& error);

// What the writer did, for the model build's report and the tests.
struct ClipWriteStats {
    uint32_t constantTracks = 0;
    uint32_t animatedTracks = 0;
    uint32_t segments = 0;
    uint32_t keys = 0; // stored between start and end keys, over all segments
};
bool compressClip(const AuthoredClip& clip, const ClipWriteOptions& options, std::vector<uint8_t>& blob,
                  std::string& error, ClipWriteStats& stats);

} // namespace ModelClips
