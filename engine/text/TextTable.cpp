/*
 * Turns the bytes of a JSON file into a lookup from text key to text. The table is emptied first,
 * so a parse failure or a root that is not an object leaves nothing from an earlier read. After
 * that each member is judged alone: a bad one adds a message and the rest still load.
 */
#include "engine/text/TextTable.h"

#include "engine/core/strings/TextHelpers.h"
#include "engine/reflection/JsonText.h"

#include <rapidjson/document.h>

#include <cstring>

namespace Kesto {

std::string printableText(const char* text, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < length && out.size() < 80; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            // The high four bits give the first digit and the low four the second: byte 0xC3 gives
            // 12 and 3, written as C3.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

bool isText(const rapidjson::Value& value) {
    const char* text = value.GetString();
    const size_t length = value.GetStringLength();
    // The search covers the stored length because a JSON string can hold a zero through an escape,
    // where a reader of the C string would stop.
    return std::memchr(text, 0, length) == nullptr && utf8IsValid(text, length);
}

} // namespace

bool readTextTable(const char* bytes, size_t size, const char* fileName, TextTable& table,
                   std::vector<std::string>& problems) {
    table.clear();
    const std::string file = fileName ? fileName : "(table)";
    rapidjson::Document document;
    JsonTextError error;
    if (!parseJsonText(document, bytes, bytes ? size : 0, &error)) {
        problems.push_back(file + ": not JSON (" + error.reason + " at byte " + std::to_string(error.offset) +
                           "); no text of it is used");
        return false;
    }
    if (!document.IsObject()) {
        problems.push_back(file + ": not a JSON object of text keys; no text of it is used");
        return false;
    }
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        const rapidjson::Value& key = member->name;
        const std::string shown = printableText(key.GetString(), key.GetStringLength());
        const char* problem = nullptr;
        if (!isText(key)) problem = "the key is not valid UTF-8 text";
        else if (!member->value.IsString()) problem = "the value is not a string";
        else if (!isText(member->value)) problem = "the value is not valid UTF-8 text";
        if (problem) {
            problems.push_back(file + ": key \"" + shown + "\": " + problem + "; the entry is skipped");
            continue;
        }
        // A later member with the same key replaces the earlier text, while a skipped one leaves
        // it in place.
        table[std::string(key.GetString(), key.GetStringLength())] =
            std::string(member->value.GetString(), member->value.GetStringLength());
    }
    return true;
}

} // namespace Kesto
