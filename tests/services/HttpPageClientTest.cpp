// CHttpPageClient against a loopback server: what each kind of reply leaves in the response record.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "services/HttpPageClient.h"
#include "tests/services/LoopbackHttpServer.h"

using nudge::test::CannedReply;
using nudge::test::HttpResponse;
using nudge::test::LoopbackHttpServer;
using nudge::test::SeenRequest;

namespace {

// The length argument keeps all 7 bytes. Built from the literal alone, the string would stop at
// the first NUL and hold only "a".
const std::string kZeroBody("a\0b\0\0c\0", 7);

// Maps each request target to a canned reply. An unknown target gets a 500, so a wrong path shows
// up as a failed case.
CannedReply Route(const SeenRequest& request) {
    const std::string& t = request.target;
    if (t == "/ok")
        return {HttpResponse(200, "OK", "hello, page"), false};
    if (t == "/empty")
        return {HttpResponse(200, "OK", ""), false};
    if (t == "/moved")
        return {HttpResponse(302, "Found", "moved", "Location: /ok\r\n"), false};
    if (t == "/nocontent")
        return {HttpResponse(204, "No Content", "ignored by rule"), false};
    if (t == "/missing")
        return {HttpResponse(404, "Not Found", "no such page"), false};
    if (t == "/zeros")
        return {HttpResponse(200, "OK", kZeroBody), false};
    if (t == "/created")
        return {HttpResponse(201, "Created", "made"), false};
    if (t == "/limit")
        return {HttpResponse(200, "OK", std::string(1000, 'b')), false};
    if (t == "/endless") {
        // With no Content-Length and Connection: close, the body has no set end. Because endless
        // is set, the server streams filler after these bytes until the client goes or the server
        // stops.
        CannedReply reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"status\":1,", false};
        reply.endless = true;
        return reply;
    }
    if (t == "/form")
        return {HttpResponse(200, "OK", request.body), false};
    return {HttpResponse(500, "Server Error", "unexpected"), false};
}

// Copies the body bytes into a string so the comparison covers embedded NULs.
std::string BodyOf(const CHttpPageResponse& response) {
    return std::string(response.m_vecBody.begin(), response.m_vecBody.end());
}

class HttpPageClientTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port. A failed start ends the test at once, and the
    // server's destructor stops it after each test.
    void SetUp() override { ASSERT_TRUE(m_server.Start(0, Route)); }
    LoopbackHttpServer m_server;
};

TEST_F(HttpPageClientTest, RepliesLeaveStatusFlagAndBodyAsReceived) {
    // clang-format off
    struct Case {
        const char* path;
        bool ok;
        int status;
        std::string body;
    } cases[] = {
        {"/ok", true, 200, "hello, page"},
        {"/empty", true, 200, ""},
        {"/moved", true, 200, "hello, page"}, // the redirect is followed
        {"/missing", false, 404, "no such page"},
        {"/created", false, 201, "made"}, // only 200 is success
        {"/zeros", true, 200, kZeroBody},
        // bytes, not text
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets a new client, so no request or response record carries over from the case
        // before.
        CHttpPageClient client;
        const std::string url = m_server.BaseUrl() + c.path;
        client.GetPage(url.c_str());
        ASSERT_NE(client.m_pResponse, nullptr);
        const CHttpPageResponse& r = *client.m_pResponse;
        EXPECT_EQ(r.m_bOk, c.ok);
        EXPECT_EQ(r.m_nStatus, c.status);
        EXPECT_EQ(BodyOf(r), c.body);
        // A reply with a status other than 200 brings no error text of libcurl's.
        EXPECT_EQ(r.m_strError, "");
        // The response points back at the request record the client owns, which keeps the method
        // and the URL exactly as passed.
        EXPECT_EQ(r.m_pRequest, client.m_pRequest.get());
        ASSERT_NE(client.m_pRequest, nullptr);
        EXPECT_EQ(client.m_pRequest->m_nMethod, CHttpPageRequest::kMethodGet);
        EXPECT_EQ(client.m_pRequest->m_strUrl, url);
        EXPECT_NE(client.m_dwThreadId, 0u);
    }
}

