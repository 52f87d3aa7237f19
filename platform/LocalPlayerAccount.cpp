/*
 * Creates, reads and writes the account file. load reads the text and hands it to parse, which
 * builds a complete account or gives a reason for refusing; save writes what format produces.
 * cleanAlias is applied in both directions, so the alias stays on a single line within its byte
 * limit. The caller tells a missing file from a corrupt one by the LoadResult, and can answer the
 * first with makeNew.
 */
#include "platform/LocalPlayerAccount.h"

#include "engine/core/strings/TextHelpers.h"
#include "engine/reflection/ReflectionFiles.h"
#include "platform/ContentFiles.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <set>

namespace Kesto {

namespace {

// Accepts exactly "0" or "1"; other text, such as "true" or an empty value, fails and leaves the
// flag as it was.
bool parseFlag(const std::string& value, bool& flag) {
    if (value == "0") flag = false;
    else if (value == "1") flag = true;
    else return false;
    return true;
}

} // namespace

LocalPlayerAccount LocalPlayerAccount::makeNew() {
    std::random_device entropy;
    LocalPlayerAccount account;
    char digits[33];
    // Each draw gives eight digits and a terminator, which the next draw overwrites. The last
    // starts at offset 24 and puts its terminator at index 32, just filling the 33 bytes.
    for (int i = 0; i < 4; ++i) std::snprintf(digits + i * 8, 9, "%08x", static_cast<unsigned>(entropy()));
    account.playerId = digits;
    account.alias = "Player-" + account.playerId.substr(0, 6);
    return account;
}

std::string LocalPlayerAccount::cleanAlias(const std::string& alias) {
    std::string clean;
    clean.reserve(alias.size());
    // The unsigned type keeps UTF-8 bytes from 0x80 up above the control range; as negative chars
    // they would be dropped.
    for (unsigned char c : alias)
        if (c >= 0x20 && c != 0x7f) clean.push_back(static_cast<char>(c));
    clean.resize(utf8CutLength(clean.data(), clean.size(), kMaxAliasBytes));
    return clean;
}

// The character class is tested on unsigned char because std::isalnum is undefined for negative
// values.
bool LocalPlayerAccount::isValidPlayerId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
    return true;
}

bool LocalPlayerAccount::parse(const std::string& text, LocalPlayerAccount& account, std::string* why) {
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!utf8IsValid(text.data(), text.size())) return refuse("the file is not UTF-8 text");
    LocalPlayerAccount read;
    std::set<std::string> seen;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // On a last line without a newline this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Only the first '=' separates, so "alias=a=b" gives the alias "a=b".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return refuse("line " + std::to_string(lineNumber) + " has no '='");
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // insert reports false for a key already seen, so a repeated key is refused instead of the
        // later value winning.
        if (!seen.insert(key).second) return refuse("\"" + key + "\" is given twice");
        bool ok = true;
        if (key == "alias") read.alias = value;
        else if (key == "playerId") ok = isValidPlayerId(read.playerId = value);
        else if (key == "authenticated") ok = parseFlag(value, read.authenticated);
        else if (key == "underage") ok = parseFlag(value, read.underage);
        else if (key == "restricted") ok = parseFlag(value, read.restricted);
        else return refuse("unknown key \"" + key + "\" on line " + std::to_string(lineNumber));
        if (!ok) return refuse("bad value for \"" + key + "\" on line " + std::to_string(lineNumber));
    }
    // The id is the one required key; an absent flag keeps the default of the struct.
    if (read.playerId.empty()) return refuse("the player id is missing");
    // Cleaning can leave nothing, for example when the alias held only control characters, so the
    // fallback name is chosen afterwards.
    read.alias = cleanAlias(read.alias);
    if (read.alias.empty()) read.alias = "Player-" + read.playerId.substr(0, 6);
    // Copied only after every check has passed, so a refused text leaves the caller's account
    // unchanged.
    account = read;
    return true;
}

// Cleaning the alias removes line breaks, which would otherwise start a new line that parse reads
// as another key.
std::string LocalPlayerAccount::format() const {
    return "alias=" + cleanAlias(alias) + "\nplayerId=" + playerId + "\nauthenticated=" + (authenticated ? "1" : "0") +
           "\nunderage=" + (underage ? "1" : "0") + "\nrestricted=" + (restricted ? "1" : "0") + "\n";
}

LocalPlayerAccount::LoadResult LocalPlayerAccount::load(const std::string& folder, LocalPlayerAccount& account,
                                                        std::string* why) {
    const std::string path = folder + "/" + kFileName;
    std::string text;
    std::string cause;
    if (!ReflectionFiles::readWhole(path, text, &cause)) {
        // A failed read without a cause is taken as no file; with a cause, the file is there but
        // unreadable.
        if (cause.empty()) return LoadResult::Missing;
        if (why) *why = cause;
        return LoadResult::Corrupt;
    }
    return parse(text, account, why) ? LoadResult::Loaded : LoadResult::Corrupt;
}

bool LocalPlayerAccount::save(const std::string& folder) const {
    if (!ContentFiles::makeDirectories(folder)) return false;
    const std::string text = format();
    return ContentFiles::writeAtomically(folder + "/" + kFileName, text.data(), text.size());
}

} // namespace Kesto
