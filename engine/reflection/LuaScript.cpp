#include "engine/reflection/LuaScript.h"

#include "engine/core/process/QuitRequest.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace Kesto {

namespace {

// Defines dofile and makes load accept text chunks only.
const char kPreludeDofile[] = R"(
function dofile(filename)
    local chunk = assert(loadfile(filename))
    return chunk()
end
do
    local rawload = load
    local function textload(chunk, name, mode, ...)
        return rawload(chunk, name, 't', ...)
    end
    load = textload
    if loadstring then loadstring = textload end
end
)";

// No finalizers: an object is only finalized when its metatable has "__gc" as it is set.
const char kPreludeNoFinalizers[] = R"(
do
    local rawsetmetatable, rawget, type, error = setmetatable, rawget, type, error
    setmetatable = function(t, mt)
        if type(mt) == "table" and rawget(mt, "__gc") ~= nil then
            error("finalizers (__gc) are not available to data files", 2)
        end
        return rawsetmetatable(t, mt)
    end
end
)";

// Once a bound is passed nothing in the script may catch it: pcall, xpcall and coroutine.resume
// hand the bound's error on. The chunk gets the C function that names the bound passed, if any.
const char kPreludeBounds[] = R"(
do
    local rawpcall, rawxpcall, rawresume, error, passedBound = pcall, xpcall, coroutine.resume, error, ...
    local function handOn(ok, ...)
        if not ok then
            local bound = passedBound((...))
            if bound then error(bound, 0) end
        end
        return ok, ...
    end
    pcall = function(f, ...) return handOn(rawpcall(f, ...)) end
    xpcall = function(f, handler, ...) return handOn(rawxpcall(f, handler, ...)) end
    coroutine.resume = function(co, ...) return handOn(rawresume(co, ...)) end
end
)";

// includeLocal: the included file's globals land in a table of their own, reads fall through.
const char kPreludeIncludeLocal[] = R"(
function includeLocal(scriptfile)
    local previous_KESTO_ENV = KESTO_ENV
    local env = setmetatable({}, { __index = KESTO_ENV or _ENV })
    local chunk = assert(loadfile(scriptfile, 't', env), "Problem including file " .. tostring(scriptfile))
    local ok, message = pcall(chunk)
    KESTO_ENV = previous_KESTO_ENV
    assert(ok, message)
    setmetatable(env, nil)
    return env
end
include = includeLocal
)";

// includeGlobal: the included file's globals land in the current environment.
const char kPreludeIncludeGlobal[] = R"(
function includeGlobal(scriptfile)
    local previous_KESTO_ENV = KESTO_ENV
    local chunk = assert(loadfile(scriptfile, 't', KESTO_ENV or _ENV), "Problem including file " .. tostring(scriptfile))
    local ok, message = pcall(chunk)
    KESTO_ENV = previous_KESTO_ENV
    assert(ok, message)
end
)";

int luaPrint(lua_State* L) {
    const char* text = luaL_optstring(L, 1, nullptr);
    printText("%s\n", text ? text : "nil");
    std::fflush(stdout);
    return 0;
}

int luaWarning(lua_State* L) {
    const char* text = luaL_optstring(L, 1, nullptr);
    if (text) {
        printText("[WARNING] %s\n", text);
        std::fflush(stdout);
    }
    return 0;
}

int luaStringHash(lua_State* L) {
    const char* text = luaL_optstring(L, 1, nullptr);
    uint32_t hash = 0;
    if (text) {
        hash = djb2Hash(text);
        registerHashedName(hash, text);
    }
    lua_pushunsigned(L, hash);
    return 1;
}

int luaFnv1(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_optlstring(L, 1, nullptr, &length);
    uint32_t hash = 0;
    if (text) {
        hash = 0x811c9dc5u;
        for (size_t i = 0; i < length; ++i) hash = (hash * 16777619u) ^ static_cast<unsigned char>(text[i]);
    }
    lua_pushunsigned(L, hash);
    return 1;
}

// Protected table read: argument 1 the table, 2 a light user data key text or an index.
int protectedGet(lua_State* L) {
    if (lua_islightuserdata(L, 2)) {
        lua_getfield(L, 1, static_cast<const char*>(lua_touserdata(L, 2)));
    } else {
        lua_pushvalue(L, 2);
        lua_gettable(L, 1);
    }
    return 1;
}

