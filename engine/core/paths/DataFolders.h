#pragma once
// The two folders data files come from: the resource root (shipped, read-only) and the documents
// folder (saves and downloads). Both end with '/' once set. The file manager in use resolves a
// data-file name to a platform path; readers that stand below it ask through the resolver here.

#include <string>

namespace Kesto {

class DataFolders {
public:
    static void setRoot(const char* root);
    static const std::string& getRoot();
    static void setDocuments(const char* documents);
    static const std::string& getDocuments();

    class Resolver {
    public:
        virtual ~Resolver() = default;
        // The platform path of a relative data-file name; empty when it is refused.
        virtual std::string resolvePath(const char* path) = 0;
    };
    // The resolver in use (the file manager registers itself), or null.
    static Resolver* getResolver();
    static void setResolver(Resolver* resolver);
};

} // namespace Kesto
