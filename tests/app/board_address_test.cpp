// The --board address: http, a host (a name, a dotted address or a bracketed IPv6 one) and an
// optional port; anything else is refused with the message that shows the form.
#include <gtest/gtest.h>

#include <string>

#include "app/BoardClient.h"

namespace {

TEST(BoardAddress, TheFormsTakenAndRefused) {
    struct Case {
        const char* url;
        bool taken;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8787", true, "127.0.0.1", 8787},
        {"http://board.example/", true, "board.example", 80},
        {"http://localhost", true, "localhost", 80},
        {"http://[::1]:8787/", true, "::1", 8787},
        {"http://host:65535", true, "host", 65535},
        {"https://host:8787", false, "", 0},
        {"http://", false, "", 0},
        {"http://[]:80", false, "", 0},
        {"http://[::1", false, "", 0},
        {"http://host:", false, "", 0},
        {"http://host:123456", false, "", 0},
        {"http://host:0", false, "", 0},
        {"http://host:99999", false, "", 0},
        {"http://host//", false, "", 0},
        {"http://host/path", false, "", 0},
        {"http://ho st", false, "", 0},
        {"http://h\xc3\xa9st", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host, error;
        int port = 0;
        const bool taken = tiltyard::app::ParseBoardAddress(c.url, host, port, error);
        EXPECT_EQ(taken, c.taken) << c.url;
        if (c.taken) {
            EXPECT_EQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        } else {
            EXPECT_NE(error.find("--board"), std::string::npos) << c.url;
        }
    }
}

}  // namespace