// string.find (s, text [, init]): a plain search, linear in the length of s; the position of the
// first and last byte of the match, or nil.
int luaPlainFind(lua_State* L) {
    size_t length = 0, textLength = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const char* text = luaL_checklstring(L, 2, &textLength);
    lua_Integer init = luaL_optinteger(L, 3, 1);
    if (init < 0) init = static_cast<lua_Integer>(length) + init + 1;
    if (init < 1) init = 1;
    if (static_cast<size_t>(init) > length + 1) {
        lua_pushnil(L);
        return 1;
    }
    const size_t from = static_cast<size_t>(init) - 1;
    const void* found = textLength == 0 ? s + from : memmem(s + from, length - from, text, textLength);
    if (!found) {
        lua_pushnil(L);
        return 1;
    }
    const size_t at = static_cast<size_t>(static_cast<const char*>(found) - s);
    lua_pushinteger(L, static_cast<lua_Integer>(at + 1));
    lua_pushinteger(L, static_cast<lua_Integer>(at + textLength));
    return 2;
}

// table.sort's default order as a function, so that every comparison is a call the hook sees.
int luaLessThan(lua_State* L) {
    lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
    return 1;
}

// Calls the library function in upvalue 1 with the arguments of this call, keeping its results.
int callOriginal(lua_State* L) {
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

// What a call counts against the instruction budget: its entry and return, and the library
// function's own work inside C, are worth more than one instruction.
constexpr uint64_t kCallInstructions = 16;

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LuaScript::LuaScript() : m_baseDirectory(ReflectionFiles::root()) {}

LuaScript* LuaScript::owner(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<LuaScript*>(ud);
}

void LuaScript::passBound(lua_State* L, const char* bound) {
    m_boundPassed = bound;
    luaL_error(L, "%s", bound);
    std::abort(); // luaL_error does not return
}

// Every m_hookStep instructions and at every call (a library function may run long inside C):
// the budget, the deadline and the quit request. A bound once passed is raised again at each
// of them, so that the script ends.
void LuaScript::budgetHook(lua_State* L, lua_Debug* ar) {
    LuaScript* self = owner(L);
    if (self->m_boundPassed) luaL_error(L, "%s", self->m_boundPassed);
    self->m_instructionsRun += ar->event == LUA_HOOKCOUNT ? self->m_hookStep : kCallInstructions;
    if (self->m_maxInstructions && self->m_instructionsRun >= self->m_maxInstructions)
        self->passBound(L, "instruction limit exceeded");
    if (self->m_deadline && steadyNanoseconds() > self->m_deadline) self->passBound(L, "time limit exceeded");
    if (isQuitRequested()) self->passBound(L, "stopped: the program is quitting");
}

// The bound passed, or nil; an error value that is Lua's own memory failure passes the memory cap.
int LuaScript::passedBoundFunction(lua_State* L) {
    LuaScript* self = owner(L);
    if (!self->m_boundPassed && self->m_maxBytes && lua_type(L, 1) == LUA_TSTRING &&
        std::strcmp(lua_tostring(L, 1), "not enough memory") == 0)
        self->m_boundPassed = "not enough memory";
    if (self->m_boundPassed) lua_pushstring(L, self->m_boundPassed);
    else lua_pushnil(L);
    return 1;
}

// string.rep (s, n [, sep]): an empty result at once, a result over the memory cap refused
// before any work.
int LuaScript::repFunction(lua_State* L) {
    size_t length = 0, separatorLength = 0;
    luaL_checklstring(L, 1, &length);
    const int n = static_cast<int>(luaL_checkinteger(L, 2));
    luaL_optlstring(L, 3, "", &separatorLength);
    if (n <= 0 || length + separatorLength == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    const double total = double(n) * double(length) + double(n - 1) * double(separatorLength);
    LuaScript* self = owner(L);
    if (self->m_maxBytes && total > double(self->m_maxBytes)) self->passBound(L, "not enough memory");
    return callOriginal(L);
}

// table.concat (t [, sep [, i [, j]]]): a result over the memory cap is refused before any copy.
int LuaScript::concatFunction(lua_State* L) {
    LuaScript* self = owner(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    size_t separatorLength = 0;
    luaL_optlstring(L, 2, "", &separatorLength);
    const lua_Integer first = luaL_optinteger(L, 3, 1);
    const lua_Integer last = lua_isnoneornil(L, 4) ? lua_Integer(lua_rawlen(L, 1)) : luaL_checkinteger(L, 4);
    if (self->m_maxBytes && first <= last) {
        // Stops at the first value that is not text: the library reports it.
        double total = double(last - first) * double(separatorLength);
        for (lua_Integer i = first; i <= last && total <= double(self->m_maxBytes); ++i) {
            lua_rawgeti(L, 1, static_cast<int>(i));
            const int type = lua_type(L, -1);
            total += type == LUA_TSTRING ? double(lua_rawlen(L, -1)) : type == LUA_TNUMBER ? 32.0
                                                                                           : 0.0;
            lua_pop(L, 1);
            if (type != LUA_TSTRING && type != LUA_TNUMBER) break;
        }
        if (total > double(self->m_maxBytes)) self->passBound(L, "not enough memory");
    }
    return callOriginal(L);
}

// table.sort (t [, comp]): the default order becomes a function, so the hook sees each comparison.
int LuaScript::sortFunction(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_pushcfunction(L, luaLessThan);
    }
    return callOriginal(L);
}

std::string LuaScript::includePath(const std::string& name, bool* refused) const {
    *refused = false;
    const std::string full = m_baseIsRoot ? ReflectionFiles::resolvedPath(name)
                                          : ReflectionFiles::rootedPath(name, m_baseDirectory.c_str());
    if (full.empty()) return full;
    std::error_code error;
    if (!std::filesystem::exists(full, error)) return full; // not found, said by the caller
    const bool inside = m_baseIsRoot ? ReflectionFiles::isInsideDataFolders(full)
                                     : ReflectionFiles::isInsideFolder(full, m_baseDirectory);
    if (!inside) {
        *refused = true;
        return std::string();
    }
    return full;
}

LuaScript::~LuaScript() { close(); }

void LuaScript::setLimits(uint64_t maxInstructions, size_t maxBytes) {
    m_maxInstructions = maxInstructions;
    m_maxBytes = maxBytes;
}

void* LuaScript::allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    LuaScript* self = static_cast<LuaScript*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        self->m_usedBytes -= old;
        return nullptr;
    }
    if (self->m_memoryBounded && nsize > old && self->m_usedBytes - old + nsize > self->m_maxBytes) return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (p) self->m_usedBytes = self->m_usedBytes - old + nsize;
    return p;
}

