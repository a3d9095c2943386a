// What the network can do to a click-log report: a server that resets in the middle of the body, sends
// 10 MB, trickles its reply, answers with garbage or a truncated body, or redirects to itself, and a
// port that refuses. Every transfer ends, with the failure path where the reply is not a sound one.
#include "app/ClickReport.h"
#include "services/HttpPageClient.h"
#include "tests/services/LoopbackHttpServer.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

using nudge::test::RefusedLoopbackPort;

namespace {

enum class Fault { ResetMidBody, TenMegabytes, Trickle, Garbage, Truncated, RedirectLoop };

// One connection at a time, each answered by the chosen fault; stops when the test ends.
class FaultServer {
public:
    explicit FaultServer(Fault fault) : m_fault(fault) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        int len = sizeof addr;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(m_listen, 8) == 0 && getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Loop(); });
    }
    ~FaultServer() {
        m_stop = true;
        closesocket(m_listen);
        m_thread.join();
        WSACleanup();
    }
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/click/log?data=eA=="; }
    int Requests() const { return m_requests; }

private:
    void Loop() {
        while (!m_stop) {
            SOCKET s = accept(m_listen, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return;
            Serve(s);
        }
    }
    static bool SendAll(SOCKET s, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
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
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<size_t>(n));
        }
        ++m_requests;
        const std::string reply = "{\"status\":1}";
        switch (m_fault) {
        case Fault::ResetMidBody: {
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n" + reply + std::string(200, ' '));
            ::Sleep(50);
            linger hard{1, 0}; // a reset, not an orderly close
            setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
            break;
        }
        case Fault::TenMegabytes: {
            const std::string body = reply + std::string(10 * 1024 * 1024 - reply.size(), ' ');
            SendAll(s,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            break;
        }
        case Fault::Trickle:
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n");
            for (char c : reply) {
                ::Sleep(200);
                if (!SendAll(s, std::string(1, c)))
                    break;
            }
            break;
        case Fault::Garbage: {
            std::mt19937 rng(static_cast<unsigned>(m_requests));
            std::string junk(3000, '\0');
            for (char& c : junk)
                c = static_cast<char>(rng());
            SendAll(s, junk);
            break;
        }
        case Fault::Truncated:
            SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"stat");
            break;
        case Fault::RedirectLoop:
            SendAll(s, "HTTP/1.1 302 Found\r\nLocation: /click/log?data=eA==\r\nContent-Length: 0\r\n\r\n");
            break;
        }
        shutdown(s, SD_SEND);
        closesocket(s);
    }

    Fault m_fault;
    SOCKET m_listen = INVALID_SOCKET;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

TEST(NetworkFaults, EveryTransferEndsWithTheRightOutcome) {
    struct Case {
        Fault fault;
        const char* name;
        bool ok;       // m_bOk of the page client
        bool reported; // what the click-log reply rule makes of the body
    };
    const Case cases[] = {
        {Fault::ResetMidBody, "reset in the middle of the body", false, true},
        {Fault::TenMegabytes, "10 MB reply", true, true},
        {Fault::Trickle, "reply trickled a byte at a time", true, true},
        {Fault::Garbage, "garbage instead of HTTP", false, false},
        {Fault::Truncated, "body shorter than its length", false, false},
        {Fault::RedirectLoop, "redirect to itself", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultServer server(c.fault);
        CHttpPageClient client;
        client.GetPage(server.Url().c_str());
        ASSERT_NE(client.m_pResponse, nullptr);
        EXPECT_EQ(client.m_pResponse->m_bOk, c.ok) << client.m_pResponse->m_strError;
        if (c.ok) {
            EXPECT_EQ(client.m_pResponse->m_nStatus, 200);
        } else {
            EXPECT_FALSE(client.m_pResponse->m_strError.empty() && client.m_pResponse->m_nStatus == 200);
        }
        if (c.fault == Fault::TenMegabytes) {
            EXPECT_EQ(client.m_pResponse->m_vecBody.size(), 10u * 1024 * 1024);
        }
        // A reset keeps what arrived before it; the reply rule reads those bytes like any other.
        EXPECT_EQ(FetchClickLogReply(server.Url().c_str()), c.reported);
        if (c.fault == Fault::RedirectLoop) {
            // Two transfers, each cut off after its redirect limit instead of running for 30 seconds.
            EXPECT_LE(server.Requests(), 2 * 21);
            EXPECT_GE(server.Requests(), 2 * 2);
        }
    }
}

TEST(NetworkFaults, RefusedPortIsAFailedReport) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/click/log?data=eA==";
    EXPECT_FALSE(FetchClickLogReply(url.c_str()));
}

} // namespace
