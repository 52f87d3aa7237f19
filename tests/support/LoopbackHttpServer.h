/*
 * Accepts connections on one thread and serves each on a thread of its own, so that a held or
 * trickled response does not keep other requests waiting. A serving thread reads the request head,
 * copies the route under the mutex and writes the response from that copy. The same mutex guards
 * the routes, the counters, the release flag and the list of connection threads. Shutdown goes in
 * a fixed order: stop accepting, wake the held responses, join the connection threads, close the
 * listener.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 (a free port) for the tests of the download code. Each
// route answers with a status, a body and a way of sending it: whole with its length, without a
// length, cut after some bytes (the connection closes early, with or without a length), held
// after some bytes until the test releases it, in chunks (HTTP/1.1), trickled a byte at a time,
// or as a redirect. Requests are counted per path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KestoTest {

class LoopbackHttpServer {
public:
    enum class Mode { Whole,
                      NoLength,
                      NegativeLength,
                      Cut,
                      CutWithoutLength,
                      Hold,
                      HoldWithoutLength,
                      Chunked,
                      Trickle };

    struct Route {
        int status = 200;
        std::string body;
        Mode mode = Mode::Whole;
        size_t sendBefore = 0; // Cut and Hold: bytes sent before cutting or holding; Trickle: ms between bytes
        std::string location;  // redirects (status 3xx)

        static Route sent(std::string body, Mode mode, size_t before) {
            Route r;
            r.body = std::move(body);
            r.mode = mode;
            r.sendBefore = before;
            return r;
        }
        static Route redirect(int status, std::string location, std::string body = "") {
            Route r;
            r.status = status;
            r.location = std::move(location);
            r.body = std::move(body);
            return r;
        }
    };

    LoopbackHttpServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname reads the chosen one back after the
        // bind.
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because the loop uses the listening socket at once.
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttpServer() {
        m_stopping = true;
        release();
        // The acceptor is joined before the list is taken, so no connection thread can be added
        // after the swap.
        m_acceptor.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The threads are joined from a local list with the mutex free, because serve locks it
            // to look up its route and to wake from a hold; joining under the lock could deadlock.
            connections.swap(m_connections);
        }
        for (std::thread& t : connections) t.join();
        ::close(m_listener);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    void route(const std::string& path, Route r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces an earlier route of the same path. A response already under way keeps the copy
        // it took.
        m_routes[path] = std::move(r);
    }
    void route(const std::string& path, const std::string& body) {
        Route r;
        r.body = body;
        route(path, std::move(r));
    }

    int requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests[path];
    }

    // Lets every held response finish.
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is never set back, so held routes requested after the release are sent through
        // without a pause.
        m_released = true;
        m_holdChanged.notify_all();
    }

private:
    void acceptLoop() {
        while (!m_stopping) {
            pollfd p{m_listener, POLLIN, 0};
            // The 50 ms limit lets the loop look at m_stopping again; a bare accept would block
            // until the next client came.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.emplace_back([this, client] { serve(client); });
        }
    }

    static void sendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that has hung up into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    void serve(int client) {
        std::string request;
        char buffer[2048];
        // The head can arrive in several pieces, so reading goes on until its blank line or until
        // the client closes. A request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // The path is what stands between the first two spaces: in "GET /a HTTP/1.0" start is 4
        // and the next space is at 6, giving "/a". A query string stays part of the path, for
        // routes and counters alike.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        Route r;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_requests[path];
            auto it = m_routes.find(path);
            found = it != m_routes.end();
            if (found) r = it->second;
        }
        if (!found) {
            // The route is still the default one here, so the 404 goes out whole and with its
            // length.
            r.status = 404;
            r.body = "missing";
        }
        std::string head = std::string(r.mode == Mode::Chunked ? "HTTP/1.1 " : "HTTP/1.0 ") + std::to_string(r.status) +
                           " X\r\nConnection: close\r\n";
        if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
        switch (r.mode) {
        case Mode::NoLength:
        case Mode::CutWithoutLength:
        case Mode::HoldWithoutLength: break;
        case Mode::Chunked: head += "Transfer-Encoding: chunked\r\n"; break;
        case Mode::NegativeLength: head += "Content-Length: -5\r\n"; break;
        // Cut and Hold also announce the full size: a body of 10 bytes cut after 4 still says 10,
        // which is how the client can tell that the rest is absent.
        default: head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n"; break;
        }
        head += "\r\n";
        sendAll(client, head);
        if (r.mode == Mode::Cut || r.mode == Mode::CutWithoutLength) {
            sendAll(client, r.body.substr(0, r.sendBefore));
        } else if (r.mode == Mode::Chunked) {
            char size[32];
            // Pieces of 7 bytes make even short bodies span several chunks: 16 bytes go out as 7,
            // 7 and 2, each after its size in hex. The zero-size chunk ends the body, and is all
            // that an empty one sends.
            for (size_t at = 0; at < r.body.size(); at += 7) {
                const std::string piece = r.body.substr(at, 7);
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                sendAll(client, size + piece + "\r\n");
            }
            sendAll(client, "0\r\n\r\n");
        } else if (r.mode == Mode::Trickle) {
            // Checking m_stopping for each byte keeps the destructor from waiting for a long body;
            // the response then ends short.
            for (size_t at = 0; at < r.body.size() && !m_stopping; ++at) {
                sendAll(client, r.body.substr(at, 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(r.sendBefore));
            }
        } else if (r.mode == Mode::Hold || r.mode == Mode::HoldWithoutLength) {
            sendAll(client, r.body.substr(0, r.sendBefore));
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate covers a release that came before this wait, and m_stopping frees the
            // thread at shutdown.
            m_holdChanged.wait(lock, [this] { return m_released || m_stopping; });
            // Sending can block on a slow client, so the mutex is given back first for the other
            // connections.
            lock.unlock();
            // sendBefore must not be larger than the body: substr throws when it starts past the
            // end, while an equal value just leaves nothing to send.
            sendAll(client, r.body.substr(r.sendBefore));
        } else {
            sendAll(client, r.body);
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_holdChanged;
    bool m_released = false;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
    std::vector<std::thread> m_connections;
};

} // namespace KestoTest
