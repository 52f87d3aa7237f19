#pragma once
// The player's saved state.

class SaveGame {
public:
    static SaveGame& get(); // process-wide by nature: the one save of the device's player
    // Saves the progression, the settings, the leagues and the skins.
    void saveAll(bool stamp);
    int getSaveCount() const { return m_saves; }

private:
    int m_saves = 0;
};
