/*
 * Checks, case by case, which link addresses external_url_to_open lets through and in what form
 * each one comes back.
 */
#include "url_opener.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

// Accepted addresses come back with only the scheme lowercased and the host and rest untouched.
// Rejected ones cover other schemes, a scheme with no host or with nothing after it, a
// scheme-relative address, and any space, newline or leading blank.
TEST(ExternalUrl, OnlyWebMailAndPhoneAddressesAreOpened) {
    const struct {
        const char* url;
        std::optional<std::string> opened;
    } cases[] = {
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"HTTP://Example.com/", "http://Example.com/"},
        {"mailto:kho@example.com?subject=Phi%E1%BA%BFu",
         "mailto:kho@example.com?subject=Phi%E1%BA%BFu"},
        {"TEL:+84901234567", "tel:+84901234567"},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.com/", std::nullopt},
        {"data:text/html,hi", std::nullopt},
        {"tavelo://app/", std::nullopt},
        {"https:example.com", std::nullopt},
        {"https://", std::nullopt},
        {"mailto:", std::nullopt},
        {"//example.com/", std::nullopt},
        {"https://example.com/a b", std::nullopt},
        {"https://example.com/\n", std::nullopt},
        {" https://example.com/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(external_url_to_open(c.url), c.opened) << c.url;
    }
}

} // namespace
} // namespace tavelo
