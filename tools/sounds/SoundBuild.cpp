// Makes the game's sounds: every level effect and music loop is drawn from tones, sweeps and
// noises, written as a 16-bit mono wave file and, beside it, its Ogg Vorbis twin; then the level
// bank ("sfx/level/bank_level.lua") and the music bank ("sfx/loops/bank_music.lua") that name
// them. The output is the same on every run (the noise comes from a fixed seed).
//
//   sound_build <resource root> [stamp file]

#include "tools/sounds/OggVorbisEncode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns two tables into files. The voices go through render() and the tracks through
// renderTrack(); both give mono float samples that writePair() stores as a wave file and an Ogg
// file of the same name. The banks are Lua text tied to those files only by their base names. A
// failed write does not stop the rest, but it makes the exit code 1 and holds back the stamp. The
// noise generator is shared state, which main() seeds again before each sound.
constexpr float kTwoPi = 6.28318530718f;
constexpr int32_t kEffectRate = 22050;
constexpr int32_t kMusicRate = 11025;
// The music's beat: every loop lasts a whole number of them.
constexpr int32_t kBeatMs = 1412;
// Two eighths fall in a beat, so four beats play the eight steps of a track exactly once.
constexpr int32_t kBeatsPerLoop = 4;

// Noise takes its values from the shared generator and ignores the phase, which is why the noise
// voices can give 0 Hz for their notes.
enum class Wave { Sine,
                  Square,
                  Saw,
                  Noise };

struct Note {
    float from = 440.0f; // Hz at the note's start
    float to = 440.0f;   // Hz at its end (a linear sweep)
    float seconds = 0.1f;
};

// One drawn sound, its notes played one after the other. The table fills the fields by position,
// so a field added in the middle would change the meaning of the rows.
struct Voice {
    const char* file;
    Wave wave;
    std::vector<Note> notes;
    float decay = 0.0f;   // exponential fall per second (0: steady)
    float tremolo = 0.0f; // Hz of an amplitude wobble (0: none)
    float noise = 0.0f;   // share of noise mixed in
    float level = 0.5f;
};

// Shared by every noise draw, so the order of the draws decides the samples. main() puts it back
// to this same value before each voice and track, which keeps one sound's noise from depending on
// the sounds before it.
uint32_t g_noiseState = 0x2545f491u;
float noise() {
    g_noiseState = g_noiseState * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0 and the largest,
    // 16777215, gives just under 1.
    return static_cast<float>(g_noiseState >> 8) / 8388608.0f - 1.0f;
}

// Expects a phase from 0 up to but not including 1, counted in cycles. At phase 0.25 the sine is
// at 1, the square at 1 and the saw at -0.5.
float oscillator(Wave wave, float phase) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw: return 2.0f * phase - 1.0f;
    case Wave::Noise: return noise();
    }
    return 0.0f;
}

// Draws the notes end to end into one buffer. The phase carries on from note to note, while decay,
// tremolo and fades start again with each note because they count from the note's own first frame.
std::vector<float> render(const Voice& voice, int32_t rate) {
    std::vector<float> out;
    float phase = 0.0f;
    for (const Note& note : voice.notes) {
        const auto frames = static_cast<int32_t>(note.seconds * static_cast<float>(rate));
        // At 22050 Hz the fade is 110 frames. A quarter of the note caps it so that the two fades
        // never overlap, and a note under four frames gets none, which the edge > 0 tests allow
        // for.
        const int32_t edge = std::min(frames / 4, rate / 200); // 5 ms fade in and out
        for (int32_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float f = note.from + (note.to - note.from) * static_cast<float>(i) / static_cast<float>(frames);
            // Adding up the frequency, instead of multiplying it by the time, keeps the wave
            // continuous during a sweep: at 2205 Hz and 22050 frames per second each frame adds a
            // tenth of a cycle.
            phase += f / static_cast<float>(rate);
            // Keeps the phase in the range oscillator() expects, and keeps the float from growing
            // and losing precision.
            phase -= std::floor(phase);
            float v = oscillator(voice.wave, phase);
            if (voice.noise > 0.0f) v = (1.0f - voice.noise) * v + voice.noise * noise();
            float gain = voice.level * std::exp(-voice.decay * t);
            // The wobble only lowers the gain, to between 0.5 and 1 times its value.
            if (voice.tremolo > 0.0f) gain *= 0.75f + 0.25f * std::sin(kTwoPi * voice.tremolo * t);
            if (edge > 0 && i < edge) gain *= static_cast<float>(i) / static_cast<float>(edge);
            // The last frame gets a gain of 0, as the first does in the line above, so notes join
            // and loops close without a jump.
            if (edge > 0 && frames - 1 - i < edge) gain *= static_cast<float>(frames - 1 - i) / static_cast<float>(edge);
            out.push_back(v * gain);
        }
    }
    return out;
}

