/*
 * Keeps the resource root and the documents folder as process-wide strings that work without an
 * instance, and tracks the latest constructed FileMgr as the singleton.
 */
#include "engine/core/files/FileMgr.h"

namespace Kesto {

FileMgr* FileMgr::s_singleton = nullptr;

namespace {
std::string s_root;
std::string s_documents;

std::string withSlash(const char* path) {
    std::string text = path ? path : "";
    // An empty path stays empty, so getRootedPath then returns a relative path instead of one
    // starting at '/'.
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}
} // namespace

FileMgr::FileMgr() { s_singleton = this; }

FileMgr::~FileMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

void FileMgr::setRoot(const char* root) { s_root = withSlash(root); }
const std::string& FileMgr::getRoot() { return s_root; }
std::string FileMgr::getRootedPath(const char* path) { return s_root + (path ? path : ""); }

void FileMgr::setDocumentsPath(const char* path) { s_documents = withSlash(path); }
const std::string& FileMgr::getDocumentsPath() { return s_documents; }

} // namespace Kesto
