#pragma once
// Timestamps as the server stores and sends them: UTC ISO 8601 with "Z".
#include <chrono>
#include <string>

namespace tavelo {

/// "2025-03-05T02:07:03Z" for the given instant, whole seconds.
std::string format_utc_iso(std::chrono::system_clock::time_point when);

/// The current time in the same form.
std::string utc_now_iso();

} // namespace tavelo