// Low byte first, as the RIFF format asks, whatever the byte order of the machine.
void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The clamp comes first because a value past the 16-bit range would not survive the cast. Full
// scale is 32767 on both sides: 1 gives 32767, -1 gives -32767, and 0.5 gives 16384, as lround
// rounds halves away from zero.
int16_t toSample(float v) {
    const float clamped = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}

std::string waveBytes(const std::vector<float>& samples, int32_t rate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // Everything after this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of the data
    // chunk's header make 36, then the samples.
    putU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, static_cast<uint32_t>(rate));
    putU32(out, static_cast<uint32_t>(rate) * 2);
    putU16(out, 2);
    putU16(out, 16);
    out += "data";
    putU32(out, dataBytes);
    for (float v : samples) putU16(out, static_cast<uint16_t>(toSample(v)));
    return out;
}

// Writes the file unless it already holds the bytes (the tree's files keep their times).
bool writeIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) return true;
    }
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "sound_build: could not write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

// Encodes before touching the disk, so a refused format leaves both files as they were. The Ogg
// file is written only if the wave file succeeded. The quality affects the Ogg file alone.
bool writePair(const fs::path& folder, const std::string& file, const std::vector<float>& samples, int32_t rate,
               float quality) {
    const std::vector<uint8_t> encoded = SoundTools::encodeOggVorbis(samples, 1, rate, quality, 1);
    const std::string ogg(encoded.begin(), encoded.end());
    if (ogg.empty()) {
        std::fprintf(stderr, "sound_build: the Vorbis encoder refused %s\n", file.c_str());
        return false;
    }
    return writeIfChanged(folder / (file + ".wav"), waveBytes(samples, rate)) &&
           writeIfChanged(folder / (file + ".ogg"), ogg);
}

// --- The level effects ---------------------------------------------------------------------------

