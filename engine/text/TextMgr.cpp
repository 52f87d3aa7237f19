#include "engine/text/TextMgr.h"

#include "engine/core/strings/TextHelpers.h"

namespace Kesto {

TextMgr* TextMgr::s_singleton = nullptr;

TextMgr::TextMgr() { s_singleton = this; }

TextMgr::~TextMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

void TextMgr::setString(const char* key, const char* text) {
    if (!key) return;
    m_texts[key] = text ? text : "";
}

const char* TextMgr::findString(const char* key) const {
    if (!key) return nullptr;
    auto it = m_texts.find(key);
    return it == m_texts.end() ? nullptr : it->second.c_str();
}

void TextMgr::getString(const char* key, char* buffer, uint32_t capacity) const {
    if (!buffer || capacity == 0) return;
    const char* text = findString(key);
    safeStrncpy(buffer, text ? text : (key ? key : ""), capacity);
}

} // namespace Kesto
