// What the network can do to a click-log report: a server that resets in the middle of the body, sends
// 10 MB, trickles its reply, answers with garbage or a truncated body, or redirects to itself, and a
// port that refuses. Every transfer ends, with the failure path where the reply is not a sound one.
#include "app/ClickReport.h"
#include "services/HttpPageClient.h"
#include "tests/faults/FaultServer.h"
#include "tests/services/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nudge::test::RefusedLoopbackPort;
using namespace nudge::faults;

namespace {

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
