/*
 * Checks that format_utc_iso and parse_utc_iso round-trip one instant exactly, and that
 * parse_utc_iso rejects empty text, a space separator, a missing Z, month 13, a non-digit and an
 * offset.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(Clock, IsoTimestampsReadBackExactly) {
    const TimePoint when = std::chrono::system_clock::from_time_t(1741140423); // 2025-03-05
    EXPECT_EQ(format_utc_iso(when), "2025-03-05T02:07:03Z");
    EXPECT_EQ(parse_utc_iso("2025-03-05T02:07:03Z"), when);
    for (const char* bad :
         {"", "2025-03-05 02:07:03Z", "2025-03-05T02:07:03", "2025-13-05T02:07:03Z",
          "2025-03-05T02:07:0xZ", "2025-03-05T02:07:03+07:00"}) {
        EXPECT_FALSE(parse_utc_iso(bad)) << bad;
    }
}

} // namespace
} // namespace tavelo
