/*
 * Turns a distribution's XML listing into a local copy of its files. loadDistribution starts a
 * thread that runs loadDataAt, which gets the listing text from getContentXMLData and passes it to
 * parseContent. There walk replays the TinyXML tree as start, text and end events that fill
 * m_files, one description per key. The loop in loadDataAt then fetches the files whose local size
 * differs from the listed one and counts steps; the marker is written only when the count is full.
 * Runs share m_files and the parser flags under m_loadMutex, while the server and time-out have a
 * mutex of their own.
 */
#include "platform/AWSCloudFrontDistributionContentRetriever.h"

#include "engine/app/Application.h"
#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "platform/ContentFetcher.h"
#include "platform/ContentFiles.h"

#include <tinyxml.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <cstdlib>

namespace Kesto {

namespace {

// One set of values for the whole process, because the setters are static while the loading thread
// reads them. The getters return copies, so the mutex is not held during a transfer.
struct Settings {
    std::mutex mutex;
    std::string server;
    int64_t timeoutSeconds = AWSCloudFrontDistributionContentRetriever::kDefaultTimeoutSeconds;
};

Settings& settings() {
    static Settings s;
    return s;
}

// The integer value at the start of a text (0 when there is none), kept within 32 bits.
int32_t intValue(const std::string& text) {
    // strtoll stops at the first character that is not a digit and saturates on overflow, so the
    // clamp below also covers huge numbers: "3000000000" gives 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int32_t>(v));
}

// Reports a document's elements and texts in order, as a streaming parser would.
void walk(const TiXmlNode* node, AWSCloudFrontDistributionContentRetriever& retriever) {
    // Depth first, so an element's texts arrive between its start and its end event. Nodes that
    // are neither element nor text, such as comments and the XML declaration, are passed over.
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlElement* element = child->ToElement()) {
            retriever.didStartElement(element->ValueStr());
            walk(element, retriever);
            retriever.didEndElement(element->ValueStr());
        } else if (const TiXmlText* text = child->ToText()) {
            retriever.foundCharacters(text->ValueStr());
        }
    }
}

} // namespace

AWSCloudFrontDistributionContentRetriever::AWSCloudFrontDistributionContentRetriever() = default;

// The thread works on this object, and destroying a std::thread that is still joinable ends the
// program, so the join has to come first.
AWSCloudFrontDistributionContentRetriever::~AWSCloudFrontDistributionContentRetriever() { wait(); }

AWSCloudFrontDistributionContentRetriever& AWSCloudFrontDistributionContentRetriever::getSingleton() {
    static AWSCloudFrontDistributionContentRetriever retriever;
    return retriever;
}

bool AWSCloudFrontDistributionContentRetriever::setContentServer(const std::string& address) {
    std::string why;
    // An empty address skips the check, which is how the server is unset. A refused address leaves
    // the earlier setting in place.
    if (!address.empty() && !ContentFetcher::isAllowedURL(address, &why)) {
        printText("Content server \"%s\" refused: %s\n", address.c_str(), why.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(settings().mutex);
    // Trailing slashes are dropped under the same lock, because endpoint() adds its own:
    // "host/files//" is kept as "host/files".
    settings().server = address;
    while (!settings().server.empty() && settings().server.back() == '/') settings().server.pop_back();
    return true;
}

std::string AWSCloudFrontDistributionContentRetriever::getContentServer() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().server;
}

void AWSCloudFrontDistributionContentRetriever::setTimeoutSeconds(int64_t seconds) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().timeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

int64_t AWSCloudFrontDistributionContentRetriever::getTimeoutSeconds() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().timeoutSeconds;
}

std::string AWSCloudFrontDistributionContentRetriever::applicationDocumentsDirectory() {
    // The size test keeps a bare "/" intact, and an empty path stays empty, which callers take as
    // having no documents folder.
    std::string documents = FileMgr::getDocumentsPath();
    while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
    return documents;
}

