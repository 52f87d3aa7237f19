#pragma once
// One Lua 5.2 state in which a data file runs, with the engine's global functions, the include
// prelude, and the table navigation on which the Lua reflection reader is built.
//
// Data files are data: the state loads text chunks only and offers no process, file-writing,
// native-module or debug access; files are included from below the base directory only (no
// symbolic link leads out of it). Every run is bounded: an instruction budget, a memory cap and a
// wall-clock deadline, and it stops when the program is asked to quit; a bound once passed cannot
// be caught by the script (pcall, xpcall and coroutine.resume hand it on), and the library
// functions that work long inside C (string.rep, table.concat, table.sort) are bounded too. Data files get no
// finalizers (a metatable with "__gc" is refused) and no pattern matching, which runs inside C
// where no bound reaches it: string.find searches plain text, string.match, gmatch and gsub are
// absent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace Kesto {

class LuaScript {
public:
    LuaScript();
    virtual ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Opens a new state and loads text as the main chunk without running it (length 0: zero-terminated).
    bool loadBuffer(const char* text, size_t length, const char* chunkName = nullptr);
    // Reads path under directory, which also becomes the base directory of the includes, and loads
    // it; the chunk is named after the path. Without a directory the file and its includes are
    // found as the file manager finds them: the resource root, else the documents folder.
    bool loadFile(const char* path, const char* directory = nullptr);
    // Runs the loaded main chunk; a returned table becomes the start of the navigation.
    bool run();
    void close();

    const std::string& getErrorText() const { return m_errorText; }
    void getPath(std::string& out) const;
    const std::string& getBaseDirectory() const { return m_baseDirectory; }
    lua_State* getState() const { return m_state; }
    int32_t getDepth() const { return m_depth; }

    // Bounds of a data file's run: instructions (0: none; a call counts as sixteen) and bytes of
    // Lua memory (0: none), from the load of the text on; the memory bound applies while the
    // chunk loads and runs.
    static constexpr uint64_t kDefaultMaxInstructions = 50'000'000;
    static constexpr size_t kDefaultMaxBytes = size_t(64) << 20;
    void setLimits(uint64_t maxInstructions, size_t maxBytes);
    // Wall-clock time from the load of the text on after which Lua code stops (0: none).
    static constexpr uint32_t kDefaultMaxMilliseconds = 5000;
    void setTimeLimit(uint32_t milliseconds) { m_maxMilliseconds = milliseconds; }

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
    // The Lua type name of the field key of the top table (of the element index when key is
    // null), or null when it is nil.
    const char* valueTypeName(const char* key, int32_t index);
    // The chunk name without the '@' of a file ("" for text in memory).
    std::string getFileName() const;

private:
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static int loadFileFunction(lua_State* L);
    static void budgetHook(lua_State* L, lua_Debug* ar);
    static LuaScript* owner(lua_State* L);
    // Notes the bound as passed and raises it.
    [[noreturn]] void passBound(lua_State* L, const char* bound);
    static int passedBoundFunction(lua_State* L);
    static int repFunction(lua_State* L);
    static int concatFunction(lua_State* L);
    static int sortFunction(lua_State* L);
    // The platform path of a file named by a data file, or "" when it may not be read.
    std::string includePath(const std::string& name, bool* refused) const;
    bool loadText(const char* text, size_t length);
    bool pushTableValue(const char* key, int32_t index);
    void setError(const char* fallback);

    std::string m_baseDirectory;
    std::string m_chunkName;
    lua_State* m_state = nullptr;
    int32_t m_depth = 0;
    std::string m_errorText;
    std::vector<std::string> m_path;
    bool m_baseIsRoot = true; // includes found through the file manager
    uint64_t m_maxInstructions = kDefaultMaxInstructions;
    size_t m_maxBytes = kDefaultMaxBytes;
    uint32_t m_maxMilliseconds = kDefaultMaxMilliseconds;
    uint64_t m_instructionsRun = 0;
    uint32_t m_hookStep = 1000;
    int64_t m_deadline = 0;              // steady clock, nanoseconds
    const char* m_boundPassed = nullptr; // the bound the run passed, raised again until it ends
    size_t m_usedBytes = 0;
    bool m_memoryBounded = false;
};

} // namespace Kesto
