#pragma once
// A tile of a tileset: the tileset of its definition's "tilesetID" and the atlas state (the
// picture of its drawable, and its pool row) the tile choice gave it.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

struct Tileset;

class TilesetCpt : public Kesto::Component<TilesetCpt> {
public:
    TilesetCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<TilesetCpt>(entity, gd) {}
    static const char* GetName() { return "TilesetCpt"; }

    // The tileset looked up again in the loaded tilesets (none for an ID of 0 or one no tileset
    // has); atlas state 0.
    void reset() override;
    // "atlasState".
    void reflect(Kesto::JReflect& visitor) override;
    void copyFrom(const Kesto::ComponentBase& source) override;
    void applyFrom(const Kesto::ComponentBase& source) override { copyFrom(source); }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }

    // The definition's "atlasSize" (1 without a definition).
    int32_t getAtlasSize() const;
    // Looks the definition's tileset up in the loaded tilesets.
    void lookUpTileset();

    const Tileset* tileset = nullptr;
    int32_t atlasState = 0;
};

// "tilesetID" (kept as its hash; 0 when empty) and "atlasSize", the number of pictures (a size
// below 1 reads as 1, one above kMaxAtlasSize as kMaxAtlasSize, which the template's load reports).
class TilesetCptGD : public Kesto::ComponentGD<TilesetCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // A pooled drawable gets one row of views per picture, all made at level load.
    static constexpr int32_t kMaxAtlasSize = 64;

    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // Reports an "atlasSize" read above the cap, naming the template.
    void onLoaded(Kesto::Dependency* library, const uint32_t* gdHash) override;
    void initComponent(Kesto::ComponentBase* component) const override;
    void setTilesetID(const char* id);

    uint32_t tilesetID = 0;
    int32_t atlasSize = 1;

private:
    std::string m_tilesetName;
    // The "atlasSize" last read when it was above the cap (0 otherwise), until the load reports it.
    int32_t m_cappedAtlasSize = 0;
};
