#pragma once
// The rows of the help slideshows' member table: each help screen's layouts, texts, sizes and
// margins (see GhostsHelpMenu.h).

#include <cstdint>

// One help screen's row of the member table.
struct HelpSlideshowMember {
    enum Kind : int32_t { kGhosts,
                          kPowerUps,
                          kLeague,
                          kWeeklyGift };

    Kind kind;
    const char* menuName;
    const char* layout;
    const char* titleKey;
    bool hasNext;
    const char* cardLayout;
    int32_t firstPageIndex;
    // Bundle element names, page index = position.
    const char* const* cardNames;
    int32_t cardCount;
    // Card texts by page index; null: none (the league help's titles are empty).
    const char* const* titles;
    const char* const* descriptions;
    int32_t textCount;
    int32_t titleSize;
    int32_t descriptionSize;
    float marginLeft;
    float marginRight;
    float firstCardShift;

    // The title size of the card of that page (the power-ups' pages 1 and 3 are smaller).
    int32_t titleSizeOf(int32_t pageIndex) const;
    // The page index of a bundle element's name hash, -1 for none of the member's names.
    int32_t pageOfName(uint32_t nameHash) const;

    static const HelpSlideshowMember& get(Kind kind);
};