// Joins without checking anything: the name and key must already have passed
// isValidDistributionName and isValidKey. With no documents folder the result would start at the
// file system's root, so callers test for that first. The file comes first in the arguments but
// last in the path.
std::string AWSCloudFrontDistributionContentRetriever::getPathOf(const std::string& file,
                                                                 const std::string& distribution) {
    return applicationDocumentsDirectory() + "/" + distribution + "/" + file;
}

bool AWSCloudFrontDistributionContentRetriever::isValidDistributionName(const std::string& distribution) {
    if (distribution.empty() || distribution == "." || distribution == "..") return false;
    for (char c : distribution) {
        // Explicit ASCII ranges keep the result independent of the locale. As '/' is not among
        // them, a name can't span several folders.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

bool AWSCloudFrontDistributionContentRetriever::isValidKey(const std::string& key) {
    if (key.empty() || key[0] == '/' || key.find('\\') != std::string::npos) return false;
    // The mirror's own files: the cached listing and the marker of a complete mirror.
    const std::string top = key.substr(0, key.find('/'));
    // Only the first path component is compared, since the listing and the marker lie at the top
    // of the folder: "done" and "done/a" are refused, "img/done" is accepted.
    if (top == kListingName || top == kDoneMarker) return false;
    size_t start = 0;
    // The "<=" gives a key ending in '/' one more round with an empty part. For "img/" (size 4)
    // the first part is "img", start becomes 4, and the empty part found there refuses the key;
    // with "<" it would pass.
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string::npos) end = key.size();
        const std::string part = key.substr(start, end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        start = end + 1;
    }
    return true;
}

bool AWSCloudFrontDistributionContentRetriever::isDistributionLoaded(const std::string& distribution) const {
    if (!isValidDistributionName(distribution) || applicationDocumentsDirectory().empty()) return false;
    // The marker is an empty file, so size 0 must count as present. The marker alone decides; the
    // mirrored files are not measured again here.
    return ContentFiles::fileSize(getPathOf(kDoneMarker, distribution)) >= 0;
}

std::string AWSCloudFrontDistributionContentRetriever::endpoint(const std::string& distribution) const {
    const std::string server = getContentServer();
    return server.empty() ? std::string() : server + "/" + distribution;
}

void AWSCloudFrontDistributionContentRetriever::loadDistribution(const std::string& distribution, void* delegate) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier run is
    // joined before m_thread is replaced. The lambda copies the name because the caller's string
    // may be gone before the thread reads it.
    wait();
    m_delegate = delegate;
    m_thread = std::thread([this, distribution] { loadDataAt(distribution); });
}

void AWSCloudFrontDistributionContentRetriever::wait() {
    // After a join the thread is no longer joinable, so repeated calls return at once. Must not be
    // called from the background thread, which can't join itself.
    if (m_thread.joinable()) m_thread.join();
}

bool AWSCloudFrontDistributionContentRetriever::isValidListing(const std::string& document, std::string* why) {
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    TiXmlDocument xml;
    xml.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (xml.Error()) return refuse(std::string("not a whole XML document (") + xml.ErrorDesc() + ")");
    const TiXmlElement* root = xml.RootElement();
    if (!root) return refuse("no element");
    size_t files = 0;
    // Only direct children of the root count as entries, and a single bad entry refuses the whole
    // listing, so a partial list of files is not taken for a complete one.
    for (const TiXmlElement* entry = root->FirstChildElement("Contents"); entry;
         entry = entry->NextSiblingElement("Contents")) {
        const TiXmlElement* key = entry->FirstChildElement("Key");
        const TiXmlElement* size = entry->FirstChildElement("Size");
        const char* sizeText = size ? size->GetText() : nullptr;
        if (!key || !key->GetText() || !sizeText || !*sizeText)
            return refuse("an entry without its key or size");
        // Digits only: "-1" and "1.5" are refused, so intValue later meets no sign or fraction in
        // a listing that passed.
        for (const char* c = sizeText; *c; ++c)
            if (*c < '0' || *c > '9') return refuse(std::string("size \"") + sizeText + "\" is not a byte count");
        ++files;
    }
    if (files == 0) return refuse("it names no file");
    return true;
}

