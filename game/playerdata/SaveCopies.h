#pragma once
// The two copies of every save record: the local file in the persistent container "Save" and the
// players-data (cloud) copy stored under the same name. Both hold the same bytes: the XML document
// whose root object "data" is the record, followed by one zero byte, at most 131072 bytes in all.
//
// A copy that exists but cannot be used (not XML, nested too deep to parse, or another root than
// "data") is logged with its name and the reason and set aside, as a local file named after it with
// ".corrupt-<date>" (or ".cloud-corrupt-<date>" for the cloud copy), before any save can replace it.
// When even that fails, writes under that name are refused for the rest of the run, so the damaged
// bytes stay where they are; so are they for a local file that exists but cannot be read at all.

#include "engine/reflection/ReadXml.h"

#include <cstdint>
#include <functional>
#include <string>

namespace SaveCopies {

constexpr const char* kContainer = "Save";
constexpr uint32_t kBufferSize = 131072;
constexpr const char* kRootKey = "data";

// How reading one copy went.
enum class Status : uint8_t {
    Read,        // the record was read from the copy
    Absent,      // there is no such copy
    Unavailable, // the copy could not be reached (no store, the cloud offline, a failing store)
    Damaged,     // the copy exists but is unusable (empty, not XML, another root)
};

inline bool wasRead(Status status) { return status == Status::Read; }
// Neither read nor known to be absent: what the copy holds is unknown.
inline bool isUncertain(Status status) { return status == Status::Unavailable || status == Status::Damaged; }

using ReadVisit = std::function<void(Kesto::ReadXml&)>;
using WriteVisit = std::function<void(Kesto::WriteXml&)>;

// Parses one copy's bytes (up to the first zero byte) and, when it is usable, lets visit read the
// root object. Damaged copies are logged (what names the copy in the log); nothing is set aside here.
Status parse(const uint8_t* bytes, uint32_t length, const char* what, const ReadVisit& visit);

// The copies under name. There is no players-data copy (Absent) until the file manager and the
// players-data manager exist, nor while the local player is signed out.
Status readLocal(const char* name, const ReadVisit& visit);
Status readPlayersData(const char* name, const ReadVisit& visit);

// The record's stored bytes into text; false (logged) when they would not fit the buffer.
bool serialise(const char* name, const WriteVisit& visit, std::string& text);
// True when the copy was written. A store failure is logged and answered false; the players-data
// copy is skipped (false, nothing logged) while there is no players-data store (hasPlayersDataStore).
bool writeLocal(const char* name, const std::string& text);
bool writePlayersData(const char* name, const std::string& text);
// Whether there is a players-data store: the file manager and the players-data manager exist and
// the local player is not known to be signed out.
bool hasPlayersDataStore();

// Forgets the names whose writes were refused and the bytes set aside (a new run, or a test).
void clearRefusedNames();

// The record's root visit, as both copies hold it.
template <class Record>
ReadVisit rootReader(Record& record) {
    return [&record](Kesto::ReadXml& reader) {
        if (reader.beginObject(&record, &Record::classDesc(), nullptr, nullptr)) record.reflect(reader);
        reader.endObject(nullptr);
    };
}

template <class Record>
WriteVisit rootWriter(Record& record) {
    return [&record](Kesto::WriteXml& writer) {
        if (writer.beginObject(&record, &Record::classDesc(), kRootKey, nullptr)) record.reflect(writer);
        writer.endObject(kRootKey);
    };
}

// One record read from or written to one of its copies: true when it was read (the outcome goes to
// status when given) or written.
template <class Record>
bool readRecord(Record& record, const char* name, bool playersData, Status* status) {
    const Status result = playersData ? readPlayersData(name, rootReader(record)) : readLocal(name, rootReader(record));
    if (status) *status = result;
    return wasRead(result);
}

template <class Record>
bool writeRecord(Record& record, const char* name, bool playersData) {
    if (playersData && !hasPlayersDataStore()) return false;
    std::string text;
    if (!serialise(name, rootWriter(record), text)) return false;
    return playersData ? writePlayersData(name, text) : writeLocal(name, text);
}

// One document for both copies of a record: the cloud copy first (when there is a cloud store),
// then the local file. True when every copy there is a store for was written.
template <class Record>
bool writeBothCopies(Record& record, const char* name) {
    std::string text;
    if (!serialise(name, rootWriter(record), text)) return false;
    const bool cloud = !hasPlayersDataStore() || writePlayersData(name, text);
    const bool local = writeLocal(name, text);
    return cloud && local;
}

} // namespace SaveCopies
