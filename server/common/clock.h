#pragma once
// Timestamps as the server stores and sends them: UTC ISO 8601 with "Z".
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo {

using TimePoint = std::chrono::system_clock::time_point;

/// Where a service reads the current time. Services take one so that tests can
/// move time forward (session expiry, sign-in delays) without sleeping.
using Now = std::function<TimePoint()>;

/// The real clock.
TimePoint system_now();

/// "2025-03-05T02:07:03Z" for the given instant, whole seconds.
std::string format_utc_iso(TimePoint when);

/// The current time in the same form.
std::string utc_now_iso();

/// Reads back what format_utc_iso wrote. Nothing for any other text.
std::optional<TimePoint> parse_utc_iso(std::string_view text);

} // namespace tavelo
