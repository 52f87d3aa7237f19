#pragma once
// One Lua 5.2 state in which a data file runs, with the engine's global functions, the include
// prelude, and the table navigation on which the Lua reflection reader is built.
//
// Data files are data: the state loads text chunks only and offers no process, file-writing,
// native-module or debug access; files are included from below the base directory only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Kesto {

class LuaScript {
public:
    LuaScript();
    virtual ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Opens a new state and loads text as the main chunk without running it (length 0: zero-terminated).
    bool loadBuffer(const char* text, size_t length, const char* chunkName = nullptr);
    // Reads path under directory (the resource root when null), which also becomes the base
    // directory of the includes, and loads it; the chunk is named after the path.
    bool loadFile(const char* path, const char* directory = nullptr);
    // Runs the loaded main chunk; a returned table becomes the start of the navigation.
    bool run();
    void close();

    const std::string& getErrorText() const { return m_errorText; }
    void getPath(std::string& out) const;
    const std::string& getBaseDirectory() const { return m_baseDirectory; }
    lua_State* getState() const { return m_state; }
    int32_t getDepth() const { return m_depth; }

    // Bounds for running untrusted text: instructions per run (0: none) and bytes of Lua memory (0: none).
    // The memory bound applies while the chunk runs.
    void setLimits(uint64_t maxInstructions, size_t maxBytes);

    // Navigation over the table on top of the stack.
    bool pushField(const char* key);
    bool pushIndex(int32_t index);
    void popTable();
    uint32_t tableLength();
    // Pushes the field key of the top table, or the element index when key is null (nil on errors).
    void pushValue(const char* key, int32_t index);
    bool getBool(bool& out);
    bool getString(std::string& out);
    // Numbers and numeric strings; the top is not popped.
    bool getNumber(double& out);
    void pop();

private:
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static int loadFileFunction(lua_State* L);
    bool loadText(const char* text, size_t length);
    bool pushTableValue(const char* key, int32_t index);
    void setError(const char* fallback);

    std::string m_baseDirectory;
    std::string m_chunkName;
    lua_State* m_state = nullptr;
    int32_t m_depth = 0;
    std::string m_errorText;
    std::vector<std::string> m_path;
    uint64_t m_maxInstructions = 0;
    size_t m_maxBytes = 0;
    size_t m_usedBytes = 0;
    bool m_memoryBounded = false;
};

} // namespace Kesto
