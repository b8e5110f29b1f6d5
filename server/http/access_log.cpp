/*
 * Builds one access log line from an AccessEntry and writes lines to a shared stream under a
 * mutex. Fields from the request pass through the escaping helper, the target is cut at the first
 * '?', and empty fields print as '-'.
 */
#include "access_log.h"

#include "common/clock.h"

namespace tavelo::http {

namespace {

// A request line can hold any byte but a space; control characters are
// escaped so that a crafted path cannot forge or garble log lines.
void append_escaped(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            out += "\\x";
            // Each escaped byte becomes four characters: a tab (0x09) is written as \x09 and a
            // backslash as \x5c, so an escape in the log cannot be confused with literal text.
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0f];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string escape_log_text(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

std::string format_access_line(const AccessEntry& entry) {
    std::string line = format_utc_iso(entry.when);
    line += ' ';
    append_escaped(line, entry.client_address.empty() ? "-" : entry.client_address);
    line += ' ';
    append_escaped(line, entry.method.empty() ? "-" : entry.method);
    line += ' ';
    std::string_view path = entry.target.substr(0, entry.target.find('?'));
    append_escaped(line, path.empty() ? "-" : path);
    line += ' ';
    line += std::to_string(entry.status);
    line += ' ';
    if (entry.duration) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(*entry.duration).count();
        char text[32];
        // Microseconds are shown as milliseconds with one decimal: 1534 microseconds prints as
        // 1.5ms.
        std::snprintf(text, sizeof text, "%.1fms", static_cast<double>(micros) / 1000.0);
        line += text;
    } else {
        line += '-';
    }
    return line;
}

void LogSink::write_line(std::string_view line) {
    std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), m_out);
    std::fputc('\n', m_out);
    // Flushing after each line makes it visible at once, before the lock is released.
    std::fflush(m_out);
}

} // namespace tavelo::http
