/*
 * Wall-clock helpers that format and parse UTC timestamps in the fixed form
 * "YYYY-MM-DDTHH:MM:SSZ", with whole seconds only. utc_now_iso joins system_now and
 * format_utc_iso.
 */
#include "clock.h"

#include <cstdio>
#include <ctime>

namespace tavelo {

TimePoint system_now() {
    return std::chrono::system_clock::now();
}

std::string format_utc_iso(TimePoint when) {
    // to_time_t drops fractions of a second, so two times within the same second format the same.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    // gmtime_r splits the time as UTC regardless of the local time zone.
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string utc_now_iso() {
    return format_utc_iso(system_now());
}

std::optional<TimePoint> parse_utc_iso(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM:SSZ": 20 characters with the separators in place.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    const auto hour = number(11, 2);
    const auto minute = number(14, 2);
    const auto second = number(17, 2);
    // Seconds may reach 60 so that a leap second is accepted.
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    std::tm parts{};
    // For "2024-01-01T00:00:00Z" this gives tm_year 124 and tm_mon 0, the offsets std::tm expects.
    parts.tm_year = *year - 1900;
    parts.tm_mon = *month - 1;
    parts.tm_mday = *day;
    parts.tm_hour = *hour;
    parts.tm_min = *minute;
    parts.tm_sec = *second;
    // timegm reads the parts as UTC, matching the Z suffix.
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

} // namespace tavelo
