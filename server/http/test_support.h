#pragma once
// Helpers for tests that talk to a server over a real socket: a raw HTTP/1.1
// connection, for requests a ready-made client will not send (no
// Content-Length, Expect: 100-continue, two requests on one connection).
#include <map>
#include <optional>
#include <string>

namespace tavelo::http::testing {

struct RawResponse {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes);
    /// Reads one response (headers and Content-Length body). Nothing when the
    /// connection closed or stalled for more than 30 seconds first.
    std::optional<RawResponse> read_response();

  private:
    bool fill();
    int m_fd = -1;
    std::string m_buffer;
};

} // namespace tavelo::http::testing
