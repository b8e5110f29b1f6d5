#include "clock.h"

#include <cstdio>
#include <ctime>

namespace tavelo {

std::string format_utc_iso(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string utc_now_iso() {
    return format_utc_iso(std::chrono::system_clock::now());
}

} // namespace tavelo
