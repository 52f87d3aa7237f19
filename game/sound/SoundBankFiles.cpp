/*
 * Walks the sound definitions of a loaded bank, gathers the files they name and logs the ones that
 * cannot be found. checkLoadedBank drives the rest: soundFilesOf collects the paths, then
 * isSoundFilePresent tests each one. Nothing in the bank is changed.
 */
#include "game/sound/SoundBankFiles.h"

#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"

#include <algorithm>

using namespace Kesto;

namespace {

// Adds the files reachable from one definition, following object references recursively. The depth
// limit ends the walk even if definitions refer to each other in a circle.
void collect(Sound* sound, std::vector<std::string>& out, int depth) {
    if (!sound || depth > 16) return;
    auto add = [&out](const std::string& file) {
        if (!file.empty() && std::find(out.begin(), out.end(), file) == out.end()) out.push_back(file);
    };
    auto follow = [&](SoundRef& ref) {
        if (ref.kind == SoundRef::kFile) add(ref.file);
        else if (ref.kind == SoundRef::kObject) collect(ref.target, out, depth + 1);
    };
    if (auto* base = dynamic_cast<BaseSound*>(sound)) {
        add(base->file);
    } else if (auto* music = dynamic_cast<MusicSequence*>(sound)) {
        for (const MusicSequenceState& state : music->states) add(state.file);
    } else if (auto* list = dynamic_cast<SoundListDefinition*>(sound)) {
        for (SoundRef& ref : list->sounds) follow(ref);
    } else if (auto* tuned = dynamic_cast<TunedSound*>(sound)) {
        follow(tuned->soundRef);
    }
}

} // namespace

std::vector<std::string> soundFilesOf(const SoundBank& bank) {
    std::vector<std::string> out;
    for (Sound* entry : bank.getRepository().entries) collect(entry, out, 0);
    return out;
}

std::string oggTwinOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/hit" becomes "a.b/hit.ogg", while
    // "a/hit.wav" becomes "a/hit.ogg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + ".ogg";
    return file.substr(0, dot) + ".ogg";
}

bool isSoundFilePresent(const std::string& file) {
    FileMgr* files = FileMgr::getSingleton();
    // Without a file manager every file counts as missing.
    return files && (files->exists(file.c_str()) || files->exists(oggTwinOf(file).c_str()));
}

int checkLoadedBank(const SoundBank& bank, const char* name, bool loaded) {
    if (!loaded) {
        printText("[sound] the sound bank %s did not load; its sounds stay silent\n", name);
        // A failed load counts as one fault, and the definitions are not examined.
        return 1;
    }
    int faults = 0;
    for (const std::string& file : soundFilesOf(bank)) {
        if (isSoundFilePresent(file)) continue;
        printText("[sound] %s names the sound file %s, which is missing; that sound stays silent\n", name, file.c_str());
        ++faults;
    }
    logMessage("[sound] the sound bank %s holds %zu sounds\n", name, bank.getRepository().entries.size());
    return faults;
}
