#pragma once
// The texts of a generated level for the level benches: by default 100 x 100 cells on 3 layers with
// 200 palette entries.

#include "game/level/CellCode.h"

#include <cstdint>
#include <string>

namespace GeneratedLevel {

constexpr int kSide = 100;
constexpr int kPalette = 200;

// The shape of a generated level: its side, palette elements, entity-table entries and layers, and
// which cells of which layer are placed.
struct Shape {
    int side = kSide;
    int palette = kPalette;
    int entities = kPalette * 3;
    int layers = 3;
    bool (*placed)(int layer, int cell) = [](int layer, int cell) {
        return layer == 1 || (layer == 0 && cell % 3 == 0) || (layer == 2 && cell % 7 == 0);
    };
};

// The palette's entity elements differ by name and by one tag; the level places distinct entities
// (three per element, with and without extra tags). By default: the layout layer full, the front
// layer on every third cell and the back layer on every seventh.
inline void makeTexts(std::string& pal, std::string& lvl, const Shape& shape = Shape()) {
    pal = "{\"contents\": [{\"type\": 0, \"ldName\": \"\"}";
    for (int i = 0; i < shape.palette; ++i) {
        pal += ", {\"type\": 1, \"ldName\": \"palette.K" + std::to_string(i) + "\", \"Tags\": [" +
               std::to_string(2 + i % 60) + "], \"Components\": {\"TransformCpt\": {}, \"CollisionCpt\": {}}}";
    }
    pal += "]}";
    const int entities = shape.entities;
    const std::string side = std::to_string(shape.side);
    lvl = "{\"level\": {\"levelVersion\": 1, \"cellCountX\": " + side + ", \"cellCountY\": " + side + ", \"entities\": [";
    for (int i = 0; i < entities; ++i) {
        lvl += std::string(i ? ", " : "") + "{\"LDs\": [\"palette.K" + std::to_string((i / 3) % shape.palette) + "\"]";
        if (i % 3) lvl += ", \"Tags\": [" + std::to_string(10 + i % 3) + "]";
        lvl += "}";
    }
    lvl += "], \"grids\": [";
    const uint32_t width = CellCode::width(static_cast<uint32_t>(entities));
    for (int layer = 0; layer < shape.layers; ++layer) {
        lvl += std::string(layer ? ", " : "") + "{\"layerType\": " + std::to_string(layer % 3);
        for (int row = 0; row < shape.side; ++row) {
            std::string codes;
            for (int col = 0; col < shape.side; ++col) {
                const int cell = row * shape.side + col;
                CellCode::append(codes, shape.placed(layer, cell) ? static_cast<uint64_t>((cell * 7 + layer) % entities + 1) : 0, width);
            }
            std::string escaped;
            for (char c : codes) {
                if (c == '"' || c == '\\') escaped += '\\';
                escaped += c;
            }
            lvl += ", \"" + CellCode::rowKey(row) + "\": \"" + escaped + "\"";
        }
        lvl += "}";
    }
    lvl += "]}}";
}

} // namespace GeneratedLevel
