#pragma once
// The desktop's scheduled notifications: one JSON file in the documents folder
// ("notifications.json") that keeps the pending requests with their fire times (wall-clock
// seconds), the notifications already delivered and the authorization status the player gave.
// It outlives the process, so a request made before the game went away is delivered at a later
// start. A file that cannot be used (cut, not JSON, wrong types, too many entries) is reported
// once and replaced by an empty store; an entry that lacks a field is skipped. Writes go to a
// temporary file that is then renamed over the store. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class NotificationStore {
public:
    static constexpr const char* kFileName = "notifications.json";
    // More entries than this in a list is a damaged store.
    static constexpr size_t kMaxEntries = 4096;
    // A larger file is a damaged store.
    static constexpr size_t kMaxFileBytes = 4u << 20;

    // The statuses the player's answer leads to.
    enum class Status { NotDetermined,
                        Denied,
                        Authorized,
                        Provisional,
                        Ephemeral };

    struct Entry {
        std::string identifier;
        std::string title;
        std::string body;
        int64_t time = 0; // the fire time of a pending request, the delivery time of a delivered one
    };

    // An empty store without a file: nothing is read or written.
    NotificationStore() = default;
    explicit NotificationStore(std::string path) : m_path(std::move(path)) {}

    const std::string& getPath() const { return m_path; }

    // Reads the file (a missing file is an empty store). False when the file was damaged: it was
    // reported and the store is empty (and written back as such).
    bool load();
    // Writes the store; false (reported) when it cannot be written.
    bool save() const;

    std::vector<Entry> pending;
    std::vector<Entry> delivered;
    Status status = Status::NotDetermined;

    static const char* statusName(Status status);
    // False for an unknown name.
    static bool statusFromName(const std::string& name, Status& status);

    // The store's text (for a test to read back).
    std::string toText() const;
    // Reads a store's text; false with the reason for one that cannot be used.
    bool fromText(const std::string& text, std::string& why);

private:
    std::string m_path;
};

} // namespace Kesto