std::string AWSCloudFrontDistributionContentRetriever::getContentXMLData(const std::string& distribution) {
    const std::string directory = applicationDocumentsDirectory() + "/" + distribution;
    const std::string listing = directory + "/" + kListingName;
    std::error_code error;
    // Taken before anything is written, and used again below to decide whether the folder must be
    // created. The error_code form reports failure as false instead of throwing.
    const bool directoryExisted = std::filesystem::is_directory(directory, error);
    if (directoryExisted && ContentFiles::fileSize(listing) >= 0) {
        std::string cached;
        if (std::FILE* f = std::fopen(listing.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) cached.append(buffer, n);
            std::fclose(f);
        }
        std::string why;
        // A valid cached copy ends the search: the server is not asked for the listing again while
        // this file exists.
        if (isValidListing(cached, &why)) return cached;
        // A listing kept by an earlier version that did not check it: asked for again.
        printText("Cached listing %s dropped: %s\n", listing.c_str(), why.c_str());
        std::remove(listing.c_str());
    }
    const std::string address = endpoint(distribution);
    printText("Loading from URL : %s\n", address.c_str());
    std::string document;
    if (address.empty()) {
        printText("No content server is set.\n");
    } else {
        // A failed fetch is only reported here; the tests for emptiness and validity below decide
        // what happens to the document.
        const ContentFetcher::Result result = ContentFetcher::fetchToString(address, getTimeoutSeconds(), document);
        if (!result.ok) printText("Listing not fetched: %s\n", result.error.c_str());
    }
    printText("XML Data read on server : %d\n", static_cast<int>(document.size()));
    if (document.empty()) {
        printText("Could not load XML from server.\n");
        return document;
    }
    std::string why;
    if (!isValidListing(document, &why)) {
        // A page in place of the listing, or a listing cut short: not kept, asked for again next time.
        printText("Listing refused: %s\n", why.c_str());
        return std::string();
    }
    if (!directoryExisted) ContentFiles::makeDirectories(directory);
    // A failed write is only reported. The document is still returned, so this run can go on, and
    // the next one will ask the server again.
    const bool created = ContentFiles::writeAtomically(listing, document.data(), document.size());
    printText("File created at path %s : %d\n", listing.c_str(), created ? 1 : 0);
    return document;
}

AWSCloudFrontDistantFileDescription& AWSCloudFrontDistributionContentRetriever::describe(const std::string& key) {
    // operator[] creates the description on first use, so the key's text enters the file and its
    // size then updates the same entry. A key listed twice, with sizes 5 and 7, stays one file
    // with size 7.
    AWSCloudFrontDistantFileDescription& description = m_files[key];
    return description;
}

void AWSCloudFrontDistributionContentRetriever::handleError(const std::string& error) {
    // A text with no entry shows itself, so the error's description is the message.
    if (Application* app = Application::getInstance()) app->showAlert("Error Title", error.c_str());
}

void AWSCloudFrontDistributionContentRetriever::didStartElement(const std::string& name) {
    if (name == "Key") m_inKey = true;
    else if (name == "Size") m_inSize = true;
    else if (name == "Contents") {
        // Each entry starts without a key, so a size can't be credited to the file of the entry
        // before it.
        m_currentKey.clear();
        m_skipCurrent = false;
    }
}

void AWSCloudFrontDistributionContentRetriever::didEndElement(const std::string& name) {
    if (name == "Key") m_inKey = false;
    else if (name == "Size") m_inSize = false;
}

void AWSCloudFrontDistributionContentRetriever::foundCharacters(const std::string& characters) {
    if (m_inKey) {
        // Depends on a key arriving whole in one call, as TinyXML keeps an uninterrupted text in
        // one node; a further piece would be treated as a second key.
        if (m_currentKey.empty() && !m_skipCurrent) {
            if (!isValidKey(characters)) {
                // A key that would leave the distribution's folder names no file of the mirror.
                printText("[%s] Key refused: it must be a relative path without \"..\" or backslashes.\n",
                          characters.c_str());
                // Makes the refused entry's size pass silently, and m_currentKey stays empty so
                // nothing is entered for it.
                m_skipCurrent = true;
                return;
            }
            m_currentKey = characters;
            describe(m_currentKey).setPath(characters);
        } else {
            // A second key inside one entry: the entry keeps its first key.
            printText("ERROR : should not happen!!!\n");
        }
    } else if (m_inSize) {
        if (m_skipCurrent) return;
        if (m_currentKey.empty()) {
            printText("Size without a key ignored.\n");
            return;
        }
        describe(m_currentKey).setSize(intValue(characters));
    }
}

