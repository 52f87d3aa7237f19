/*
 * Reads a maze text into a Source and turns it into the cells of finished levels. parse must run
 * first: it checks the header, the legend and the grid size and unfolds a mirrored quarter into
 * full rows, and build relies on that when it indexes the rows without further tests. build first
 * collects the spawn points, then walks the rows once per player count, so the levels of one arena
 * differ in their spawn cells, player count and path. Both return false with a reason, and what
 * they have already put into their output stays there.
 */
#include "tools/levels/MazeSource.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Maze {

namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The name becomes part of the level path in build, so dots, slashes and spaces are refused, as
// are names over 64 characters.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// Each character accepted here needs a case in build, except '_' and 'X', which place nothing and
// differ only in having ground or not.
constexpr const char* kLegend = "#._XFW1234GCEP";

} // namespace

bool parse(const std::string& fileName, const std::string& text, Source& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int32_t lineNumber = 0;
    bool inGrid = false;
    std::vector<std::string> grid;
    // Returns false so a caller can report and leave in one statement. The checks after the loop
    // do not use it, because they concern the whole file rather than the last line read.
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // From here on '#' is a wall and no longer a comment. Rows are taken untrimmed, so a
        // trailing space is an unknown character; only blank lines are skipped.
        if (inGrid) {
            if (trim(line).empty()) continue;
            for (char c : line) {
                if (!std::strchr(kLegend, c)) return fail(std::string("unknown cell character '") + c + "'");
            }
            grid.push_back(line);
            continue;
        }
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t colon = content.find(':');
        if (colon == std::string::npos) return fail("expected \"key: value\"");
        const std::string key = trim(content.substr(0, colon));
        const std::string value = trim(content.substr(colon + 1));
        std::istringstream words(value);
        if (key == "name") {
            if (!isSafeName(value)) return fail("a name is letters, digits and '_'");
            out.name = value;
        } else if (key == "mode") {
            if (value != "battle" && value != "learn") return fail("mode is battle or learn");
            out.mode = value;
        } else if (key == "size") {
            if (!(words >> out.width >> out.height) || out.width < 3 || out.height < 3 || out.width > 64 ||
                out.height > 64)
                return fail("size is two numbers from 3 to 64");
        } else if (key == "mirror") {
            if (value != "both" && value != "none") return fail("mirror is both or none");
            out.mirror = value == "both";
        } else if (key == "players") {
            int32_t n = 0;
            while (words >> n) {
                if (n < 2 || n > 4) return fail("player counts are 2, 3 or 4");
                out.players.push_back(n);
            }
            if (out.players.empty()) return fail("players lists the player counts");
        } else if (key == "grid") {
            inGrid = true;
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    // A width of 0 stands for a missing size line, as an accepted size is at least 3.
    if (out.name.empty() || out.mode.empty() || out.width == 0) {
        error = fileName + ": name, mode and size are required";
        return false;
    }
    if (out.mode == "battle" && out.players.empty()) {
        error = fileName + ": a battle arena lists its player counts";
        return false;
    }
    // Rounding up keeps the centre line in the quarter: a width of 15 needs 8 columns, a width of
    // 14 needs 7.
    const int32_t gridWidth = out.mirror ? (out.width + 1) / 2 : out.width;
    const int32_t gridHeight = out.mirror ? (out.height + 1) / 2 : out.height;
    if (static_cast<int32_t>(grid.size()) != gridHeight) {
        error = fileName + ": the grid has " + std::to_string(grid.size()) + " rows, " + std::to_string(gridHeight) +
                " expected";
        return false;
    }
    for (size_t r = 0; r < grid.size(); ++r) {
        if (static_cast<int32_t>(grid[r].size()) != gridWidth) {
            error = fileName + ": grid row " + std::to_string(r) + " has " + std::to_string(grid[r].size()) +
                    " cells, " + std::to_string(gridWidth) + " expected";
            return false;
        }
    }
    out.rows.assign(static_cast<size_t>(out.height), std::string(static_cast<size_t>(out.width), 'X'));
    for (int32_t r = 0; r < out.height; ++r) {
        for (int32_t c = 0; c < out.width; ++c) {
            // Folds the far half back onto the quarter. With a width of 15, column 14 reads column
            // 0 and the centre column 7 reads itself; with 14, columns 6 and 7 both read column 6.
            const int32_t gc = out.mirror ? std::min(c, out.width - 1 - c) : c;
            const int32_t gr = out.mirror ? std::min(r, out.height - 1 - r) : r;
            out.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = grid[static_cast<size_t>(gr)][static_cast<size_t>(gc)];
        }
    }
    return true;
}

namespace {

struct Spawn {
    int32_t x, y;
    int32_t player; // 1-4
};

// The clockwise number of a mirrored spawn: top left 1, top right 2, bottom right 3, bottom left 4.
int32_t quadrantNumber(const Source& s, int32_t x, int32_t y) {
    // A cell is right of the centre when its column is larger than that of its mirror image. In a
    // 15 by 15 maze a '1' at (2, 3) has images at (12, 3), (12, 11) and (2, 11), which get 2, 3
    // and 4.
    const bool right = x >= s.width - 1 - x && x != s.width - 1 - x;
    const bool bottom = y >= s.height - 1 - y && y != s.height - 1 - y;
    if (!right && !bottom) return 1;
    if (right && !bottom) return 2;
    if (right && bottom) return 3;
    return 4;
}

// The spawns kept for n players: two face each other across the centre, three leave one corner.
bool keepsSpawn(int32_t players, int32_t number) {
    if (players == 2) return number == 1 || number == 3;
    if (players == 3) return number != 4;
    return true;
}

} // namespace

bool build(const Source& s, std::vector<Built>& out, std::string& error) {
    const bool battle = s.mode == "battle";
    std::vector<Spawn> spawns;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const char c = s.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c < '1' || c > '4') continue;
            int32_t player = c - '0';
            if (s.mirror) {
                // On a centre line a spawn would be its own mirror image, and the quarter would
                // give fewer than four spawns.
                if (c != '1' || x == s.width - 1 - x || y == s.height - 1 - y) {
                    error = s.name + ": a mirrored quarter holds one '1' off the centre lines";
                    return false;
                }
                player = quadrantNumber(s, x, y);
            }
            spawns.push_back({x, y, player});
        }
    }
    // One '1' gives four spawns, so more than four means that the quarter holds several. None at
    // all passes here and is caught by the count below for an arena.
    if (s.mirror && spawns.size() > 4) {
        error = s.name + ": a mirrored quarter holds one '1' off the centre lines";
        return false;
    }
    // A lesson goes through the loop once; the 1 only serves that purpose, and level.players stays
    // 0.
    std::vector<int32_t> counts = battle ? s.players : std::vector<int32_t>{1};
    for (int32_t players : counts) {
        Built level;
        level.players = battle ? players : 0;
        level.width = s.width;
        level.height = s.height;
        level.path = battle ? "Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/" + s.name + ".lvl"
                            : "Levels/GameModes/Learn/" + s.name + ".lvl";
        level.cells.resize(static_cast<size_t>(s.width * s.height));
        // Slots are given in reading order, not by corner number. With four mirrored spawns the
        // bottom left (number 4) gets slot 3 and the bottom right (number 3) slot 4; with three
        // players the bottom left is left out and the bottom right gets slot 3.
        int32_t nextSlot = 1;
        for (int32_t y = 0; y < s.height; ++y) {
            for (int32_t x = 0; x < s.width; ++x) {
                const char c = s.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                Cell& cell = level.cells[static_cast<size_t>(y * s.width + x)];
                cell.ground = c != '#' && c != 'X';
                switch (c) {
                case '#':
                    cell.layout = "Wall";
                    cell.wall = true;
                    break;
                case '.': cell.layout = "GulpDot"; break;
                case 'F': cell.layout = "cherry"; break;
                case 'G': cell.layout = "learnreddo"; break;
                case 'C': cell.layout = "learnplayercomeback1ghost"; break;
                case 'E': cell.layout = "battle_powerup_energizer"; break;
                case 'P': cell.layout = "pos_to_reach"; break;
                case 'W': {
                    const bool onLeft = x == 0, onRight = x == s.width - 1, onTop = y == 0, onBottom = y == s.height - 1;
                    // Equal sides mean either an inner cell, on no border, or a corner, on two;
                    // neither has one clear way out.
                    if ((onLeft || onRight) == (onTop || onBottom)) {
                        error = s.name + ": wormhole at (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is not on one border";
                        return false;
                    }
                    // Row 0 lies below row 1: leaving row 0 goes down, leaving the last row goes up.
                    cell.direction = onLeft ? kLeft : onRight ? kRight
                                                  : onTop     ? kDown
                                                              : kUp;
                    // Only the coordinate across the maze is mirrored: with a width of 15, a
                    // wormhole at (0, 5) leads to (14, 5), whose own pass leads back.
                    cell.destinationX = onLeft || onRight ? s.width - 1 - x : x;
                    cell.destinationY = onTop || onBottom ? s.height - 1 - y : y;
                    if (s.rows[static_cast<size_t>(cell.destinationY)][static_cast<size_t>(cell.destinationX)] != 'W') {
                        error = s.name + ": wormhole at (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") has no wormhole facing it";
                        return false;
                    }
                    cell.layout = cell.direction == kDown ? "battle_wormhole_s" : "battle_wormhole_nwe";
                    break;
                }
                case '1':
                case '2':
                case '3':
                case '4': {
                    // Always found: the first pass stored each digit cell of the same rows.
                    const auto it = std::find_if(spawns.begin(), spawns.end(),
                                                 [&](const Spawn& p) { return p.x == x && p.y == y; });
                    if (battle) {
                        // A spawn point left out for this player count holds a dot instead.
                        cell.layout = keepsSpawn(players, it->player) ? "battlegulper" + std::to_string(nextSlot++)
                                                                      : std::string("GulpDot");
                    } else {
                        cell.layout = it->player == 1 ? "learngulper1" : "learngulpbot" + std::to_string(it->player);
                    }
                    break;
                }
                default: break;
                }
            }
        }
        // keepsSpawn goes by number, not by how many spawns exist. An unmirrored arena for two
        // with digits 1 and 2 keeps only the first and fails here; it needs 1 and 3.
        if (battle && nextSlot - 1 != players) {
            error = s.name + ": " + std::to_string(nextSlot - 1) + " spawn points for " + std::to_string(players) +
                    " players";
            return false;
        }
        out.push_back(std::move(level));
    }
    return true;
}

} // namespace Maze
