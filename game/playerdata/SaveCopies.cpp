#include "game/playerdata/SaveCopies.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/files/PersistentMgr.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/time/TimeMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

using Kesto::printText;

namespace SaveCopies {

namespace {

constexpr int32_t kModeRead = 1;
constexpr int32_t kModeWrite = 2;
// Set-aside names tried for one damaged copy when earlier ones hold other bytes.
constexpr int kSetAsideAttempts = 10;

// Names whose damaged copy could not be set aside: the local file and the cloud key apart.
std::set<std::string>& refusedLocal() {
    static std::set<std::string> names; // process-wide by nature: the run's one save store
    return names;
}
std::set<std::string>& refusedCloud() {
    static std::set<std::string> names;
    return names;
}

// The damaged bytes set aside last under each name and kind: the same bytes read again (each save
// reads the copies before it writes) are not kept twice.
std::map<std::string, std::string>& setAsideBytes() {
    static std::map<std::string, std::string> kept;
    return kept;
}

std::string dateText() {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    const Kesto::Date now = time ? time->getLocalDate() : Kesto::Date();
    if (!now.isValid()) return "undated";
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minutes,
                  now.seconds);
    return text;
}

// Reads a local file: kOk with the bytes (delete[]), or the store's result.
int32_t loadLocal(Kesto::PersistentMgr& store, const char* name, uint8_t** bytes, uint32_t* size) {
    Kesto::PersistentMgr::Container container = store.openContainer(kContainer, kModeRead, kBufferSize);
    const int32_t result = store.load(name, bytes, size, 1, &container);
    store.closeContainer(&container);
    return result;
}

int32_t saveLocal(Kesto::PersistentMgr& store, const char* name, const void* bytes, uint32_t size) {
    Kesto::PersistentMgr::Container container = store.openContainer(kContainer, kModeWrite, kBufferSize);
    const int32_t result = store.save(name, bytes, size, 1, &container);
    store.closeContainer(&container);
    return result;
}

// Keeps a damaged copy's bytes in a local file of their own; true when they are kept.
bool setAside(const char* name, const char* kind, const uint8_t* bytes, uint32_t length) {
    Kesto::PersistentMgr* store = Kesto::PersistentMgr::getSingleton();
    if (!store) return false;
    std::string& keptBytes = setAsideBytes()[std::string(kind) + ":" + name];
    const std::string damaged(reinterpret_cast<const char*>(bytes), length);
    if (keptBytes == damaged) return true;
    const std::string base = std::string(name) + "." + kind + "-" + dateText();
    for (int attempt = 0; attempt < kSetAsideAttempts; ++attempt) {
        const std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt + 1);
        uint8_t* existing = nullptr;
        uint32_t existingSize = 0;
        if (loadLocal(*store, aside.c_str(), &existing, &existingSize) == Kesto::PersistentMgr::kOk) {
            const bool same = existingSize == length && (length == 0 || std::memcmp(existing, bytes, length) == 0);
            delete[] existing;
            if (!same) continue;
            keptBytes = damaged; // the same damaged bytes were set aside already
            return true;
        }
        if (saveLocal(*store, aside.c_str(), bytes, length) == Kesto::PersistentMgr::kOk) {
            printText("[save] %s: the damaged copy is kept as %s\n", name, aside.c_str());
            keptBytes = damaged;
            return true;
        }
        break;
    }
    return false;
}

void setAsideOrRefuse(const char* name, bool cloud, const uint8_t* bytes, uint32_t length) {
    if (length == 0) return; // nothing to keep
    if (setAside(name, cloud ? "cloud-corrupt" : "corrupt", bytes, length)) return;
    (cloud ? refusedCloud() : refusedLocal()).insert(name);
    printText("[save] %s: the damaged %s could not be set aside; it will not be overwritten in this run\n", name,
              cloud ? "cloud copy" : "file");
}

} // namespace

Status parse(const uint8_t* bytes, uint32_t length, const char* what, const ReadVisit& visit) {
    if (!bytes || length == 0) {
        printText("[save] %s: the copy is empty; it is not read\n", what);
        return Status::Damaged;
    }
    if (length > kBufferSize) {
        printText("[save] %s: %u bytes are more than the %u-byte save buffer; it is not read\n", what, length, kBufferSize);
        return Status::Damaged;
    }
    // The text ends at its zero byte; what follows is left over from a longer earlier text.
    const void* zero = std::memchr(bytes, 0, length);
    const size_t textLength = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : length;
    if (!zero) printText("[save] %s: no zero byte ends the text; it is read to the end of the copy\n", what);
    if (textLength == 0) {
        printText("[save] %s: the copy holds no text; it is not read\n", what);
        return Status::Damaged;
    }
    Kesto::ReadXml reader;
    if (!reader.parse(reinterpret_cast<const char*>(bytes), textLength)) {
        if (reader.wasTooDeep())
            printText("[save] %s: the copy nests elements deeper than %d levels; it is not read\n", what,
                      Kesto::ReadXml::kMaxDepth);
        else
            printText("[save] %s: the copy is not a readable XML document; it is not read\n", what);
        return Status::Damaged;
    }
    if (std::strcmp(reader.getRootName(), kRootKey) != 0) {
        printText("[save] %s: the root is \"%s\", not \"%s\"; it is not read\n", what, reader.getRootName(), kRootKey);
        return Status::Damaged;
    }
    visit(reader);
    return Status::Read;
}

