#pragma once
// One line per request on the server's log: time, client address, method,
// path, status and duration. Never the query string, a header or a body,
// since those can carry tokens, passwords and business data.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::http {

struct AccessEntry {
    std::chrono::system_clock::time_point when;
    std::string_view client_address;
    std::string_view method;
    /// The request target; everything from "?" on is left out of the line.
    std::string_view target;
    int status = 0;
    /// Unknown for requests the server could not even parse.
    std::optional<std::chrono::steady_clock::duration> duration;
};

std::string format_access_line(const AccessEntry& entry);

/// Escapes control characters (and backslashes) so that text from a request
/// cannot forge or garble log lines.
std::string escape_log_text(std::string_view text);

/// Writes whole lines to a stream from many threads without interleaving them.
class LogSink {
  public:
    explicit LogSink(std::FILE* out) : m_out(out) {}
    void write_line(std::string_view line);

  private:
    std::mutex m_mutex;
    std::FILE* m_out;
};

} // namespace tavelo::http