TEST_F(HttpPageClientTest, NoContentIsFailureWithItsStatus) {
    // HTTP gives a 204 reply no body, so libcurl delivers none of what the server sent after it.
    CHttpPageClient client;
    client.GetPage((m_server.BaseUrl() + "/nocontent").c_str());
    ASSERT_NE(client.m_pResponse, nullptr);
    EXPECT_FALSE(client.m_pResponse->m_bOk);
    EXPECT_EQ(client.m_pResponse->m_nStatus, 204);
    EXPECT_EQ(client.m_pResponse->m_strError, "");
}

TEST_F(HttpPageClientTest, RequestCarriesNoHeadersOfItsOwnBeyondLibcurlDefaults) {
    CHttpPageClient client;
    client.GetPage((m_server.BaseUrl() + "/ok?data=a+b/c=").c_str());
    // The server records each request before it sends the reply. The wait returns at once when the
    // request is already recorded and gives up after 5 s.
    ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
    const SeenRequest seen = m_server.Requests().front();
    EXPECT_EQ(seen.method, "GET");
    // The '+', '/' and '=' in the query arrive as written, not re-encoded.
    EXPECT_EQ(seen.target, "/ok?data=a+b/c=");
    // The search is case-sensitive and covers the whole header block the server kept.
    EXPECT_EQ(seen.headers.find("User-Agent"), std::string::npos) << seen.headers;
}