std::vector<Voice> effectVoices() {
    auto n = [](float from, float to, float seconds) { return Note{from, to, seconds}; };
    // The columns are file, wave, notes, decay, tremolo, noise share and level. The looped voices
    // have no decay, last one second and use whole numbers of Hz, so their tone and wobble
    // complete whole cycles before the loop starts over.
    return {
        {"blip", Wave::Square, {n(880, 1175, 0.06f)}, 20.0f, 0, 0, 0.25f},
        {"bump", Wave::Sine, {n(140, 60, 0.14f)}, 18.0f, 0, 0.3f, 0.6f},
        {"wall", Wave::Square, {n(220, 180, 0.07f)}, 30.0f, 0, 0.2f, 0.35f},
        {"death", Wave::Saw, {n(900, 90, 0.6f)}, 3.0f, 12, 0, 0.4f},
        {"ghost", Wave::Sine, {n(300, 620, 0.45f)}, 2.0f, 9, 0, 0.5f},
        {"glitch", Wave::Noise, {n(0, 0, 0.3f)}, 6.0f, 30, 0, 0.4f},
        {"revive", Wave::Square, {n(300, 600, 0.15f), n(600, 900, 0.2f)}, 2.0f, 0, 0, 0.3f},
        {"voice", Wave::Saw, {n(330, 360, 0.12f), n(420, 380, 0.18f)}, 3.0f, 6, 0, 0.35f},
        {"winner", Wave::Square, {n(523, 523, 0.12f), n(659, 659, 0.12f), n(784, 784, 0.12f), n(1047, 1047, 0.4f)}, 1.5f, 0, 0, 0.3f},
        {"countdown", Wave::Sine, {n(660, 660, 0.15f)}, 6.0f, 0, 0, 0.5f},
        {"go", Wave::Square, {n(990, 990, 0.4f)}, 3.0f, 0, 0, 0.35f},
        {"energizer_loop", Wave::Square, {n(220, 220, 1.0f)}, 0.0f, 8, 0, 0.2f},
        {"laser_attack", Wave::Saw, {n(1500, 300, 0.3f)}, 4.0f, 0, 0, 0.35f},
        {"laser_loop", Wave::Saw, {n(110, 110, 1.0f)}, 0.0f, 16, 0.1f, 0.25f},
        {"beep", Wave::Sine, {n(1320, 1320, 0.08f)}, 10.0f, 0, 0, 0.45f},
        {"powerup", Wave::Square, {n(440, 440, 0.08f), n(660, 660, 0.08f), n(880, 880, 0.14f)}, 2.0f, 0, 0, 0.3f},
        {"field_loop", Wave::Saw, {n(60, 60, 1.0f)}, 0.0f, 25, 0.5f, 0.25f},
        {"explosion1", Wave::Noise, {n(0, 0, 0.7f)}, 5.0f, 0, 0, 0.6f},
        {"explosion2", Wave::Sine, {n(90, 30, 0.7f)}, 4.0f, 0, 0.6f, 0.6f},
        {"explosion3", Wave::Noise, {n(0, 0, 0.5f)}, 8.0f, 7, 0, 0.6f},
        {"explosion4", Wave::Sine, {n(70, 40, 0.8f)}, 3.5f, 0, 0.5f, 0.6f},
        {"malus", Wave::Saw, {n(500, 150, 0.4f)}, 2.5f, 0, 0, 0.35f},
        {"click", Wave::Square, {n(1000, 1000, 0.04f)}, 40.0f, 0, 0, 0.3f},
        {"back", Wave::Square, {n(600, 450, 0.07f)}, 25.0f, 0, 0, 0.3f},
        {"tick", Wave::Sine, {n(2000, 2000, 0.03f)}, 50.0f, 0, 0, 0.4f},
        {"start", Wave::Square, {n(392, 392, 0.1f), n(523, 523, 0.3f)}, 2.0f, 0, 0, 0.3f},
        {"thump", Wave::Sine, {n(180, 80, 0.25f)}, 10.0f, 0, 0.2f, 0.6f},
        {"firework", Wave::Noise, {n(0, 0, 0.5f)}, 4.0f, 11, 0, 0.45f},
        {"firework_loop", Wave::Noise, {n(0, 0, 1.0f)}, 0.0f, 13, 0, 0.15f},
        {"bell", Wave::Sine, {n(1568, 1568, 0.4f)}, 6.0f, 0, 0, 0.45f},
        {"chime", Wave::Sine, {n(1047, 1047, 0.1f), n(1319, 1319, 0.2f)}, 5.0f, 0, 0, 0.45f},
        {"whoosh", Wave::Noise, {n(0, 0, 0.25f)}, 2.0f, 4, 0, 0.3f},
    };
}

// One entry of the level bank. Several entries can share a sound and differ in pitch and volume,
// which go into the bank and not into the samples: "death" serves three ids at pitches 1, 1.1 and
// 0.9.
struct Effect {
    const char* id;
    const char* file;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool loop = false;
    uint32_t limit = 4;
};

