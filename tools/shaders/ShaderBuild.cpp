// Compiles every shader variant of a list with glslc into the resource tree under the names the
// engine loads them by (the engine's own description hash and naming code).
//
//   shader_build <glslc> <source root> <resource root> <list file> <stamp file>
//
// List lines: "<vertex|fragment|compute> <source path> [NAME[=value] ...]"; '#' starts a comment.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/ShaderDescHash.h"

namespace {

// Reads the list line by line and turns each entry into one glslc run. The stage, path and defines
// are checked first, then the output name is derived from them, its folders are made and the
// compiler runs as a child process that the loop waits for. The first bad line or failed compile
// ends the program with 1, and outputs already written stay. The stamp is written only after the
// whole list has gone through.
bool isSafeName(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A relative path of plain components (no "..", not absolute).
bool isSafePath(const std::string& path) {
    // The test for ".." is textual, so a name such as "a..b.frag" is turned down as well.
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) return false;
    for (char c : path)
        if (!(c == '/' || c == '.' || c == '_' || c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Makes each folder above the file by cutting the path at every slash: "out/a/b.spv" gives "out",
// then "out/a". Starting at 1 skips the leading slash of an absolute path. The result of mkdir is
// ignored because it also fails for folders that already exist.
void makeParents(const std::string& file) {
    for (size_t i = 1; i < file.size(); ++i)
        if (file[i] == '/') mkdir(file.substr(0, i).c_str(), 0755);
}

// Runs the program with its arguments (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // execv returns only when it fails, and it does not search PATH, so the program must be
        // given as a path. _exit then ends the child without flushing the stdio buffers it copied
        // from the parent.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <glslc> <source root> <resource root> <list file> <stamp file>\n", argv[0]);
        return 2;
    }
    const std::string glslc = argv[1], sourceRoot = argv[2], resourceRoot = argv[3];
    std::ifstream list(argv[4]);
    if (!list) {
        std::fprintf(stderr, "shader_build: cannot read %s\n", argv[4]);
        return 1;
    }
    // Both tables share the index that is also passed on as the stage number, so their order must
    // match.
    static const char* const kStages[3] = {"vertex", "fragment", "compute"};
    static const char* const kGlslcStages[3] = {"vert", "frag", "comp"};
    std::string line;
    int lineNumber = 0;
    int compiled = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string stageName, source;
        if (!(words >> stageName)) continue;
        int stage = -1;
        for (int s = 0; s < 3; ++s)
            if (stageName == kStages[s]) stage = s;
        if (stage < 0 || !(words >> source) || !isSafePath(source)) {
            std::fprintf(stderr, "%s:%d: expected a stage and a relative source path\n", argv[4], lineNumber);
            return 1;
        }
        std::vector<std::string> names;
        std::vector<int32_t> values;
        std::string define;
        while (words >> define) {
            const size_t eq = define.find('=');
            const std::string name = define.substr(0, eq);
            char* end = nullptr;
            // "FOG" alone counts as 1 and leaves end null; "FOG=12x" stops at the x, so end points
            // at a leftover character and the line is rejected.
            const long value = eq == std::string::npos ? 1 : std::strtol(define.c_str() + eq + 1, &end, 10);
            if (!isSafeName(name) || (end && *end)) {
                std::fprintf(stderr, "%s:%d: bad define \"%s\"\n", argv[4], lineNumber, define.c_str());
                return 1;
            }
            names.push_back(name);
            values.push_back(int32_t(value));
        }
        // Only the relative path, the names and the values go in, so the location of the source
        // root has no bearing on the output name.
        const uint32_t id = Kesto::hashShaderSource(
            source.c_str(), names.size(), [&](size_t i) { return names[i].c_str(); }, [&](size_t i) { return values[i]; });
        const std::string output =
            resourceRoot + "/" +
            Kesto::compiledShaderFileName(source.c_str(), !names.empty(), id, Kesto::shaderStageSuffix(uint8_t(stage)), "spv");
        makeParents(output);
        std::vector<std::string> args = {glslc, std::string("-fshader-stage=") + kGlslcStages[stage],
                                         "--target-env=vulkan1.0"};
        // No optimisation: it strips the names that reflection binds by.
        for (size_t i = 0; i < names.size(); ++i) args.push_back("-D" + names[i] + "=" + std::to_string(values[i]));
        args.push_back("-o");
        args.push_back(output);
        args.push_back(sourceRoot + "/" + source);
        if (!run(args)) {
            std::fprintf(stderr, "%s:%d: glslc failed for %s\n", argv[4], lineNumber, source.c_str());
            return 1;
        }
        ++compiled;
    }
    std::ofstream stamp(argv[5]);
    stamp << compiled << " shaders\n";
    return 0;
}