Status readLocal(const char* name, const ReadVisit& visit) {
    Kesto::PersistentMgr* store = Kesto::PersistentMgr::getSingleton();
    if (!store) return Status::Unavailable;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    const int32_t result = loadLocal(*store, name, &bytes, &size);
    if (result == Kesto::PersistentMgr::kNotFound) return Status::Absent;
    if (result != Kesto::PersistentMgr::kOk) {
        // What it holds is unknown: it is not replaced in this run either.
        refusedLocal().insert(name);
        printText("[save] %s: the file cannot be read (store result %d); it is not read, nor overwritten in this run\n",
                  name, result);
        return Status::Unavailable;
    }
    const std::string what = std::string(name) + " (local file)";
    const Status status = parse(bytes, size, what.c_str(), visit);
    if (status == Status::Damaged) setAsideOrRefuse(name, false, bytes, size);
    delete[] bytes;
    return status;
}

bool hasPlayersDataStore() {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    if (!Kesto::FileMgr::getSingleton() || !players) return false;
    // A player known to be signed out has no cloud copies.
    const Kesto::Player* player = players->getLocalPlayer();
    return !player || player->connected;
}

Status readPlayersData(const char* name, const ReadVisit& visit) {
    if (!hasPlayersDataStore()) return Status::Absent;
    // The manager leaves both outputs untouched when the store cannot synchronise and clears them
    // when it holds nothing under the key: the marker tells the two apart.
    uint8_t marker = 0;
    uint8_t* bytes = &marker;
    uint32_t size = 1;
    const bool read = Kesto::PlayersDataMgr::getSingleton()->readCloudData(name, &bytes, &size);
    if (!read) {
        if (!bytes && size == 0) return Status::Absent;
        printText("[save] %s: the cloud copy cannot be reached; it is not read\n", name);
        return Status::Unavailable;
    }
    if (!bytes || bytes == &marker || size == 0) {
        if (bytes && bytes != &marker) std::free(bytes);
        return Status::Absent;
    }
    const std::string what = std::string(name) + " (cloud copy)";
    const Status status = parse(bytes, size, what.c_str(), visit);
    if (status == Status::Damaged) setAsideOrRefuse(name, true, bytes, size);
    std::free(bytes);
    return status;
}

bool serialise(const char* name, const WriteVisit& visit, std::string& text) {
    Kesto::WriteXml writer;
    visit(writer);
    text = writer.getText();
    text.push_back('\0');
    if (text.size() > kBufferSize) {
        printText("[save] %s: %zu bytes do not fit the %u-byte save buffer; nothing is written\n", name, text.size(),
                  kBufferSize);
        text.clear();
        return false;
    }
    return true;
}

bool writeLocal(const char* name, const std::string& text) {
    if (refusedLocal().count(name)) {
        printText("[save] %s: not written; the damaged file there is kept\n", name);
        return false;
    }
    // Without a persistent store (tools, tests) there is nothing to write to.
    Kesto::PersistentMgr* store = Kesto::PersistentMgr::getSingleton();
    if (!store) return false;
    const int32_t result = saveLocal(*store, name, text.data(), static_cast<uint32_t>(text.size()));
    if (result != Kesto::PersistentMgr::kOk) {
        printText("[save] %s: the persistent store failed to write it (result %d)\n", name, result);
        return false;
    }
    return true;
}

bool writePlayersData(const char* name, const std::string& text) {
    if (!hasPlayersDataStore()) return false;
    if (refusedCloud().count(name)) {
        printText("[save] %s: the cloud copy is not written; the damaged copy there is kept\n", name);
        return false;
    }
    const bool stored = Kesto::PlayersDataMgr::getSingleton()->writeCloudData(
        name, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    if (!stored) printText("[save] %s: the cloud copy was not stored\n", name);
    return stored;
}

void clearRefusedNames() {
    setAsideBytes().clear();
    refusedLocal().clear();
    refusedCloud().clear();
}

} // namespace SaveCopies