int LuaScript::loadFileFunction(lua_State* L) {
    LuaScript* self = static_cast<LuaScript*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t nameLength = 0;
    const char* name = luaL_optlstring(L, 1, "", &nameLength);
    const bool hasEnv = !lua_isnone(L, 3);
    bool found = false;
    bool refused = false;
    int status = LUA_OK;
    {
        // No Lua error may be raised while these texts live: lua_load runs protected.
        std::string bytes;
        const std::string fileName(name, nameLength);
        const std::string full = self->includePath(fileName, &refused);
        found = !refused && ReflectionFiles::readWhole(full, bytes);
        if (found) status = luaL_loadbufferx(L, bytes.data(), bytes.size(), name, "t");
    }
    if (refused) {
        printText("luaScript::kesto_lua_loadfile %s leads out of the data folders; refused\n", name);
        lua_pushnil(L);
        lua_pushfstring(L, "%s leads out of the data folders; refused", name);
        return 2;
    }
    if (!found) {
        printText("luaScript::kesto_lua_loadfile Cound not find file @ %s \n", name);
        return 0;
    }
    if (status != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        printText("luaScript::kesto_lua_loadfile Error number %d - Detail : %s \n", 0, lua_tostring(L, -1));
        return 2;
    }
    if (hasEnv) {
        lua_pushvalue(L, 3);
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
        lua_pushvalue(L, 3);
        lua_setglobal(L, "KESTO_ENV");
    }
    return 1;
}

void LuaScript::setError(const char* fallback) {
    const char* message = lua_type(m_state, -1) == LUA_TSTRING ? lua_tostring(m_state, -1) : nullptr;
    m_errorText = message ? message : fallback;
    const std::string file = getFileName();
    if (!file.empty() && m_errorText.find(file) == std::string::npos) m_errorText = file + ": " + m_errorText;
}

bool LuaScript::loadBuffer(const char* text, size_t length, const char* chunkName) {
    m_chunkName = chunkName ? chunkName : "";
    return loadText(text, length);
}

