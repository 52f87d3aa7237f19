#pragma once
// Small helpers the menus share: the web pages the options and information menus open, the
// resource-relative form of a stored level path, the name hashes of the menu material variant and
// of the options menu's check-box images, and the pointer the meta state hands on when the menus'
// texts must be refreshed.

#include "engine/core/hash/HashedName.h"

#include <cstdint>
#include <string>

namespace MenuUtils {

// djb2 hashes of "Menu" (the material variant of 3D objects shown in menus), "Option_OFF" and
// "Option_ON"; registerNames enters them with their texts into the hashed-name database.
inline constexpr uint32_t kMenuHash = Kesto::djb2Hash("Menu");
inline constexpr uint32_t kOptionOffHash = Kesto::djb2Hash("Option_OFF");
inline constexpr uint32_t kOptionOnHash = Kesto::djb2Hash("Option_ON");
void registerNames();

// The web pages come from the game's configuration ("TermsLink", "PrivacyLink", "SupportLink",
// "SupportLinkAsia"). Only an https address is handed out: another one is refused with a message
// and, like an unset one, gives "".
const char* getTermsLink();
const char* getPrivacyLink();
// The second support page when the text manager's first language is Traditional Chinese, Korean
// or Japanese, else the first.
const char* getSupportLink();
// Hands the link to the browser; no browser, a refused address or a viewer that does not start is
// logged and changes nothing (the caller does not check).
void openWebLink(const char* link);
// "<the key's localized text> : <link>", the line a screen shows where a link cannot be opened.
std::string getLinkLine(const char* key, const char* link);
// True for "https://" followed by a host and no blank or control character.
bool isSecureLink(const std::string& address);

// The part of path after its first folder named exactly "res" and the separator that follows:
// "levels/res/a.lvl" gives "a.lvl", and a path ending in that folder gives "". A path shorter than
// three characters or without such a folder comes back unchanged ("/x/resources/a.lvl" too).
std::string getPathAfterResFolder(const char* path);

} // namespace MenuUtils

// The application's refresher of language-dependent menu texts (null until set).
void setMenuTextRefresher(void* refresher);
void* getMenuTextRefresher();
