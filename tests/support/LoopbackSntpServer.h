/*
 * Answers time requests over UDP from a single thread, which polls the main socket, copies the
 * current script under the mutex and sends one packet per scripted entry. Each packet is first
 * built as a proper answer and then altered in one respect by its kind, so a client's refusal can
 * be put down to that one difference. A second socket exists only to answer from a different port.
 * The script can be replaced while the thread runs, and the stop flag and request counter are
 * atomic.
 */
#pragma once
// A network time responder on 127.0.0.1 (a free UDP port) for the tests of the time client. Each
// request is answered with the scripted replies in order: a proper answer carrying a given time,
// or one of the faulty kinds a client must ignore. Requests are counted.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace KestoTest {

class LoopbackSntpServer {
public:
    enum class Reply { Valid,
                       Short,
                       ClientMode,
                       Stratum0,
                       Stratum16,
                       ZeroTransmit,
                       OtherOriginate,
                       OtherPort };

    struct Scripted {
        Reply kind = Reply::Valid;
        int64_t unixSeconds = 0; // the time it carries
    };

    LoopbackSntpServer() {
        m_socket = openSocket(&m_port);
        m_other = openSocket(nullptr);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackSntpServer() {
        m_stop.store(true);
        // The thread sees the flag after its current poll, which waits 20 ms at most. It must be
        // joined before the sockets it uses are closed.
        m_thread.join();
        ::close(m_socket);
        ::close(m_other);
    }
    LoopbackSntpServer(const LoopbackSntpServer&) = delete;
    LoopbackSntpServer& operator=(const LoopbackSntpServer&) = delete;

    uint16_t port() const { return m_port; }
    int requests() const { return m_requests.load(); }
    // Replies to every later request; an empty script answers nothing.
    void script(std::vector<Scripted> replies) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The whole script is replaced. It is not used up by requests: two entries mean two
        // packets for each request.
        m_script = std::move(replies);
    }
    void answer(int64_t unixSeconds) { script({{Reply::Valid, unixSeconds}}); }

private:
    static int openSocket(uint16_t* port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so the system assigns a free one, read back
        // below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        if (port) *port = ntohs(address.sin_port);
        return fd;
    }

    static void putStamp(uint8_t* p, uint64_t value) {
        // Writes the value in network byte order, lowest byte last: 0x0102 puts 2 in p[7], 1 in
        // p[6] and zeros before them.
        for (int i = 7; i >= 0; --i) {
            p[i] = static_cast<uint8_t>(value & 0xff);
            value >>= 8;
        }
    }

    void serve() {
        while (!m_stop.load()) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            uint8_t request[128];
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t size =
                ::recvfrom(m_socket, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            // 48 bytes is the length of the basic NTP header. Anything shorter is neither counted
            // nor answered, and the copy from offset 40 below relies on it.
            if (size < 48) continue;
            // Counted before any reply goes out, so a client that has its answer already finds the
            // request in the count.
            m_requests.fetch_add(1);
            std::vector<Scripted> replies;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                replies = m_script;
            }
            for (const Scripted& scripted : replies) {
                uint8_t reply[48] = {};
                reply[0] = (4 << 3) | 4; // version 4, server
                reply[1] = 2;
                std::memcpy(reply + 24, request + 40, 8); // originate = the request's transmit time
                // NTP counts seconds from 1900, 2208988800 before the Unix epoch, in the upper 32
                // bits; the lower half, the fraction, stays 0. Unix time 0 thus gives 2208988800
                // in the upper half. From Unix time 2085978496 on, the shift drops the overflow
                // and the seconds start again at 0, as the 32-bit field does.
                const uint64_t stamp = static_cast<uint64_t>(scripted.unixSeconds + 2208988800LL) << 32;
                // The receive and transmit times are equal, so the server appears to spend no time
                // on the request.
                putStamp(reply + 32, stamp);
                putStamp(reply + 40, stamp);
                size_t length = sizeof(reply);
                int socket = m_socket;
                switch (scripted.kind) {
                case Reply::Valid: break;
                // One byte less than the full header.
                case Reply::Short: length = 47; break;
                case Reply::ClientMode: reply[0] = (4 << 3) | 3; break;
                case Reply::Stratum0: reply[1] = 0; break;
                case Reply::Stratum16: reply[1] = 16; break;
                case Reply::ZeroTransmit: std::memset(reply + 40, 0, 8); break;
                // Byte 31 is the last of the echoed originate time; an XOR with a nonzero value is
                // certain to change it.
                case Reply::OtherOriginate: reply[31] ^= 0x5a; break;
                // The packet itself stays valid; only its source port differs from the one the
                // client asked.
                case Reply::OtherPort: socket = m_other; break;
                }
                ::sendto(socket, reply, length, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        }
    }

    int m_socket = -1;
    int m_other = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::vector<Scripted> m_script;
    std::thread m_thread;
};

} // namespace KestoTest