bool LuaScript::loadText(const char* text, size_t length) {
    const std::string base = m_baseDirectory;
    close();
    m_baseDirectory = base;
    m_usedBytes = 0;
    m_memoryBounded = false;
    m_state = lua_newstate(&LuaScript::allocate, this);
    if (!m_state) {
        m_errorText = "not enough memory";
        return false;
    }
    lua_State* L = m_state;
    // Standard libraries a data file may use; no io, package or debug, and os only for time.
    static const luaL_Reg libs[] = {{"_G", luaopen_base}, {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_BITLIBNAME, luaopen_bit32}, {LUA_COLIBNAME, luaopen_coroutine}, {LUA_OSLIBNAME, luaopen_os}};
    for (const luaL_Reg& lib : libs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    lua_getglobal(L, LUA_OSLIBNAME);
    for (const char* unsafe : {"execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, unsafe);
    }
    lua_pop(L, 1);
    // Patterns run inside C, out of reach of the budget: a plain find only.
    lua_getglobal(L, LUA_STRLIBNAME);
    for (const char* unbounded : {"dump", "match", "gmatch", "gsub"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, unbounded);
    }
    lua_pushcfunction(L, luaPlainFind);
    lua_setfield(L, -2, "find");
    // Library functions whose work inside C grows with their arguments: bounded before they start.
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, &LuaScript::repFunction, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_getfield(L, -1, "concat");
    lua_pushcclosure(L, &LuaScript::concatFunction, 1);
    lua_setfield(L, -2, "concat");
    lua_getfield(L, -1, "sort");
    lua_pushcclosure(L, &LuaScript::sortFunction, 1);
    lua_setfield(L, -2, "sort");
    lua_pop(L, 1);

    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &LuaScript::loadFileFunction, 1);
    lua_setglobal(L, "loadfile");
    lua_register(L, "print", luaPrint);
    lua_register(L, "warning", luaWarning);
    lua_register(L, "StringHash", luaStringHash);
    lua_register(L, "FNV1", luaFnv1);
    m_depth = 0;
    m_path.clear();
    // The bounds count from here: the preludes, the load and the run of the text, the reads.
    m_instructionsRun = 0;
    m_boundPassed = nullptr;
    m_deadline = m_maxMilliseconds ? steadyNanoseconds() + int64_t(m_maxMilliseconds) * 1000000 : 0;
    m_hookStep = m_maxInstructions && m_maxInstructions < 1000 ? static_cast<uint32_t>(m_maxInstructions) : 1000;
    lua_sethook(L, &LuaScript::budgetHook, LUA_MASKCOUNT | LUA_MASKCALL, static_cast<int>(m_hookStep));

    for (const char* prelude :
         {kPreludeDofile, kPreludeNoFinalizers, kPreludeBounds, kPreludeIncludeLocal, kPreludeIncludeGlobal}) {
        const bool load = luaL_loadbufferx(L, prelude, std::strlen(prelude), "=prelude", "t") == LUA_OK;
        const int arguments = prelude == kPreludeBounds ? 1 : 0;
        if (load && arguments) lua_pushcfunction(L, &LuaScript::passedBoundFunction);
        if (!load || lua_pcall(L, arguments, 0, 0) != LUA_OK) {
            setError("");
            lua_pop(L, 1);
            return false;
        }
    }
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "KESTO_LUASCRIPT");

    if (length == 0 && text) length = std::strlen(text);
    m_memoryBounded = m_maxBytes != 0;
    const int status = luaL_loadbufferx(L, text ? text : "", length, m_chunkName.c_str(), "t");
    m_memoryBounded = false;
    if (status != LUA_OK) {
        setError("");
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool LuaScript::loadFile(const char* path, const char* directory) {
    m_baseDirectory = directory ? directory : ReflectionFiles::root();
    m_baseIsRoot = directory == nullptr;
    std::string bytes;
    const std::string full = !path          ? std::string()
                             : m_baseIsRoot ? ReflectionFiles::resolvedPath(path)
                                            : ReflectionFiles::rootedPath(path, m_baseDirectory.c_str());
    std::string why;
    if (!path || !ReflectionFiles::readWhole(full, bytes, &why)) {
        // A file that is there but cannot be read says why.
        m_errorText = why.empty() ? "ERROR : File not found\n" : "ERROR : " + why;
        return false;
    }
    m_chunkName = std::string("@") + path;
    return loadText(bytes.data(), bytes.size());
}

bool LuaScript::run() {
    if (!m_state) {
        m_errorText = "no script loaded";
        return false;
    }
    lua_State* L = m_state;
    const int noted = lua_gettop(L);
    if (noted < 1) {
        m_errorText = "no script loaded";
        return false;
    }
    m_memoryBounded = m_maxBytes != 0;
    const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
    m_memoryBounded = false;
    // The state is only a table store from now on: no collection, so no finalizer runs outside a protected call.
    lua_gc(L, LUA_GCSTOP, 0);
    if (status != LUA_OK) {
        setError("");
        lua_pop(L, 1);
        return false;
    }
    if (lua_gettop(L) >= noted && lua_istable(L, -1)) ++m_depth;
    return true;
}

void LuaScript::close() {
    if (m_state) {
        lua_close(m_state);
        m_state = nullptr;
    }
    m_baseDirectory.clear();
    m_depth = 0;
    m_path.clear();
}

void LuaScript::getPath(std::string& out) const {
    out.clear();
    for (size_t i = 0; i < m_path.size(); ++i) {
        if (i) out += ", ";
        out += m_path[i];
    }
    if (!m_path.empty()) out += '.';
}

bool LuaScript::pushTableValue(const char* key, int32_t index) {
    lua_State* L = m_state;
    if (!L || !lua_checkstack(L, 6)) return false;
    lua_pushcfunction(L, protectedGet);
    if (m_depth == 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    } else {
        lua_pushvalue(L, -2);
    }
    if (key) {
        lua_pushlightuserdata(L, const_cast<char*>(key));
    } else {
        lua_pushinteger(L, index);
    }
    // An "__index" function runs here: under the memory cap, inside the protected call only.
    m_memoryBounded = m_maxBytes != 0;
    const int status = lua_pcall(L, 2, 1, 0);
    m_memoryBounded = false;
    if (status != LUA_OK) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return true;
}

void LuaScript::pushValue(const char* key, int32_t index) {
    if (!pushTableValue(key, index) && m_state) {
        lua_checkstack(m_state, 1);
        lua_pushnil(m_state);
    }
}

bool LuaScript::pushField(const char* key) {
    if (!pushTableValue(key, 0)) return false;
    if (!lua_istable(m_state, -1)) {
        lua_pop(m_state, 1);
        return false;
    }
    if (m_depth != 0) m_path.emplace_back(key);
    ++m_depth;
    return true;
}

bool LuaScript::pushIndex(int32_t index) {
    if (m_depth == 0 || !pushTableValue(nullptr, index)) return false;
    if (!lua_istable(m_state, -1)) {
        lua_pop(m_state, 1);
        return false;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%i", index);
    m_path.emplace_back(buffer);
    ++m_depth;
    return true;
}

void LuaScript::popTable() {
    if (!m_state) return;
    if (!m_path.empty()) m_path.pop_back();
    --m_depth;
    lua_pop(m_state, 1);
}

uint32_t LuaScript::tableLength() {
    lua_State* L = m_state;
    if (!L || !lua_istable(L, -1)) return 0;
    size_t n = lua_rawlen(L, -1);
    // A border found through the hash part can lie far beyond the entries (t[1], t[2], t[4] … t[2^30]):
    // the count never exceeds the number of entries of the table.
    if (n > 1024 && lua_checkstack(L, 3)) {
        size_t entries = 0;
        lua_pushnil(L);
        while (entries < n && lua_next(L, -2)) {
            lua_pop(L, 1);
            ++entries;
        }
        if (entries < n) {
            n = entries;
        } else {
            lua_pop(L, 1);
        }
    }
    return n > 0x7fffffff ? 0x7fffffffu : static_cast<uint32_t>(n);
}

bool LuaScript::getBool(bool& out) {
    if (!m_state) return false;
    const bool isBool = lua_isboolean(m_state, -1);
    if (isBool) out = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return isBool;
}

bool LuaScript::getString(std::string& out) {
    if (!m_state) return false;
    size_t length = 0;
    const char* text = nullptr;
    const int type = lua_type(m_state, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) text = lua_tolstring(m_state, -1, &length);
    const bool got = text && length > 0;
    if (got) out.assign(text, length);
    lua_pop(m_state, 1);
    return got;
}

bool LuaScript::getNumber(double& out) {
    if (!m_state) return false;
    int isNumber = 0;
    const lua_Number n = lua_tonumberx(m_state, -1, &isNumber);
    if (isNumber) out = n;
    return isNumber != 0;
}

void LuaScript::pop() {
    if (m_state) lua_pop(m_state, 1);
}

const char* LuaScript::valueTypeName(const char* key, int32_t index) {
    if (!m_state) return nullptr;
    pushValue(key, index);
    const int type = lua_type(m_state, -1);
    lua_pop(m_state, 1);
    return type == LUA_TNIL || type == LUA_TNONE ? nullptr : lua_typename(m_state, type);
}

std::string LuaScript::getFileName() const {
    return m_chunkName.size() > 1 && m_chunkName[0] == '@' ? m_chunkName.substr(1) : std::string();
}

} // namespace Kesto