// Every effect the level sound manager knows, in its order, with the sound it makes.
std::vector<Effect> effects() {
    std::vector<Effect> out = {
        {"gulpdotEaten", "blip", 1.0f, 0.8f, false, 2},
        {"gulpdotEatenLocal", "blip", 1.12f, 0.8f, false, 2},
        {"gulperDeath", "death"},
        {"gulperDeathLocal", "death", 1.1f},
        {"gulperDeathOther", "death", 0.9f, 0.7f},
        {"gulperBump", "bump"},
        {"gulperBumpLocal", "bump", 1.1f},
        {"gulperBumpOther", "bump", 0.9f, 0.6f},
        {"wallBump", "wall", 1.0f, 1.0f, false, 2},
        {"wallBumpOther", "wall", 0.85f, 0.5f, false, 2},
        {"onEatByGhost", "ghost"},
        {"onEatByGhostLocal", "ghost", 1.1f},
        {"onEatByGhostOther", "ghost", 0.9f, 0.6f},
        {"onTurnIntoGhost", "ghost", 0.8f},
        {"onTurnIntoGhostLocal", "ghost", 0.85f},
        {"onTurnIntoGhostOther", "ghost", 0.75f, 0.6f},
        {"onGlitchKill", "glitch"},
        {"onGlitchKillLocal", "glitch", 1.1f},
        {"onGlitchKillOther", "glitch", 0.9f, 0.6f},
        {"onGulperRevive", "revive"},
        {"onGulperReviveLocal", "revive", 1.1f},
        {"onGulperReviveOther", "revive", 0.9f, 0.6f},
        {"onTeleport", "whoosh"},
        {"onTeleportOther", "whoosh", 0.9f, 0.6f},
        {"onSliderSlide", "tick", 0.8f},
        {"onSwoosh", "whoosh", 1.2f},
        {"onNotification", "chime", 1.2f},
        {"onPopupPopped", "click", 0.8f},
        {"onDisconnection", "malus", 0.8f},
        {"onGulpBotVoice", "voice", 0.8f},
        {"GulperVoiceHello", "voice"},
        {"GulperWinner", "winner"},
        {"GulperVoiceHappy", "voice", 1.2f},
        {"GulperVoiceUnhappy", "voice", 0.75f},
        {"ghostMove", "ghost", 1.3f, 0.4f},
        {"missileReady", "beep", 0.8f},
        {"missileShoot", "laser_attack", 1.2f},
        {"missileExplosion", "explosion1", 1.2f},
        {"roundWin", "winner", 1.1f},
        {"roundLose", "malus", 0.9f},
        {"powerUpKill", "powerup", 0.8f},
        {"powerUpKillLocal", "powerup", 0.9f},
        {"powerUpKillOther", "powerup", 0.7f, 0.6f},
        {"countdownSecond", "countdown"},
        {"countdownGo", "go"},
        {"energizerLoop", "energizer_loop", 1.0f, 0.8f, true, 1},
        {"laserAttack", "laser_attack"},
        {"laserLoop", "laser_loop", 1.0f, 0.8f, true, 1},
        {"energized3Sec", "beep"},
        {"eatPowerup", "powerup"},
        {"electricFieldLoop", "field_loop", 1.0f, 0.8f, true, 1},
        {"airStrikeExplosion01", "explosion1"},
        {"airStrikeExplosion02", "explosion2"},
        {"airStrikeExplosion03", "explosion3"},
        {"airStrikeExplosion04", "explosion4"},
        {"malusGeneric", "malus"},
        {"buttonPushed", "click"},
        {"buttonPushed2", "click", 1.2f},
        {"arrowPushed", "tick"},
        {"boxTicked1", "tick", 1.2f},
        {"boxTicked2", "tick", 1.4f},
        {"playStart", "start"},
    };
    static const char* const kBlocs[] = {"onPodiumBloc1", "onPodiumBloc2", "onPodiumBloc3", "onPodiumBloc4",
                                         "onPodiumBloc5", "onPodiumBloc6", "onPodiumBloc7", "onPodiumBloc8"};
    for (int i = 0; i < 8; ++i) out.push_back({kBlocs[i], "thump", 1.0f + 0.08f * static_cast<float>(i)});
    out.push_back({"PowerUpSpawn", "chime", 0.8f});
    out.push_back({"onPodiumAppear", "whoosh", 0.8f});
    static const char* const kFireworks[] = {"PodiumFirework1", "PodiumFirework2", "PodiumFirework3", "PodiumFirework4"};
    static const char* const kLoops[] = {"PodiumFireworkLoop1", "PodiumFireworkLoop2", "PodiumFireworkLoop3",
                                         "PodiumFireworkLoop4"};
    // Pitches 0.9, 1, 1.1 and 1.2; the loops below repeat them, so a loop matches the firework of
    // the same number.
    for (int i = 0; i < 4; ++i) out.push_back({kFireworks[i], "firework", 0.9f + 0.1f * static_cast<float>(i)});
    for (int i = 0; i < 4; ++i)
        out.push_back({kLoops[i], "firework_loop", 0.9f + 0.1f * static_cast<float>(i), 0.7f, true, 1});
    const std::vector<Effect> rest = {
        {"PodiumGem", "bell"},
        {"PodiumMedalLooser", "malus", 1.1f},
        {"PodiumMedalWinner", "bell", 0.9f},
        {"PodiumGulperWinner", "winner"},
        {"PodiumGulpersLooser", "malus"},
        {"BattleArenaOptionsBar", "whoosh"},
        {"BattleArenaOptionsBarReveal1", "tick", 1.0f},
        {"BattleArenaOptionsBarReveal2", "tick", 1.06f},
        {"BattleArenaOptionsBarReveal3", "tick", 1.12f},
        {"BattleArenaOptionsBarReveal4", "tick", 1.19f},
        {"BattleArenaOptionsBarReveal5", "tick", 1.26f},
        {"BattleArenaOptionsBarReveal6", "tick", 1.33f},
        {"BattleArenaRainbowCards", "whoosh", 1.1f},
        {"BattleArenaRainbowCardsReveal", "chime"},
        {"BattleArenaPowerUpWheel", "tick", 0.9f},
        {"MainMenuMedalGameCenterAppearing", "bell", 1.1f},
        {"MainMenuMedalCounter1GameCenter", "tick", 1.1f},
        {"LeagueBarProgress", "tick", 0.7f},
        {"LeagueDailyBonusAdd", "chime", 0.9f},
        {"LeagueDailyBonusWin", "winner", 1.05f},
        {"LeagueNewBadge", "bell", 1.2f},
        {"LeaguePointIn", "blip", 0.8f},
        {"LeagueTextPromoted", "winner", 0.95f},
        {"onBackPressed", "back"},
        {"LeagueBadgesIn1", "chime", 1.0f},
        {"LeagueBadgesIn2", "chime", 1.06f},
        {"LeagueBadgesIn3", "chime", 1.12f},
        {"LeagueBadgesIn4", "chime", 1.19f},
        {"LeagueBadgesIn5", "chime", 1.26f},
    };
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Six significant digits without trailing zeros, so 1.1f is written as 1.1 and not as the longer
// value the float really holds.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Builds four texts in one pass. The lists line up by position, so each effect must add one item
// to the ids, limits and policies and one entry, in the same order.
std::string levelBank() {
    const std::vector<Effect> list = effects();
    std::string ids, limits, policies, entries;
    for (const Effect& e : list) {
        ids += std::string(ids.empty() ? "" : ", ") + "\"" + e.id + "\"";
        limits += std::string(limits.empty() ? "" : ", ") + std::to_string(e.limit);
        // Beyond its limit a request is refused.
        policies += std::string(policies.empty() ? "" : ", ") + "1";
        entries += std::string("  { __type__ = \"Kesto::BaseSound\", file = \"sfx/level/") + e.file + ".wav\"";
        if (e.loop) entries += ", isLoop = true";
        // The exact comparison also holds for the first podium block, whose 1 + 0.08 * 0 is
        // exactly 1.
        if (e.pitch != 1.0f) entries += ", pitch = " + number(e.pitch);
        if (e.volume != 1.0f) entries += ", volume = " + number(e.volume);
        entries += ", channel = 2 },\n";
    }
    return "-- The level sound effects; made by tools/sounds.\nsound_bank = {\n  id = { " + ids + " },\n  limit = { " +
           limits + " },\n  limit_policy = { " + policies + " },\n" + entries + "}\n";
}

// --- The music -----------------------------------------------------------------------------------

struct Track {
    const char* id;
    float root;   // Hz of the bass
    int steps[8]; // the lead's half-tone steps above two octaves over the root, per eighth (-1: rest)
    bool drums;
    // Goes into the bank only; the samples are not scaled by it.
    float volume;
};

// Each row needs all eight steps: a shorter one would be filled up with 0, which plays a note and
// is not a rest.
const Track kTracks[] = {
    {"menu_loop", 110.0f, {0, 4, 7, 4, 9, 7, 4, -1}, false, 0.8f},
    {"ingame_loop", 98.0f, {0, -1, 7, 3, 0, 10, 7, 3}, true, 0.8f},
    {"ingame_loop_2", 87.3f, {0, 3, 5, 7, 10, 7, 5, 3}, true, 0.8f},
    {"ingame_loop_3", 82.4f, {7, 5, 3, 0, 3, 5, 7, 12}, true, 0.8f},
    {"jingle_win_loop", 130.8f, {0, 4, 7, 12, 7, 4, 0, -1}, false, 0.8f},
    {"jingle_superwin_loop", 146.8f, {0, 4, 7, 12, 16, 12, 7, 4}, true, 0.8f},
    {"jingle_lose_loop", 103.8f, {7, 6, 5, 4, 3, -1, 0, -1}, false, 0.8f},
    {"jingle_superlose_loop", 92.5f, {12, 10, 7, 3, 0, -1, -1, -1}, false, 0.8f},
    {"ingame_hurry_loop", 116.5f, {0, 12, 0, 12, 3, 15, 5, 17}, true, 0.85f},
    {"splash_loop", 123.5f, {0, 7, 12, 7, 4, 11, 7, -1}, false, 0.8f},
};

// Computes each frame from its position in the loop, adding bass, lead and drums. The peaks of the
// parts, 0.30, 0.12, 0.35 and 0.06, add up to 0.83, so toSample() never has to clip a track.
std::vector<float> renderTrack(const Track& track) {
    // 1412 * 11025 / 1000 gives 15567 frames, cut down from 15567.3. The loop length is built from
    // this whole number, 4 * 15567 = 62268, so the beats stay equal.
    const int32_t beatFrames = static_cast<int32_t>(static_cast<int64_t>(kBeatMs) * kMusicRate / 1000);
    const int32_t frames = beatFrames * kBeatsPerLoop;
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    const float rate = static_cast<float>(kMusicRate);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t beat = i / beatFrames;
        const int32_t inBeat = i % beatFrames;
        // Doubling before dividing avoids a half-beat length, which would not be whole for 15567
        // frames: frame 7784 is the first of eighth 1.
        const int32_t eighth = (i * 2) / beatFrames;
        // Frames since the eighth began. The remainder counts half frames, hence the last
        // division: for frame 7784, 15568 % 15567 is 1, and 1 / 2 is 0.
        const int32_t inEighth = (i * 2) % beatFrames / 2;
        const float tb = static_cast<float>(inBeat) / rate;
        const float te = static_cast<float>(inEighth) / rate;
        const float t = static_cast<float>(i) / rate;
        // Bass: the root, a fifth up on the odd beats.
        const float bass = track.root * (beat % 2 ? 1.5f : 1.0f);
        // The decay counts from the beat (tb) while the sine runs on loop time (t), so each beat
        // strikes the bass afresh.
        float v = 0.30f * std::sin(kTwoPi * bass * t) * std::exp(-2.0f * tb);
        const int step = track.steps[eighth % 8];
        if (step >= 0) {
            // With a root of 110 Hz the lead starts from 440 Hz; step 7 gives 440 * 2^(7/12),
            // about 659 Hz.
            const float lead = track.root * 4.0f * std::pow(2.0f, static_cast<float>(step) / 12.0f);
            const float phase = lead * t - std::floor(lead * t);
            v += 0.12f * (phase < 0.5f ? 1.0f : -1.0f) * std::exp(-6.0f * te);
        }
        if (track.drums) {
            // Falls in a straight line from 110 to 40 over the first 0.12 s of the beat, then
            // stays at 40.
            const float kick = 110.0f - 70.0f * std::min(1.0f, tb / 0.12f);
            v += 0.35f * std::sin(kTwoPi * kick * tb) * std::exp(-20.0f * tb);
            // The noise falls on the second eighth of each beat. Tracks without drums draw nothing
            // from the generator.
            if (eighth % 2 == 1) v += 0.06f * noise() * std::exp(-40.0f * te);
        }
        // No click where the loop joins: the first and last few milliseconds fade.
        const int32_t edge = kMusicRate / 200;
        if (i < edge) v *= static_cast<float>(i) / static_cast<float>(edge);
        if (frames - 1 - i < edge) v *= static_cast<float>(frames - 1 - i) / static_cast<float>(edge);
        out[static_cast<size_t>(i)] = v;
    }
    return out;
}

