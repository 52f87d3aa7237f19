#pragma once
// A popup of the learn mode with a title and a text key. Until its layout comes, it closes as
// soon as it starts.

#include "game/meta/MetaMenu.h"

#include <string>

class LearnPopupSession : public MetaMenu {
public:
    LearnPopupSession(const char* titleKey, const char* textKey);
    void start() override;
    bool isClosed() const { return m_closed; }
    const std::string& getTitleKey() const { return m_titleKey; }
    const std::string& getTextKey() const { return m_textKey; }

private:
    std::string m_titleKey;
    std::string m_textKey;
    bool m_closed = false;
};
