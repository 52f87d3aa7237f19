/*
 * Answers HTTP requests from the same process over a real TCP socket, so that client code runs its
 * full network path in a test. One thread does all the serving: it accepts a connection, reads the
 * request's headers, counts the path and sends the stored reply before it takes the next
 * connection. The routes, the counts and the held flag are shared with the test's thread under one
 * mutex, and a condition variable wakes a request that was held back.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 with an ephemeral port, answering canned replies by path.
// One request per connection; unknown paths answer 404.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace KestoTest {

class LoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    LoopbackHttpServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname() below reads back which one it
        // was.
        addr.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_socket, 8);
        // The thread starts last, when the socket already listens and the members declared after
        // m_thread are built too.
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpServer() {
        // Release comes first: a request still held would keep the thread waiting in handle(), and
        // the join would never return. The socket is closed only after the join, because the
        // thread polls it.
        release();
        m_stop.store(true);
        m_thread.join();
        ::close(m_socket);
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void set(const std::string& path, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes[path] = Reply{status, body};
    }

    // While held, requests are read but not answered.
    void hold() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

    int requestCount(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Indexing adds a zero for a path not asked for yet, which is why this method is not
        // const.
        return m_counts[path];
    }

private:
    void serve() {
        while (!m_stop.load()) {
            pollfd p{m_socket, POLLIN, 0};
            // The 20 ms limit lets an idle thread look at m_stop regularly; a bare accept() would
            // block until the next connection.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            handle(client);
            ::close(client);
        }
    }

    void handle(int client) {
        std::string request;
        char buffer[1024];
        // A request may arrive in several pieces, so reading goes on until the blank line that
        // ends the headers. A client silent for two seconds is dropped without an answer.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // The path stands between the first two spaces: in "GET /a HTTP/1.1" start is 4 and the
        // path is "/a".
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        Reply reply{404, "not found"};
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Counted before the wait, so a test can see a request that is still held.
            ++m_counts[path];
            m_released.wait(lock, [this] { return !m_held; });
            // Looked up after the wait, so a reply set during the hold is the one sent. It is
            // copied so that sending needs no lock.
            if (auto it = m_routes.find(path); it != m_routes.end()) reply = it->second;
        }
        // The length counts the body's bytes. MSG_NOSIGNAL below keeps a client that has hung up
        // from raising SIGPIPE, which would end the test program.
        const std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                                std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    std::map<std::string, Reply> m_routes;
    std::map<std::string, int> m_counts;
};

} // namespace KestoTest
