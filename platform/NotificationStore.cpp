/*
 * Turns the notification store into JSON text and back, and moves that text to and from disk. load
 * hands the file's text to fromText, which fills pending, delivered and status; save writes what
 * toText makes of the same three fields. One bad list or status refuses the whole store, while a
 * single incomplete entry is merely dropped. A store without a path lives in memory, and load and
 * save then report success.
 */
#include "platform/NotificationStore.h"

#include "engine/core/log/Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Kesto {

namespace {

// These names are what the file holds, read and written through the same table. Renaming one makes
// files that carry the old name fail in statusFromName, and load then discards their lists too.
struct StatusName {
    NotificationStore::Status status;
    const char* name;
};
constexpr StatusName kStatusNames[] = {
    {NotificationStore::Status::NotDetermined, "notDetermined"},
    {NotificationStore::Status::Denied, "denied"},
    {NotificationStore::Status::Authorized, "authorized"},
    {NotificationStore::Status::Provisional, "provisional"},
    {NotificationStore::Status::Ephemeral, "ephemeral"},
};

// One list of entries; false (with the reason) when it is no array or too long. Entries that are no
// object or lack one of their fields are skipped.
bool readEntries(const rapidjson::Value& root, const char* name, std::vector<NotificationStore::Entry>& into, std::string& why) {
    into.clear();
    const auto member = root.FindMember(name);
    // A list the file does not mention is valid and stays empty, so {} reads as a store with no
    // entries and an undetermined status.
    if (member == root.MemberEnd()) return true;
    if (!member->value.IsArray()) {
        why = std::string("\"") + name + "\" is not a list";
        return false;
    }
    // The limit itself is allowed: 4096 entries pass, 4097 refuse the list and with it the store.
    // Entries that would be skipped below count too.
    if (member->value.Size() > NotificationStore::kMaxEntries) {
        why = std::string("\"") + name + "\" holds too many entries";
        return false;
    }
    for (const rapidjson::Value& e : member->value.GetArray()) {
        if (!e.IsObject()) continue;
        const auto id = e.FindMember("id");
        const auto title = e.FindMember("title");
        const auto body = e.FindMember("body");
        const auto time = e.FindMember("time");
        if (id == e.MemberEnd() || title == e.MemberEnd() || body == e.MemberEnd() || time == e.MemberEnd()) continue;
        // Types are checked before the getters below, because RapidJSON asserts on a getter of the
        // wrong type. A time of 1.5 or "12" drops the entry; 12 keeps it.
        if (!id->value.IsString() || !title->value.IsString() || !body->value.IsString() || !time->value.IsInt64()) continue;
        NotificationStore::Entry entry;
        entry.identifier.assign(id->value.GetString(), id->value.GetStringLength());
        entry.title.assign(title->value.GetString(), title->value.GetStringLength());
        entry.body.assign(body->value.GetString(), body->value.GetStringLength());
        entry.time = time->value.GetInt64();
        into.push_back(std::move(entry));
    }
    return true;
}

void writeEntries(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* name, const std::vector<NotificationStore::Entry>& entries) {
    w.Key(name);
    w.StartArray();
    for (const NotificationStore::Entry& e : entries) {
        w.StartObject();
        w.Key("id");
        w.String(e.identifier.c_str(), static_cast<rapidjson::SizeType>(e.identifier.size()));
        w.Key("title");
        w.String(e.title.c_str(), static_cast<rapidjson::SizeType>(e.title.size()));
        w.Key("body");
        w.String(e.body.c_str(), static_cast<rapidjson::SizeType>(e.body.size()));
        w.Key("time");
        w.Int64(e.time);
        w.EndObject();
    }
    w.EndArray();
}

} // namespace

const char* NotificationStore::statusName(Status status) {
    for (const StatusName& s : kStatusNames)
        if (s.status == status) return s.name;
    return "notDetermined";
}

bool NotificationStore::statusFromName(const std::string& name, Status& status) {
    for (const StatusName& s : kStatusNames)
        if (name == s.name) {
            status = s.status;
            return true;
        }
    return false;
}

std::string NotificationStore::toText() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("authorization");
    w.String(statusName(status));
    writeEntries(w, "pending", pending);
    writeEntries(w, "delivered", delivered);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool NotificationStore::fromText(const std::string& text, std::string& why) {
    pending.clear();
    delivered.clear();
    status = Status::NotDetermined;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        why = std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
              std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        why = "not a JSON object";
        return false;
    }
    const auto authorization = doc.FindMember("authorization");
    if (authorization != doc.MemberEnd()) {
        if (!authorization->value.IsString() || !statusFromName(authorization->value.GetString(), status)) {
            why = "an unknown authorization status";
            status = Status::NotDetermined;
            return false;
        }
    }
    // The lists are read in order, so pending may already be filled when delivered turns out bad.
    // Both are then emptied: valid pending entries next to "delivered": 5 are lost.
    if (!readEntries(doc, "pending", pending, why) || !readEntries(doc, "delivered", delivered, why)) {
        pending.clear();
        delivered.clear();
        status = Status::NotDetermined;
        return false;
    }
    return true;
}

bool NotificationStore::load() {
    pending.clear();
    delivered.clear();
    status = Status::NotDetermined;
    if (m_path.empty()) return true;
    std::error_code error;
    // A missing file is no damage, but a file of zero bytes is: it goes on to fromText and fails
    // there as not JSON.
    if (!std::filesystem::exists(m_path, error)) return true;
    std::string why;
    // The size is checked before reading, so an oversized file is not pulled into memory; exactly
    // 4194304 bytes still pass.
    const uintmax_t size = std::filesystem::file_size(m_path, error);
    std::string text;
    if (error) {
        why = "its size is unknown: " + error.message();
    } else if (size > kMaxFileBytes) {
        why = "it is too large";
    } else {
        std::ifstream in(m_path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (!in.good() && !in.eof()) why = "it cannot be opened";
    }
    if (why.empty() && fromText(text, why)) return true;
    printText("Notification store %s is damaged (%s): it starts again empty\n", m_path.c_str(), why.c_str());
    pending.clear();
    delivered.clear();
    status = Status::NotDetermined;
    // Replaces the damaged file, so the next load finds a readable store and does not report it
    // again. The result is false whether or not this write succeeds.
    save();
    return false;
}

bool NotificationStore::save() const {
    if (m_path.empty()) return true;
    // The temporary file sits beside the store, so the rename stays within one folder; until then
    // the previous store is untouched.
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string text = toText();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Buffered bytes may be written only at the close, so the stream is checked after it; an
        // earlier check could miss a full disk.
        out.close();
        if (!out) {
            printText("Notification store %s: the temporary file cannot be written\n", m_path.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, m_path, error);
    if (error) {
        printText("Notification store %s: cannot replace it (%s)\n", m_path.c_str(), error.message().c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Kesto