void AWSCloudFrontDistributionContentRetriever::parseContent(const std::string& document) {
    TiXmlDocument xml;
    xml.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // Parser state is reset here, but m_files is not: entries add to what it holds, and loadDataAt
    // clears it beforehand. An empty document has no nodes and adds nothing.
    m_inKey = m_inSize = m_skipCurrent = false;
    m_currentKey.clear();
    walk(&xml, *this);
}

void AWSCloudFrontDistributionContentRetriever::loadDataAt(const std::string& distribution) {
    // Held for the whole run, since loadDataAt can also be called directly while the background
    // thread is working.
    std::lock_guard<std::mutex> lock(m_loadMutex);
    if (!isValidDistributionName(distribution)) {
        printText("[%s] Distribution name refused.\n", distribution.c_str());
        return;
    }
    if (applicationDocumentsDirectory().empty()) {
        printText("No documents folder: the distribution cannot be mirrored.\n");
        return;
    }
    if (isDistributionLoaded(distribution)) {
        printText("Distribution loaded successfully!\n");
        return;
    }
    // The descriptions are those of this distribution only.
    m_files.clear();
    parseContent(getContentXMLData(distribution));
    // The count starts at 1 and the total is one more than the files: three files run from 1 to 4,
    // and each file present or stored adds one.
    m_currentStep = 1;
    m_totalNumberOfSteps = static_cast<int32_t>(m_files.size()) + 1;

    const std::string directory = applicationDocumentsDirectory() + "/" + distribution;
    for (const auto& [key, description] : m_files) {
        const std::string local = getPathOf(key, distribution);
        const long long localSize = ContentFiles::fileSize(local);
        // This lets an interrupted mirror resume: files already at their listed size cost no
        // request. Only the size is compared, not the content.
        if (localSize >= 0 && localSize == description.size()) {
            ++m_currentStep;
            continue;
        }
        if (localSize >= 0) printText("[%s] File size incorrect, reloading from server.", key.c_str());
        const std::string address = endpoint(distribution) + "/" + key;
        printText("Loading from URL : %s\n", address.c_str());
        std::string bytes;
        bool fetched = false;
        if (!endpoint(distribution).empty()) {
            const ContentFetcher::Result result = ContentFetcher::fetchToString(address, getTimeoutSeconds(), bytes);
            fetched = result.ok;
            if (!fetched) printText("[%s] Not fetched: %s\n", key.c_str(), result.error.c_str());
        }
        // A body of any other length is not stored. The loop then carries on with the remaining
        // files, and the missing step keeps the marker from being written.
        if (fetched && static_cast<long long>(bytes.size()) == description.size()) {
            // Keys may hold folders, so the part before the last '/' is created first; getPathOf
            // guarantees there is one.
            const size_t slash = local.rfind('/');
            ContentFiles::makeDirectories(local.substr(0, slash));
            const bool created = ContentFiles::writeAtomically(local, bytes.data(), bytes.size());
            printText("File created at path %s : %d\n", local.c_str(), created ? 1 : 0);
            if (created) ++m_currentStep;
        } else {
            printText("WARNING! [%s] File size is incorrect !\n", key.c_str());
        }
    }
    // Without a usable listing both counts are 1 and would match, hence the test for more than one
    // step. With one of three files missing the count stops at 3 of 4, no marker is written, and
    // the next run fetches just that file.
    if (m_totalNumberOfSteps > 1 && m_currentStep == m_totalNumberOfSteps) {
        printText("Distribution loaded successfully!\n");
        ContentFiles::writeAtomically(directory + "/" + kDoneMarker, "", 0);
    }
}

} // namespace Kesto
