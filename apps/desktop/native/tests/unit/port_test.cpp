/*
 * Tests for parse_port and choose_port. parse_port reads an optional text and returns 8787 for
 * anything but an unsigned decimal, with an optional single leading plus and leading zeros
 * allowed, that fits in 16 bits. choose_port must move past a candidate that is already bound on
 * loopback, or that is zero. Occupier holds a real listening socket to keep a port busy.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/app/port.hpp"

namespace oskra {
namespace {

TEST(Port, ParsesTheCandidate) {
    const std::pair<std::optional<std::string_view>, std::uint16_t> cases[] = {
        {std::nullopt, 8787}, {"9100", 9100},  {"+9100", 9100}, {"09100", 9100},
        {"65535", 65535},     {"0", 0},        {"65536", 8787}, {"-1", 8787},
        {"", 8787},           {" 9100", 8787}, {"9100 ", 8787}, {"abc", 8787},
        {"+", 8787},          {"++1", 8787},   {"91a0", 8787},  {"99999999999999999999", 8787},
        {"\xff", 8787},       {"1e3", 8787},   {"0x10", 8787},
    };
    for (const auto& [text, port] : cases) EXPECT_EQ(parse_port(text), port) << (text ? *text : "(absent)");
}

// Holds 127.0.0.1 on a system-assigned port, like another program would.
struct Occupier {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    Occupier() {
        // Zero-initialised, so sin_port is 0 and bind lets the kernel pick a free port.
        // getsockname then reads back the one assigned.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot occupy a loopback port");
        port = ntohs(a.sin_port);
    }
    ~Occupier() { ::close(fd); }
};

TEST(Port, FreeCandidateIsTakenAndBusyOneFallsThrough) {
    std::uint16_t free_port;
    {
        Occupier o;
        free_port = o.port;
        const std::string text = std::to_string(o.port);
        const std::uint16_t chosen = choose_port(text);
        // While the socket holds the port, choose_port must return some other, nonzero port.
        EXPECT_NE(chosen, o.port);
        EXPECT_NE(chosen, 0);
        EXPECT_NE(chosen, 8799);
    }
    // Once the socket is closed the port is free again, and choose_port keeps the candidate as
    // given.
    EXPECT_EQ(choose_port(std::to_string(free_port)), free_port);
}

TEST(Port, ZeroIsTreatedAsBusy) {
    // Port 0 is not taken as a request for any port. It falls through like a busy candidate, and
    // the result must also differ from the default 8787.
    const std::uint16_t chosen = choose_port("0");
    EXPECT_NE(chosen, 0);
    EXPECT_NE(chosen, 8787);
}

}  // namespace
}  // namespace oskra
