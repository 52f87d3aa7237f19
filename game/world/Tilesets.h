#pragma once
// Tilesets: the rules that choose a tiled piece's picture, turn and mirror from which of its
// eight neighbours hold the same kind of piece, read once from "GD/Tilesets/Tilesets_GD.lua";
// and the tile affinities: which other templates count as the same kind for a template.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Tileset : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    struct Rule : Kesto::Reflective {
        KESTO_REFLECTIVE_CLASS();

        struct Variation : Kesto::Reflective {
            KESTO_REFLECTIVE_CLASS();
            void reflect(Kesto::ReflectiveFunctor& f);
            // Whether the angle is 0, 90, 180 or 270 degrees.
            bool isQuarterTurn() const;

            int32_t rotationAngle = 0;
            bool horizontalFlip = false;
        };

        void reflect(Kesto::ReflectiveFunctor& f);
        // The character at column 0 to 2 of row 0 (top), 1 (middle) or 2 (bottom); 0 elsewhere.
        char getPatternChar(int32_t column, int32_t row) const;
        // Whether each row holds the three characters a pattern needs.
        bool hasFullRows() const;
        // Why the rule cannot be used (a short row, a picture count below 1, an angle that is no
        // quarter turn), or null for a usable rule.
        const char* findFault() const;

        std::string top;
        std::string middle;
        std::string bottom;
        int32_t nbDrawableVariations = 1;
        int32_t firstDrawableState = 0;
        std::vector<Variation> variations;
    };

    void reflect(Kesto::ReflectiveFunctor& f);

    // djb2 hash of the "ID" text; 0 when the text is empty.
    uint32_t ID = 0;
    std::vector<Rule> rules;
};

// The tileset table, sorted by ID.
class Tilesets_GD : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr const char* kPath = "GD/Tilesets/Tilesets_GD.lua";

    void reflect(Kesto::ReflectiveFunctor& f);
    // Reads the file and merges its tilesets by ID (a later one replaces an earlier one's rules);
    // 0 (with a warning) when the file cannot be loaded or defines no tileset.
    int32_t load(const char* path = kPath);
    // The number of tilesets the last successful load read.
    size_t getLoadedCount() const { return m_loadedCount; }
    // The tileset of the ID, inserted empty at its sorted place when absent.
    Tileset& getTileset(uint32_t id);
    const std::vector<std::pair<uint32_t, Tileset>>& getEntries() const { return m_entries; }

private:
    std::vector<std::pair<uint32_t, Tileset>> m_entries;
    // The list the file is read into before the merge.
    std::vector<Tileset> m_readList;
    size_t m_loadedCount = 0;
};

// The level game data: the tilesets and the tile affinities.
class Global_GD : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // The running game's (a record of its services; the application's outside any running game).
    static Global_GD& get();

    // Loads the tilesets; 1 whatever the load gave.
    int32_t load();
    // The sorted affinity list of the template, inserted empty when absent.
    std::vector<uint32_t>& getAffinities(uint32_t templateHash);

    Tilesets_GD& getTilesets() { return m_tilesets; }
    const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& getAffinityTable() const { return m_affinities; }

private:
    Tilesets_GD m_tilesets;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> m_affinities;
};
