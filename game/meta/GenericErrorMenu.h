#pragma once
// The error screen: a title key and a text key. Until its page comes, it keeps the keys it was
// given and is done as soon as it starts.

#include "game/meta/MetaMenu.h"

#include <string>

class GenericErrorMenu : public MetaMenu {
public:
    GenericErrorMenu() : MetaMenu("GenericErrorMenu") {}
    void start() override;
    void setMessage(const char* titleKey, const char* textKey);
    const std::string& getTitleKey() const { return m_titleKey; }
    const std::string& getTextKey() const { return m_textKey; }

private:
    std::string m_titleKey;
    std::string m_textKey;
};
