/*
 * Connects a tile to its loaded tileset and bounds the number of pictures it may use. On reading,
 * the definition hashes the tileset name, and lookUpTileset later resolves that hash to a pointer,
 * from initComponent and again from reset. The pointer leads into the loaded tilesets' own
 * entries, so it is good only while those entries stay in place, and a lookup made before the
 * tilesets are loaded finds none.
 */
#include "game/presentation/TilesetCpt.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/JReflect.h"
#include "game/world/Tilesets.h"

#include <algorithm>

using namespace Kesto;

namespace {

// The loaded tileset of the ID, or none (an ID of 0 or one no loaded tileset has).
const Tileset* findLoadedTileset(uint32_t id) {
    if (id == 0) return nullptr;
    const auto& entries = Global_GD::get().getTilesets().getEntries();
    // The entries must be sorted by ascending ID. With IDs 3 and 8, a search for 5 stops at 8, and
    // the equality test below turns that into none.
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const std::pair<uint32_t, Tileset>& entry, uint32_t k) { return entry.first < k; });
    return it == entries.end() || it->first != id ? nullptr : &it->second;
}

} // namespace

void TilesetCpt::reset() {
    lookUpTileset();
    atlasState = 0;
}

void TilesetCpt::lookUpTileset() {
    const auto* gd = static_cast<const TilesetCptGD*>(getGD());
    tileset = gd ? findLoadedTileset(gd->tilesetID) : nullptr;
}

void TilesetCpt::reflect(JReflect& visitor) { visitor.reflect(&atlasState, "atlasState"); }

void TilesetCpt::copyFrom(const ComponentBase& source) {
    const auto& from = static_cast<const TilesetCpt&>(source);
    // The copy shares the source's tileset pointer and makes no new lookup.
    tileset = from.tileset;
    atlasState = from.atlasState;
}

int32_t TilesetCpt::getAtlasSize() const {
    const auto* gd = static_cast<const TilesetCptGD*>(getGD());
    return gd ? gd->atlasSize : 1;
}

void TilesetCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, m_tilesetName, "tilesetID");
    reflectField(functor, atlasSize, "atlasSize");
    if (functor.isReading()) {
        setTilesetID(m_tilesetName.c_str());
        // Must come before the clamp, which loses the value read: 100 is kept here for the report
        // while atlasSize becomes 64; 0 becomes 1 with nothing to report.
        m_cappedAtlasSize = atlasSize > kMaxAtlasSize ? atlasSize : 0;
        atlasSize = std::clamp(atlasSize, 1, kMaxAtlasSize);
    }
}

void TilesetCptGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    (void)library;
    if (m_cappedAtlasSize == 0) return;
    printText("[game] template \"%s\": \"atlasSize\" %d is above %d; %d pictures are used\n",
              gdHash ? lookupHashedName(*gdHash) : "?", m_cappedAtlasSize, kMaxAtlasSize, kMaxAtlasSize);
    // Cleared so that another call without a new read does not repeat the message.
    m_cappedAtlasSize = 0;
}

void TilesetCptGD::setTilesetID(const char* id) {
    m_tilesetName = id ? id : "";
    tilesetID = m_tilesetName.empty() ? 0 : HashedName(m_tilesetName.c_str()).value;
}

void TilesetCptGD::initComponent(ComponentBase* component) const { static_cast<TilesetCpt*>(component)->lookUpTileset(); }
