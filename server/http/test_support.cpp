/*
 * A test client that sends raw bytes to a server on the loopback address and reads HTTP/1.1
 * responses back, one at a time. The constructor connects and sets a 30-second receive timeout.
 * `send` writes every byte. `read_response` pulls data through `fill` into `m_buffer` until it has
 * a header block and then a Content-Length body. Bytes past one response stay in `m_buffer` for
 * the next call, so responses sent back to back on one connection are read in order.
 */
#include "test_support.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavelo::http::testing {

// On a failed connect `m_fd` is left at -1, which makes every later `send` and `fill` report
// failure instead of touching a closed descriptor.
RawConnection::RawConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without the receive timeout, a server that never answers would block `recv` and hang the
    // test forever; with it, `recv` fails after 30 seconds.
    timeval tv{30, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    // `::send` may write only part of the buffer, so the loop resumes at `sent`. MSG_NOSIGNAL
    // turns a write to a peer-closed socket into an error return instead of SIGPIPE ending the
    // process.
    while (m_fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

bool RawConnection::fill() {
    char chunk[65536];
    // A result of 0 means the peer closed, and -1 means an error or the receive timeout. Both make
    // `read_response` give up.
    const ssize_t n = m_fd < 0 ? -1 : ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawResponse> RawConnection::read_response() {
    std::size_t end;
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    RawResponse response;
    const std::string head = m_buffer.substr(0, end);
    // Only the head and its blank line are consumed; any body bytes, or the start of a following
    // response, stay buffered.
    m_buffer.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    // In "HTTP/1.1 204 No Content" the code starts at offset 9, so 204 is parsed. A line shorter
    // than 12 bytes cannot hold a three-digit code.
    if (status_line.size() < 12) {
        return std::nullopt;
    }
    response.status = std::atoi(status_line.c_str() + 9);
    while (line_end != std::string::npos) {
        const std::size_t start = line_end + 2;
        // The last header line has no CRLF, because `head` stops before the blank line, so
        // `substr` runs to the end.
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(
            start, line_end == std::string::npos ? std::string::npos : line_end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Names are lower-cased so lookups ignore case. A repeated header keeps its last value.
        response.headers[name] = value;
    }
    // With no Content-Length, the body is taken as empty and nothing more is read.
    const std::size_t length = response.headers.count("content-length")
                                   ? std::stoul(response.headers["content-length"])
                                   : 0;
    while (m_buffer.size() < length) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    response.body = m_buffer.substr(0, length);
    m_buffer.erase(0, length);
    return response;
}

} // namespace tavelo::http::testing
