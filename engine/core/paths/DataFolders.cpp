/*
 * Holds the two folder prefixes and the resolver pointer as process-wide state. The getters return
 * references to the stored strings, so a later set changes what they show.
 */
#include "engine/core/paths/DataFolders.h"

namespace Kesto {

namespace {
std::string s_root;
std::string s_documents;
DataFolders::Resolver* s_resolver = nullptr;

// Turns "data" into "data/" and leaves "data/" alone; null or empty stays empty.
std::string withSlash(const char* path) {
    std::string text = path ? path : "";
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}
} // namespace

void DataFolders::setRoot(const char* root) { s_root = withSlash(root); }
const std::string& DataFolders::getRoot() { return s_root; }
void DataFolders::setDocuments(const char* documents) { s_documents = withSlash(documents); }
const std::string& DataFolders::getDocuments() { return s_documents; }
DataFolders::Resolver* DataFolders::getResolver() { return s_resolver; }
void DataFolders::setResolver(Resolver* resolver) { s_resolver = resolver; }

} // namespace Kesto
