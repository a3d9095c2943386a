// A loopback HTTP server that answers every request with one chosen fault, each connection on a thread
// of its own; it stops (and ends stalled replies) when it goes.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace nudge::faults {

// Each value selects one branch of Serve; the server answers every request with that same fault.
enum class Fault {
    ResetMidBody,
    TenMegabytes,
    Trickle,
    Garbage,
    Truncated,
    RedirectLoop,
    Stall,
    TrickleSeconds
};

// Every request answered by the chosen fault.
class FaultServer {
public:
    // port 0 picks a free port.
    explicit FaultServer(Fault fault, std::uint16_t port = 0) : m_fault(fault) {
        // Winsock is started here and cleaned up in the destructor, so each server holds its own
        // startup count.
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        // getsockname reads back the port the system chose when port is 0; if bind, listen or
        // getsockname fails, m_port stays 0.
        int len = sizeof addr;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(m_listen, 8) == 0 && getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        // The accept loop runs on its own thread so the constructor returns as soon as the socket
        // listens.
        m_thread = std::thread([this] { Loop(); });
    }
    ~FaultServer() {
        // m_stop is set before the socket closes, so Loop ends on the failing accept and stalled
        // or trickling Serve calls see the flag and finish.
        m_stop = true;
        closesocket(m_listen);
        // The accept thread is joined first so m_connections no longer grows while its threads are
        // joined.
        m_thread.join();
        for (std::thread& t : m_connections)
            t.join();
        WSACleanup();
    }
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    // RedirectLoop's Location names this same path, so a client following redirects keeps coming
    // back to this server.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/click/log?data=eA=="; }
    // Counts every connection whose head reading ended, whether the head was complete or not.
    int Requests() const { return m_requests; }

private:
    void Loop() {
        while (!m_stop) {
            // accept fails once the destructor closes m_listen, which is how Loop ends; m_stop
            // alone cannot wake a blocked accept.
            SOCKET s = accept(m_listen, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return;
            // A stalled or trickling reply must not hold up the next connection.
            m_connections.emplace_back([this, s] { Serve(s); });
        }
    }
    static bool SendAll(SOCKET s, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // Sends in pieces of at most 64 KiB and returns false as soon as send reports an error
            // or sends nothing, so callers can stop early on a closed peer.
            const int n = send(s, bytes.data() + sent,
                               static_cast<int>(std::min<size_t>(bytes.size() - sent, 65536)), 0);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void Serve(SOCKET s) {
        // The request's head, read whole before any answer.
        std::string head;
        char buffer[2048];
        // Reads until the blank line ending the head, until the peer closes, or until 64 KiB has
        // arrived; the fault is sent in every case.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<size_t>(n));
        }
        ++m_requests;
        const std::string reply = "{\"status\":1}";
        switch (m_fault) {
        // Promises 4000 bytes but sends only 212 before the connection is dropped.
        case Fault::ResetMidBody: {
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + reply + std::string(200, ' '));
            ::Sleep(50);
            // With linger on and a zero timeout, the closesocket at the end aborts the connection.
            linger hard{1, 0}; // a reset, not an orderly close
            setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
            break;
        }
        case Fault::TenMegabytes: {
            // The body is padded with spaces to exactly 10 MiB, 10485760 bytes, with the JSON
            // first.
            const std::string body = reply + std::string(10 * 1024 * 1024 - reply.size(), ' ');
            SendAll(s,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            break;
        }
        // Twelve bytes at one per 200 ms, about 2.4 seconds, without checking m_stop.
        case Fault::Trickle:
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n");
            for (char c : reply) {
                ::Sleep(200);
                if (!SendAll(s, std::string(1, c)))
                    break;
            }
            break;
        case Fault::Garbage: {
            // Seeding with the request count makes each request's junk differ from the last while
            // repeating the same way across runs.
            std::mt19937 rng(static_cast<unsigned>(m_requests));
            std::string junk(3000, '\0');
            for (char& c : junk)
                c = static_cast<char>(rng());
            SendAll(s, junk);
            break;
        }
        // Declares 400 bytes, sends six, then closes.
        case Fault::Truncated:
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"stat");
            break;
        case Fault::Stall:
            // The request is read and never answered until the server stops.
            while (!m_stop)
                ::Sleep(20);
            break;
        // One byte a second, about twelve seconds in all, checking m_stop every 20 ms so the
        // destructor is not held up.
        case Fault::TrickleSeconds:
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n");
            for (size_t i = 0; i < reply.size() && !m_stop; ++i) {
                for (int wait = 0; wait < 50 && !m_stop; ++wait)
                    ::Sleep(20); // a byte a second
                if (!SendAll(s, std::string(1, reply[i])))
                    break;
            }
            break;
        case Fault::RedirectLoop:
            SendAll(s, "HTTP/1.1 302 Found\r\nLocation: /click/log?data=eA==\r\nContent-Length: 0\r\n\r\n");
            break;
        }
        // shutdown ends the sending side before the socket is closed.
        shutdown(s, SD_SEND);
        closesocket(s);
    }

    Fault m_fault;
    SOCKET m_listen = INVALID_SOCKET;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    // Atomic because each connection thread increments it while tests read it.
    std::atomic<int> m_requests{0};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};

} // namespace nudge::faults
