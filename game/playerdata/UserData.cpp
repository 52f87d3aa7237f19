/*
 * Hands out the current user record and moves its online settings between memory and the
 * persistent store as XML. load fetches the bytes and gives them to fromXml, while save takes its
 * text from toXml. Both directions end in reflect, which visits m_online alone, so the game kind,
 * index pool and current setup are not stored.
 */
#include "game/playerdata/UserData.h"

#include "engine/core/log/Log.h"
#include "engine/files/PersistentMgr.h"
#include "engine/reflection/ReadXml.h"

#include <cstring>

using Kesto::printText;

KESTO_DEFINE_CLASS_DESC(UserData, "UserData", nullptr)

namespace {

constexpr const char* kRootKey = "data";
constexpr int32_t kModeRead = 1;
constexpr int32_t kModeWrite = 2;

// The variable exists for its initialiser, which registers the classes during static
// initialisation.
[[maybe_unused]] const bool s_registered = [] {
    UserData::registerClasses(Kesto::ClassesSet::staticDefault());
    return true;
}();

} // namespace

namespace {
UserData* (*s_gameRecordLookup)() = nullptr;
} // namespace

UserData& UserData::get() {
    static UserData data;
    // The lookup is asked on each call, so a reference kept while another game starts running may
    // belong to the earlier record.
    UserData* game = s_gameRecordLookup ? s_gameRecordLookup() : nullptr;
    return game ? *game : data;
}

void UserData::setGameRecordLookup(UserData* (*lookup)()) { s_gameRecordLookup = lookup; }

void UserData::registerClasses(Kesto::ClassesSet& set) {
    set.registerClass(&NetworkableBattleGameSetupInfo::classDesc());
    set.registerClass(&BattleGameSetup::classDesc());
    set.registerClass(&OnlineData::classDesc());
    set.registerClass(&UserData::classDesc());
}

void UserData::reflect(Kesto::ReflectiveFunctor& f) {
    // m_source names the file being read while fromXml runs, and is null when toXml writes.
    if (f.beginObject(&m_online, &OnlineData::classDesc(), "m_online", nullptr)) m_online.reflect(f, m_source);
    f.endObject("m_online");
}

// Assigning a fresh record also puts the run-time parts back, not just the saved settings.
void UserData::reset() { *this = UserData(); }

std::string UserData::toXml() {
    Kesto::WriteXml writer;
    Kesto::reflectTop(writer, *this, kRootKey);
    std::string text = writer.getText();
    text.push_back('\0');
    return text;
}

bool UserData::fromXml(const char* bytes, size_t length, const char* source) {
    Kesto::ReadXml reader;
    // An empty file is unparsable (the reader takes length 0 as a zero-terminated text).
    if (!bytes || length == 0 || !reader.parse(bytes, length)) {
        printText("[data] %s: the user data cannot be parsed; the settings are left as they were\n", source);
        return false;
    }
    // The root is compared before any field is read, so a foreign file cannot leave the settings
    // half changed.
    if (std::strcmp(reader.getRootName(), kRootKey) != 0) {
        printText("[data] %s: the root is \"%s\", not \"%s\"; the settings are left as they were\n", source,
                  reader.getRootName(), kRootKey);
        return false;
    }
    m_source = source;
    if (reader.beginObject(this, &classDesc(), nullptr, nullptr)) reflect(reader);
    reader.endObject(nullptr);
    // The name belongs to the caller and may not outlive this call, so the pointer is dropped once
    // reading ends.
    m_source = nullptr;
    return true;
}

bool UserData::load() {
    Kesto::PersistentMgr* store = Kesto::PersistentMgr::getSingleton();
    if (!store) {
        printText("[data] %s: no persistent store; the user data keeps its values\n", kFileName);
        return false;
    }
    Kesto::PersistentMgr::Container container = store->openContainer(kContainer, kModeRead, kBufferSize);
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    const int32_t result = store->load(kFileName, &bytes, &size, 1, &container);
    bool read = false;
    if (result == Kesto::PersistentMgr::kOk && bytes) {
        read = fromXml(reinterpret_cast<const char*>(bytes), size, kFileName);
    } else {
        printText("[data] %s: not found; the user data keeps its values\n", kFileName);
    }
    // The store's buffer is owned here and freed after fromXml has finished with it; delete[]
    // accepts null when nothing was loaded.
    delete[] bytes;
    store->closeContainer(&container);
    return read;
}

bool UserData::save() {
    Kesto::PersistentMgr* store = Kesto::PersistentMgr::getSingleton();
    if (!store) {
        printText("[data] %s: no persistent store; the user data is not saved\n", kFileName);
        return false;
    }
    // The text is built and measured before the container is opened for writing, so an oversized
    // record never reaches the store.
    const std::string text = toXml();
    // The size includes the closing zero byte: 131071 characters of XML just fit, 131072 do not.
    if (text.size() > kBufferSize) {
        printText("[data] %s: %zu bytes do not fit the %u-byte save buffer; not saved\n", kFileName, text.size(), kBufferSize);
        return false;
    }
    Kesto::PersistentMgr::Container container = store->openContainer(kContainer, kModeWrite, kBufferSize);
    const int32_t result = store->save(kFileName, text.data(), static_cast<uint32_t>(text.size()), 1, &container);
    // Closing comes before the result is tested, so a failed save closes the container too.
    store->closeContainer(&container);
    if (result != Kesto::PersistentMgr::kOk) {
        printText("[data] %s: the persistent store failed to save (%d)\n", kFileName, result);
        return false;
    }
    return true;
}
