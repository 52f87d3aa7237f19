#pragma once
// A set of template hashes (the templates a level or a game mode needs) whose definitions' resources
// are loaded or unloaded together, optionally advancing the loading screen's progress counter in
// thousandths; or switched to another set by loading only what is new and unloading only what is
// no longer needed.

#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesto {

class EntityGD;
class World;

class EntityGDPreloader {
public:
    // The loading mode is copied; it is handed by address to every definition's resource calls.
    EntityGDPreloader(World* world, const int32_t* loadingMode);

    // Inserts the hash at its sorted place unless present.
    void add(uint32_t gdHash);
    void clear() { m_hashes.clear(); }

    // Loads the resources of every template of the set, in set order. With a counter, each
    // template adds weight × 1000 / count (truncated) and the counter ends exactly weight × 1000
    // above its start.
    void loadAll(std::atomic<uint32_t>* progress = nullptr, float weight = 1.0f);
    void unloadAll();
    // Unloads the templates only this set has, then loads those only the next set has; neither
    // set changes.
    void switchTo(const EntityGDPreloader& next);

    const std::vector<uint32_t>& getHashes() const { return m_hashes; }
    int32_t getLoadingMode() const { return m_loadingMode; }

private:
    // The loaded template of the hash, or null (reported: every hash of a set should name one).
    EntityGD* findGD(uint32_t gdHash) const;

    std::vector<uint32_t> m_hashes;
    int32_t m_loadingMode;
    World* m_world;
};

} // namespace Kesto
