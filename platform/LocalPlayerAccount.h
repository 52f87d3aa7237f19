#pragma once
// The local player account of this platform: one small text file in the documents folder, made on
// the first run with a new player id, then kept. Lines of "key=value": alias, playerId,
// authenticated, underage and restricted (the flags 0 or 1).

#include <cstddef>
#include <string>

namespace Kesto {

struct LocalPlayerAccount {
    static constexpr const char* kFileName = "PlayerAccount.txt";
    // Aliases travel in fixed-size connection records: at most this many bytes, whole characters.
    static constexpr size_t kMaxAliasBytes = 126;

    enum class LoadResult { Loaded,
                            Missing,
                            Corrupt };

    std::string alias;
    std::string playerId;
    bool authenticated = true;
    bool underage = false;
    bool restricted = false;

    // A new account: a random 32-digit hexadecimal id and an alias made from it.
    static LocalPlayerAccount makeNew();
    // The alias without control characters and cut to kMaxAliasBytes at a character boundary.
    static std::string cleanAlias(const std::string& alias);
    // An id is 1 to 64 letters, digits, '-' or '_' (it names the account's folders).
    static bool isValidPlayerId(const std::string& id);

    // Reads the text of an account file; false, with the reason, when it is not one.
    static bool parse(const std::string& text, LocalPlayerAccount& account, std::string* why = nullptr);
    std::string format() const;

    // Loads the file of a documents folder: Missing when there is none, Corrupt (with the
    // reason) when it cannot be read or parsed; the account is only changed when Loaded.
    static LoadResult load(const std::string& folder, LocalPlayerAccount& account, std::string* why = nullptr);
    // Writes the file through a temporary name and a rename; false when it could not be written.
    bool save(const std::string& folder) const;
};

} // namespace Kesto