std::string musicBank() {
    std::string ids, entries;
    for (const Track& track : kTracks) {
        ids += std::string(ids.empty() ? "" : ", ") + "\"" + track.id + "\"";
        entries += std::string("  { __type__ = \"Kesto::MusicSequence\", states = { { isLoop = true, file = \"sfx/loops/") +
                   track.id + ".wav\" } }, volume = " + number(track.volume) + " },\n";
    }
    return "-- The music tracks, each a loop of whole beats; made by tools/sounds.\nsound_bank = {\n  id = { " + ids +
           " },\n" + entries + "}\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_build <resource root> [stamp file]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path level = root / "sfx" / "level";
    const fs::path loops = root / "sfx" / "loops";
    std::error_code error;
    // The error is not read: a folder that could not be made shows up as failed writes below.
    fs::create_directories(level, error);
    fs::create_directories(loops, error);
    bool ok = true;
    for (const Voice& voice : effectVoices()) {
        g_noiseState = 0x2545f491u;
        // The call stands before ok so that it runs even after an earlier failure; the other way
        // round, && would skip the remaining sounds. The generator must be reset before render()
        // draws its first noise.
        ok = writePair(level, voice.file, render(voice, kEffectRate), kEffectRate, 0.3f) && ok;
    }
    for (const Track& track : kTracks) {
        g_noiseState = 0x2545f491u;
        ok = writePair(loops, track.id, renderTrack(track), kMusicRate, 0.0f) && ok;
    }
    ok = writeIfChanged(level / "bank_level.lua", levelBank()) && ok;
    ok = writeIfChanged(loops / "bank_music.lua", musicBank()) && ok;
    if (!ok) return 1;
    if (argc > 2) std::ofstream(argv[2]) << "sounds made\n";
    return 0;
}
