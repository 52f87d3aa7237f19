#pragma once
// What the sound manager tests share: the bank fixture's folder as the resource root with the
// recording audio manager, where the level and music banks are written as scripted sounds labelled
// by their ids (every player logs "<id> start", "<id> stop"), and a way to read what started.

#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "tests/engine/audio/AudioTestBanks.h"

#include <filesystem>
#include <string>
#include <vector>

namespace SoundTest {

// A bank file text: every id a scripted sound running until stopped, with the limits given
// (0: the bank's default) and the refusing policy.
inline std::string scriptedBank(const std::vector<std::string>& ids, const std::vector<uint32_t>& limits) {
    std::string idList, limitList, policyList, entries;
    for (size_t i = 0; i < ids.size(); ++i) {
        const char* comma = i ? ", " : "";
        idList += comma + ("\"" + ids[i] + "\"");
        limitList += comma + std::to_string(i < limits.size() ? limits[i] : 0);
        policyList += std::string(comma) + "1";
        entries += "  { __type__ = \"Test::ScriptedSound\", label = \"" + ids[i] + "\" },\n";
    }
    return "sound_bank = {\n  id = { " + idList + " },\n  limit = { " + limitList + " },\n  limit_policy = { " +
           policyList + " },\n" + entries + "}\n";
}

inline std::vector<std::string> effectNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < LevelSFXMgr::kEffectCount; ++i) out.push_back(LevelSFXMgr::nameOf(static_cast<LevelSFXMgr::Effect>(i)));
    return out;
}

inline std::vector<std::string> trackNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < MusicManager::kTrackCount; ++i) out.push_back(MusicManager::nameOf(static_cast<MusicManager::Track>(i)));
    return out;
}

class ManagerBanks : public AudioTest::Banks {
protected:
    void writeBank(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder / name).parent_path());
        write(name, text);
    }
    // The level bank of every effect; the loops are limited to one player.
    void writeLevelBank() {
        std::vector<uint32_t> limits;
        for (const std::string& id : effectNames()) limits.push_back(id.find("Loop") != std::string::npos ? 1 : 0);
        writeBank("sfx/level/bank_level.lua", scriptedBank(effectNames(), limits));
    }
    void writeMusicBank() { writeBank("sfx/loops/bank_music.lua", scriptedBank(trackNames(), {})); }
    // The log lines since the last call.
    std::vector<std::string> newLines() {
        std::vector<std::string> out(audio.log.begin() + static_cast<std::ptrdiff_t>(m_read), audio.log.end());
        m_read = audio.log.size();
        return out;
    }
    // The ids started since the last call.
    std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const std::string& line : newLines()) {
            const size_t at = line.rfind(" start");
            if (at != std::string::npos && at + 6 == line.size()) out.push_back(line.substr(0, at));
        }
        return out;
    }

private:
    size_t m_read = 0;
};

} // namespace SoundTest