TEST_F(HttpPageClientTest, PostSendsTheFormFieldsInOrder) {
    CHttpPageClient client;
    client.m_vecFormFields.push_back({"first", "one"});
    client.m_vecFormFields.push_back({"second", "two words"});
    client.PostPage((m_server.BaseUrl() + "/form").c_str());
    ASSERT_NE(client.m_pResponse, nullptr);
    EXPECT_TRUE(client.m_pResponse->m_bOk);
    EXPECT_EQ(client.m_pRequest->m_nMethod, CHttpPageRequest::kMethodPost);
    ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
    const SeenRequest seen = m_server.Requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_NE(seen.headers.find("multipart/form-data"), std::string::npos);
    // The order of the two name= markers in the multipart body shows the fields went out in the
    // order they were added.
    const size_t first = seen.body.find("name=\"first\"");
    const size_t second = seen.body.find("name=\"second\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(seen.body.find("two words"), std::string::npos);
}

// The caller's limit on the body: a reply up to it arrives whole, one byte more or one without end fails
// the transfer, keeping no more than the limit.
TEST_F(HttpPageClientTest, BodyPastTheCallersLimitFailsTheTransfer) {
    // clang-format off
    struct Case {
        const char* path;
        std::size_t limit;
        bool ok;
    } cases[] = {
        {"/limit", 0, true},
        {"/limit", 1000, true},
        {"/limit", 999, false},
        {"/endless", 1000, false},
        {"/endless", 64 * 1024, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        CHttpPageClient client;
        // m_nMaxBodySize caps the reply body. The 1000-byte body is tried with no limit, at the
        // limit and one byte over it. The endless reply is tried against a small limit and 64 KiB,
        // which a single 65536-byte filler send already passes.
        client.m_nMaxBodySize = c.limit;
        client.GetPage((m_server.BaseUrl() + c.path).c_str());
        ASSERT_NE(client.m_pResponse, nullptr);
        const CHttpPageResponse& r = *client.m_pResponse;
        EXPECT_EQ(r.m_bOk, c.ok);
        if (c.ok) {
            // With limit 0 the whole body arrives too, as the first case expects.
            EXPECT_EQ(r.m_vecBody.size(), 1000u);
        } else {
            // A failed transfer keeps at most limit bytes, reports status -1 and names the limit
            // in its error text.
            EXPECT_LE(r.m_vecBody.size(), c.limit);
            EXPECT_EQ(r.m_nStatus, -1);
            EXPECT_EQ(r.m_strError,
                      "the reply body passed the limit of " + std::to_string(c.limit) + " bytes");
        }
    }
}

TEST(HttpPageClientFailure, RefusedPortGivesErrorTextAndNoStatus) {
    // The port was bound and then released, so the connection is refused and no HTTP status is
    // ever read.
    const std::uint16_t port = nudge::test::RefusedLoopbackPort();
    ASSERT_NE(port, 0);
    CHttpPageClient client;
    client.GetPage(("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
    ASSERT_NE(client.m_pResponse, nullptr);
    EXPECT_FALSE(client.m_pResponse->m_bOk);
    EXPECT_EQ(client.m_pResponse->m_nStatus, -1);
    EXPECT_FALSE(client.m_pResponse->m_strError.empty());
    EXPECT_TRUE(client.m_pResponse->m_vecBody.empty());
}

TEST(HttpPageClientFailure, MalformedUrlFailsWithText) {
    CHttpPageClient client;
    client.GetPage("ftp:/\x01not a url");
    ASSERT_NE(client.m_pResponse, nullptr);
    EXPECT_FALSE(client.m_pResponse->m_bOk);
    // No reply is read, so the status stays -1, and the error text must still say something.
    EXPECT_EQ(client.m_pResponse->m_nStatus, -1);
    EXPECT_FALSE(client.m_pResponse->m_strError.empty());
}

TEST(HttpPageClientDefaults, ConstructionGivesTheDocumentedValues) {
    CHttpPageClient client;
    EXPECT_EQ(client.m_nConnectTimeout, 30);
    EXPECT_EQ(client.m_nTimeout, 60);
    EXPECT_EQ(client.m_dwThreadId, 0u);
    // m_hThread tests false, so no thread handle exists before GetPage or PostPage is called.
    EXPECT_FALSE(client.m_hThread);
    EXPECT_EQ(client.m_pRequest, nullptr);
    EXPECT_EQ(client.m_pResponse, nullptr);
    CHttpPageRequest request;
    EXPECT_EQ(request.m_nMethod, CHttpPageRequest::kMethodNone);
    // A response built from a request starts as a failure with status -1, the same values a
    // transfer leaves when it never got a status.
    CHttpPageResponse response(&request);
    EXPECT_FALSE(response.m_bOk);
    EXPECT_EQ(response.m_nStatus, -1);
}

// Mutated replies from a server: the client must end every transfer, never crash, and report success
// only for a reply that really is 200.
TEST(HttpPageClientBadInput, MutatedRepliesEndCleanly) {
    // The seeds are a plain 200, a redirect to /final, a chunked body and an HTTP/1.0 404 whose
    // body runs until close, so the mutations hit each way a body can be framed.
    const std::string seeds[] = {
        HttpResponse(200, "OK", "{\"status\":1}"),
        HttpResponse(302, "Found", "x", "Location: /final\r\n"),
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.0 404 Not Found\r\n\r\nbody until close",
    };
    // A fixed seed gives the same mutations on every test run.
    std::mt19937 random(20261211u);
    std::mutex mutex;
    std::string current;
    LoopbackHttpServer server;
    // The handler runs on the server's connection threads, so current is read under the same mutex
    // the loop writes it under.
    ASSERT_TRUE(server.Start(0, [&](const SeenRequest& request) {
        // Only the first request gets the mutated reply, so a redirect cannot loop back into it.
        if (request.target != "/")
            return CannedReply{HttpResponse(200, "OK", "final"), false};
        std::lock_guard<std::mutex> lock(mutex);
        return CannedReply{current, false};
    }));
    const auto deadline = GetTickCount64() + 5000;
    int runs = 0;
    // The loop makes at most 400 runs and stops at 5 s. The check at the end still asks for more
    // than 20 runs.
    for (; runs < 400 && GetTickCount64() < deadline; ++runs) {
        std::string reply = seeds[runs % 4];
        // Each reply gets 1 to 6 edits: replace a byte, erase 1 to 8 bytes (erase stops at the
        // end), insert a byte, or truncate at the chosen place. Editing stops once the reply is
        // empty.
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !reply.empty(); ++e) {
            const size_t at = random() % reply.size();
            switch (random() % 4) {
            case 0:
                reply[at] = static_cast<char>(random() & 0xFF);
                break;
            case 1:
                reply.erase(at, 1 + random() % 8);
                break;
            case 2:
                reply.insert(at, 1, static_cast<char>(random() & 0xFF));
                break;
            default:
                reply.resize(at);
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = reply;
        }
        CHttpPageClient client;
        client.GetPage((server.BaseUrl() + "/").c_str());
        ASSERT_NE(client.m_pResponse, nullptr) << "run " << runs;
        // Success and status 200 must go together. An ok response with another status, or a
        // failure carrying 200, fails the run.
        if (client.m_pResponse->m_bOk)
            EXPECT_EQ(client.m_pResponse->m_nStatus, 200) << "run " << runs;
        else
            EXPECT_NE(client.m_pResponse->m_nStatus, 200) << "run " << runs;
    }
    EXPECT_GT(runs, 20);
}

} // namespace
