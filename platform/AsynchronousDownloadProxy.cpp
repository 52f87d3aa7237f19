/*
 * Fetches a file into memory on a worker thread, checks that it is complete, writes it to the
 * documents folder and has it unpacked on a further thread. downloadFileAsynchronously() sets up
 * the state for a file name and starts run(), whose callbacks fill the buffer and counters that
 * getDownLoadCompletion() reads. These maps, the alert handler and the thread list are shared
 * under m_mutex, while the base address and timeout are process-wide under a separate mutex. The
 * mutexes are not recursive, so alerts are raised only after the lock is released. wait() joins
 * the workers and must finish before the object goes away.
 */
#include "platform/AsynchronousDownloadProxy.h"

#include "engine/app/Application.h"
#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "platform/ContentFetcher.h"
#include "platform/ContentFiles.h"

namespace Kesto {

namespace {

struct Settings {
    std::mutex mutex;
    std::string base;
    int64_t timeoutSeconds = AsynchronousDownloadProxy::kDefaultTimeoutSeconds;
};

Settings& settings() {
    // Built on first use, which the language makes safe against threads arriving together.
    static Settings s;
    return s;
}

// A file name that stays a plain name in the documents folder.
bool isPlainFileName(const std::string& name) {
    // An address ending in '/' yields an empty name and is turned away here. '/' itself needs no
    // test, because fileNameOf() has already cut at the last one.
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and be
    // taken for control characters, refusing UTF-8 names.
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace

// Unpacking threads use this pointer later, so the file manager must outlive them.
AsynchronousDownloadProxy::AsynchronousDownloadProxy() : m_fileMgr(FileMgr::getSingleton()) {
    m_alert = [](const char* titleKey, const char* messageKey) {
        if (Application* app = Application::getInstance()) app->showAlert(titleKey, messageKey);
    };
}

// The workers capture this, and destroying a std::thread that has not been joined ends the
// program.
AsynchronousDownloadProxy::~AsynchronousDownloadProxy() { wait(); }

bool AsynchronousDownloadProxy::setBaseAddress(const std::string& address) {
    std::string why;
    // An empty address is accepted and turns downloading off.
    if (!address.empty() && !ContentFetcher::isAllowedURL(address, &why)) {
        printText("Download base address \"%s\" refused: %s\n", address.c_str(), why.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().base = address;
    return true;
}

std::string AsynchronousDownloadProxy::getBaseAddress() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().base;
}

void AsynchronousDownloadProxy::setTimeoutSeconds(int64_t seconds) {
    std::lock_guard<std::mutex> lock(settings().mutex);
    // Zero or a negative value brings back the default.
    settings().timeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

int64_t AsynchronousDownloadProxy::getTimeoutSeconds() {
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().timeoutSeconds;
}

void AsynchronousDownloadProxy::setAlertHandler(AlertHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_alert = std::move(handler);
}

void AsynchronousDownloadProxy::alert() {
    AlertHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The handler is copied and called without the lock, so it may query progress or set
        // another handler without deadlocking. It runs on the caller's thread, which is a worker
        // when a transfer fails.
        handler = m_alert;
    }
    if (handler) handler("STR_CONNECTION_FAILED_TITLE", "STR_CONNECTION_FAILED_TEXT");
}

std::string AsynchronousDownloadProxy::fileNameOf(const std::string& address) {
    const size_t slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

bool AsynchronousDownloadProxy::downloadFileAsynchronously(const std::string& address, const std::string& destination) {
    const std::string base = getBaseAddress();
    printText("Read : %s\n", base.c_str());
    // Plain joining: no '/' is added between the two parts, so one of them has to bring it.
    const std::string url = base + address;
    printText("Loading from URL : %s\n", url.c_str());
    const std::string name = fileNameOf(url);
    std::string why;
    bool startable = !base.empty() && ContentFetcher::isAllowedURL(url, &why) && isPlainFileName(name) &&
                     !FileMgr::getDocumentsPath().empty();
    if (startable) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One name has one buffer and one set of counters, so a name still marked as running is
        // refused. Looking up a new name adds a false entry, which reads the same as no entry.
        if (m_running[name]) {
            why = "a download of that name is under way";
            startable = false;
        }
    }
    if (!startable) {
        // A missing base comes first, as it overrides whatever the address check reported. A
        // reason already found is kept; otherwise the documents folder and the file name are the
        // causes left.
        if (base.empty()) why = "no download base address is set";
        else if (why.empty()) why = FileMgr::getDocumentsPath().empty() ? "no documents folder" : "not a plain file name";
        printText("Connection Failed. (%s)\n", why.c_str());
        alert();
        return false;
    }
    printText("Path is %s\n", url.c_str());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string& data = m_data[name];
        data.clear();
        data.reserve(kInitialCapacity);
        m_received[name] = 0;
        // With 0 bytes received against 100, the completion reads 0 while connecting instead of -1
        // for unknown.
        m_expected[name] = 100; // a placeholder until the response arrives
        m_destinations[name] = destination;
        m_running[name] = true;
        // url and name are captured by value because the locals are gone once this method returns.
        // Starting the thread under the lock keeps its callbacks waiting until the state is
        // complete, and guards the thread list against wait().
        m_threads.emplace_back([this, url, name] { run(url, name); });
    }
    return true;
}

// Ends a transfer without a file: the partial data goes and the name is free for another try. The
// expected length stays, so a cut transfer of 500 announced bytes reads 0 afterwards, and one with
// an expected length of -1 reads -1.
void AsynchronousDownloadProxy::fail(const std::string& name, const std::string& url, const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.erase(name);
        m_received.erase(name);
        m_running[name] = false;
    }
    printText("Connection failed! Error - %s %s\n", error.c_str(), url.c_str());
    alert();
}

void AsynchronousDownloadProxy::run(const std::string& url, const std::string& name) {
    // Tells a failure before the response from one after it; only in the first case is the
    // expected length still the placeholder.
    bool responded = false;
    const ContentFetcher::Result result = ContentFetcher::fetch(
        url, getTimeoutSeconds(),
        [this, &name, &responded](int64_t expected) {
            responded = true;
            printText("didReceiveResponse\n");
            printText("Expected length : %lld\n", static_cast<long long>(expected));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received[name] = 0;
            m_expected[name] = expected;
            m_data[name].clear();
        },
        [this, &name](const char* data, size_t size) {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::string& buffer = m_data[name];
            buffer.append(data, size);
            // Taken from the buffer's size, so the progress cannot drift from the data held.
            m_received[name] = static_cast<int64_t>(buffer.size());
            return true;
        });
    if (!result.ok) {
        if (!responded) {
            // No usable response (none at all, or one with a broken length): the placeholder
            // length means nothing, the completion is unknown.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_expected[name] = -1;
        }
        fail(name, url, result.error);
        return;
    }
    std::string data;
    int64_t expected = -1;
    std::string destination;
    bool hasDestination = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping takes the data without copying it, so the lock is held only briefly. m_received
        // is left in place to keep the finished progress readable.
        data.swap(m_data[name]);
        m_data.erase(name);
        expected = m_expected[name];
        auto it = m_destinations.find(name);
        hasDestination = it != m_destinations.end();
        if (hasDestination) destination = it->second;
    }
    printText("File name is probably %s\n", name.c_str());
    printText("Succeeded! Received %d bytes of data\n", static_cast<int>(data.size()));
    if (!result.endChecked) {
        // Without a length or chunks the end of the body is the end of the connection, and a
        // transfer cut short looks the same: such a body is never taken as complete.
        fail(name, url, "the server marked no end of the body (no length, no chunks); " + std::to_string(data.size()) + " bytes received cannot be checked");
        return;
    }
    // An expected length below 0 means none was announced, and the marked end of the body has to
    // suffice. Otherwise 900 bytes of an announced 1000 is a failure.
    if (expected >= 0 && static_cast<int64_t>(data.size()) != expected) {
        fail(name, url, "received " + std::to_string(data.size()) + " of " + std::to_string(expected) + " bytes");
        return;
    }
    // An empty body that passed the checks leaves no file and is not unpacked; it is logged
    // without an alert, and the name can be requested again.
    if (data.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.erase(name);
        m_running[name] = false;
        printText("Could not load data at path %s.\n", url.c_str());
        return;
    }
    const std::string path = FileMgr::getDocumentsPath() + name;
    const bool created = ContentFiles::writeAtomically(path, data.data(), data.size());
    printText("ZIP File created at path %s : %d\n", path.c_str(), created ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A length the server did not announce (the body came in chunks) is known now.
        if (m_expected[name] < 0) m_expected[name] = static_cast<int64_t>(data.size());
        // Without this a file that could not be written would still read 100; with the count gone,
        // 500 of 500 becomes 0 of 500.
        if (!created) m_received.erase(name);
        m_running[name] = false;
    }
    if (!created) {
        alert();
        return;
    }
    addSkipBackupAttributeToItemAtURL(path);
    // Comes last because the archive must be in place under its real name before the unpacking
    // thread opens it.
    if (hasDestination) unzipAsynchronouslyFrom(name, destination);
}

int32_t AsynchronousDownloadProxy::getDownLoadCompletion(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto expectedIt = m_expected.find(fileName);
    if (expectedIt == m_expected.end()) return -1;
    const int64_t expected = expectedIt->second;
    auto receivedIt = m_received.find(fileName);
    const int64_t received = receivedIt == m_received.end() ? 0 : receivedIt->second;
    // Tested before the length check, so an announced length of 0 with nothing received counts as
    // 100. Below that the fraction is cut, not rounded: 333 of 1000 gives 33 and 999 of 1000 gives
    // 99.
    if (received == expected) return 100;
    if (expected <= 0) return -1; // the server announced no length
    return static_cast<int32_t>(static_cast<double>(received) / static_cast<double>(expected) * 100.0);
}

// True means that the thread was started, not that the archive was unpacked. The file manager
// receives the name just as given, which for a finished download is the bare file name without its
// folder.
bool AsynchronousDownloadProxy::unzipAsynchronouslyFrom(const std::string& archive, const std::string& destination) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.emplace_back([this, archive, destination] {
        if (m_fileMgr) m_fileMgr->unzipFile(archive.c_str(), destination.c_str());
    });
    return true;
}

bool AsynchronousDownloadProxy::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    // Nothing backs the documents folder up on this platform: there is no attribute to set.
    return ContentFiles::fileSize(path) >= 0;
}

// Takes the list under the lock but joins without it, since the workers need m_mutex to finish.
// The loop repeats because a transfer may add an unpacking thread while it is being joined; that
// happens before the transfer ends, so the next pass finds it. It must not be called from a
// worker, for instance in an alert handler, as a thread cannot join itself.
void AsynchronousDownloadProxy::wait() {
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty()) return;
        for (std::thread& t : threads) t.join();
    }
}

} // namespace Kesto
