#pragma once
// Downloads single files in the background into the documents folder. The address is the
// download base (a setting, empty by default: nothing is fetched until one is set) joined with
// the address given; the file is stored under the address's last component, written under a
// temporary name and renamed, so a cut transfer leaves no half file under the real name. A body
// is complete only when the server marked its end (a length, or chunks): a body that simply
// stops with the connection could be cut short and is refused.
//
// Progress is kept per file name: the bytes received and the bytes the response announced.
// Transfers run on threads of their own; the progress queries may come from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kesto {

class FileMgr;

class AsynchronousDownloadProxy {
public:
    static constexpr int64_t kDefaultTimeoutSeconds = 240;
    // Room reserved for a transfer's data before its response tells the real length.
    static constexpr size_t kInitialCapacity = 10000000;

    // Shows an alert of two text keys (title, message); the default asks the application.
    using AlertHandler = std::function<void(const char* titleKey, const char* messageKey)>;

    // Takes the file manager of the moment (the global one).
    AsynchronousDownloadProxy();
    ~AsynchronousDownloadProxy();
    AsynchronousDownloadProxy(const AsynchronousDownloadProxy&) = delete;
    AsynchronousDownloadProxy& operator=(const AsynchronousDownloadProxy&) = delete;

    // Settings shared by every proxy: the download base address (https, or http on the loopback
    // host) and the time a transfer may stay silent.
    static bool setBaseAddress(const std::string& address);
    static std::string getBaseAddress();
    static void setTimeoutSeconds(int64_t seconds);
    static int64_t getTimeoutSeconds();

    // Starts downloading base + address; after it the file is unpacked to destination through
    // the file manager. False (with the connection-failed alert) when it cannot start.
    bool downloadFileAsynchronously(const std::string& address, const std::string& destination);
    // -1 for a name never downloaded or whose length is unknown; 100 when everything announced
    // arrived; else received / expected x 100, cut to an integer.
    int32_t getDownLoadCompletion(const std::string& fileName);
    // Unpacks archive to destination on a background thread (through the file manager's unzipFile).
    bool unzipAsynchronouslyFrom(const std::string& archive, const std::string& destination);
    // Whether the file is kept out of backups (nothing to mark on this platform).
    bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    void setAlertHandler(AlertHandler handler);
    // Waits for every transfer and unpacking started so far.
    void wait();

    // The file name of an address: the part after its last '/'.
    static std::string fileNameOf(const std::string& address);

private:
    void run(const std::string& url, const std::string& name);
    void fail(const std::string& name, const std::string& url, const std::string& error);
    void alert();

    FileMgr* m_fileMgr;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_data;
    std::map<std::string, int64_t> m_received;
    std::map<std::string, int64_t> m_expected;
    std::map<std::string, std::string> m_destinations;
    std::map<std::string, bool> m_running;
    AlertHandler m_alert;
    std::vector<std::thread> m_threads;
};

} // namespace Kesto
