#pragma once
// Mirrors a content distribution into the documents folder: the listing "contents.xml" of the
// distribution's endpoint, then every file it names, compared by size. The mirror lives in
// Documents/<distribution>/ with the cached listing, the files under their keys and an empty
// marker "done" once every file arrived with its listed size. Only a listing that is a whole XML
// document naming at least one file with its key and byte count is kept; no listed key may name
// the listing or the marker. The time-out is for silence: a transfer may take as long as data flows.
//
// The endpoint of a distribution is the content server (a setting, empty by default: nothing is
// fetched until one is set) + "/" + the distribution's name.

#include "platform/AWSCloudFrontDistantFileDescription.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Kesto {

class AWSCloudFrontDistributionContentRetriever {
public:
    static constexpr int64_t kDefaultTimeoutSeconds = 240;
    static constexpr const char* kListingName = "contents.xml";
    static constexpr const char* kDoneMarker = "done";

    AWSCloudFrontDistributionContentRetriever();
    ~AWSCloudFrontDistributionContentRetriever();
    AWSCloudFrontDistributionContentRetriever(const AWSCloudFrontDistributionContentRetriever&) = delete;
    AWSCloudFrontDistributionContentRetriever& operator=(const AWSCloudFrontDistributionContentRetriever&) = delete;

    static AWSCloudFrontDistributionContentRetriever& getSingleton(); // process-wide by nature: the device's downloaded content

    // Settings: the content server's address (https, or http on the loopback host) and the time a
    // single request may stay silent.
    static bool setContentServer(const std::string& address);
    static std::string getContentServer();
    static void setTimeoutSeconds(int64_t seconds);
    static int64_t getTimeoutSeconds();

    // The documents folder without its trailing '/', or "" when none is set.
    static std::string applicationDocumentsDirectory();
    // Documents/distribution/file.
    static std::string getPathOf(const std::string& file, const std::string& distribution);
    // A distribution name is one plain folder name: letters, digits, '.', '_' and '-', not "." or "..".
    static bool isValidDistributionName(const std::string& distribution);
    // A listed key stays inside its distribution's folder: relative, no "..", no backslash, and
    // it names neither the cached listing nor the marker (nor a folder of those names).
    static bool isValidKey(const std::string& key);

    bool isDistributionLoaded(const std::string& distribution) const;
    // Stores the delegate and mirrors the distribution on a background thread (one at a time:
    // a call while a mirror runs waits for it first).
    void loadDistribution(const std::string& distribution, void* delegate);
    // Waits for the background mirror, if one runs.
    void wait();

    // The mirror itself, on the calling thread.
    void loadDataAt(const std::string& distribution);
    // The listing: the cached copy when the mirror has one, else the endpoint's root document
    // (cached on success). Empty when none could be had.
    std::string getContentXMLData(const std::string& distribution);
    // Whether a document can be kept as a listing: whole XML whose root holds at least one
    // "Contents" entry, each with a key and a decimal size. Explains a refusal in why.
    static bool isValidListing(const std::string& document, std::string* why = nullptr);
    // Enters the files of a listing into the descriptions.
    void parseContent(const std::string& document);

    const std::map<std::string, AWSCloudFrontDistantFileDescription>& descriptions() const { return m_files; }
    int32_t currentStep() const { return m_currentStep.load(); }
    int32_t totalNumberOfSteps() const { return m_totalNumberOfSteps.load(); }
    void* delegate() const { return m_delegate; }
    void setDelegate(void* delegate) { m_delegate = delegate; }

    // Shows an alert titled with the text of "Error Title" whose message is the error's text.
    void handleError(const std::string& error);

    // Parser events (what a streaming XML parser reports).
    void didStartElement(const std::string& name);
    void didEndElement(const std::string& name);
    void foundCharacters(const std::string& characters);

private:
    std::string endpoint(const std::string& distribution) const;
    AWSCloudFrontDistantFileDescription& describe(const std::string& key);

    std::map<std::string, AWSCloudFrontDistantFileDescription> m_files;
    void* m_delegate = nullptr;
    std::atomic<int32_t> m_currentStep{0};
    std::atomic<int32_t> m_totalNumberOfSteps{1};
    // Parser state.
    bool m_inKey = false;
    bool m_inSize = false;
    bool m_skipCurrent = false;
    std::string m_currentKey;

    std::mutex m_loadMutex; // one mirror at a time
    std::thread m_thread;
};

} // namespace Kesto
