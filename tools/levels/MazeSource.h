#pragma once
// A maze source: a readable text grid with a legend, turned into the cells of one level per
// player count (battle arenas) or one level (tutorial lessons).
//
// File form ('#' at the start of a header line is a comment; header keys end at "grid:"):
//
//   name: A                  level file base name
//   mode: battle | learn     battle arenas go to Battle_Royal/<n>p/, lessons to Learn/
//   size: <width> <height>   the full level size in cells
//   mirror: both | none      both: the grid is the top-left quarter, mirrored to the right and
//                            down (ceil(width / 2) columns by ceil(height / 2) rows)
//   players: 2 3 4           battle: the player counts to build for
//   grid:
//   <rows>
//
// Legend: '#' wall, '.' floor with a dot, '_' bare floor, 'X' outside the maze (nothing at all),
// 'F' fruit cell, 'W' wormhole (on the border; paired with the cell facing it across the maze),
// '1'-'4' title character of that player (battle: a spawn point; a mirrored quarter holds only '1'
// and its four images are numbered clockwise from the top left), 'G' the tutorial's ghost,
// 'C' the player's ghost of the come-back lesson, 'E' an Energizer pellet, 'P' a position to reach.
//
// The shipped mazes draw every wall at least two cells thick, the border included (every wall cell
// in some 2 x 2 block of walls): in play the walls are cubes standing on the vertices between four
// wall cells, and a wall one cell thick would get none. With an odd width or height the middle
// column or row is the mirror axis, so a wall across it is at least three cells thick there.

#include <cstdint>
#include <string>
#include <vector>

namespace Maze {

enum Direction : int32_t { kLeft = 0,
                           kRight = 1,
                           kUp = 2,
                           kDown = 3,
                           kNone = 4 };

struct Source {
    std::string name;
    std::string mode; // "battle" or "learn"
    int32_t width = 0;
    int32_t height = 0;
    bool mirror = false;
    std::vector<int32_t> players;
    // The full grid after mirroring, one string per row, width characters each.
    std::vector<std::string> rows;
};

// One cell of a built level: the layout name on the maze layer (empty: nothing) and whether the
// cell gets ground; a wormhole also names its destination and entry direction.
struct Cell {
    std::string layout;
    bool ground = false;
    bool wall = false;
    int32_t destinationX = -1;
    int32_t destinationY = -1;
    int32_t direction = kNone;
};

struct Built {
    std::string path; // level file below the resource root
    int32_t players = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Cell> cells; // row-major
};

// Parses a source text; false with the reason (prefixed with the file and line) on any fault.
bool parse(const std::string& fileName, const std::string& text, Source& out, std::string& error);
// The levels of a parsed source: one per player count for a battle arena, one for a lesson.
bool build(const Source& source, std::vector<Built>& out, std::string& error);

} // namespace Maze
