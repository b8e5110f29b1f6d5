/*
 * Tests the address rules through their outputs. It covers form encoding of each byte class and of
 * UTF-8 text, query order, the joining of address and path, the single error for every rejected
 * address, and origin comparison by scheme, host and port.
 */
#include "net/address.h"

#include <gtest/gtest.h>

namespace tavelo::net {
namespace {

TEST(FormEncode, SpacesBecomePlusAndReservedBytesArePercentEncoded) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a b", "a+b"},
        {"AZaz09*-._", "AZaz09*-._"},
        {"&=?/#+%", "%26%3D%3F%2F%23%2B%25"},
        {"~!'()", "%7E%21%27%28%29"},
        {"Kho Hà Nội", "Kho+H%C3%A0+N%E1%BB%99i"},
        {"", ""},
    };
    // Multi-byte letters are encoded one byte at a time, and the empty text stays empty.
    for (const auto& c : cases) {
        EXPECT_EQ(form_encode(c.text), c.encoded) << c.text;
    }
}

TEST(QueryString, KeysInByteOrder) {
    // The map sorts "all" before "q", so the text order differs from the order written in the
    // call.
    EXPECT_EQ(query_string({{"q", "a b"}, {"all", "true"}}), "all=true&q=a+b");
    // Upper case letters sort before lower case ones, and byte order is not
    // the order of a Vietnamese reader.
    EXPECT_EQ(query_string({{"page", "1"}, {"Z", "z"}, {"pageSize", "20"}, {"é", "1"}}),
              "Z=z&page=1&pageSize=20&%C3%A9=1");
    EXPECT_EQ(query_string({}), "");
}

TEST(RequestUrl, JoinsTheAddressAndThePath) {
    const struct {
        const char* base;
        const char* path;
        const char* url;
    } cases[] = {
        {"http://h:1///", "/stock", "http://h:1/stock"},
        {"  http://10.0.0.5:3000/api/ \n", "//reports/stock-card",
         "http://10.0.0.5:3000/api/reports/stock-card"},
        {"https://kho.example.vn", "", "https://kho.example.vn"},
        {"HTTPS://kho.example.vn/", "health", "HTTPS://kho.example.vn/health"},
    };
    // These cover white space around the address, runs of slashes on both sides of the join, an
    // empty path, and an upper-case scheme that survives into the result.
    for (const auto& c : cases) {
        const auto url = request_url(c.base, c.path);
        ASSERT_TRUE(url) << c.base;
        EXPECT_EQ(*url, c.url);
    }
    // The query follows the path after "?", its keys in byte order and its space encoded as "+".
    EXPECT_EQ(request_url("http://h", "/x", {{"q", "a b"}, {"all", "true"}}).value(),
              "http://h/x?all=true&q=a+b");
}

TEST(RequestUrl, OnlyAbsoluteHttpAddressesWithAHostAreAccepted) {
    const CommandError invalid{ErrorKind::Data, std::nullopt, "Địa chỉ máy chủ không hợp lệ"};
    // Rejected are addresses without a scheme, with a scheme other than http or https, blank ones,
    // a script URL, and a host containing a space.
    for (const char* base : {"ftp://h/", "file:///tmp", "h:3000", "kho.example.vn", "", "   ",
                             "javascript:alert(1)", "http://a b/"}) {
        const auto url = request_url(base, "stock");
        ASSERT_FALSE(url) << base;
        EXPECT_EQ(url.error(), invalid) << base;
    }
}

TEST(Origin, SameSchemeHostAndPort) {
    // Letter case and the default port 80 do not change the origin; a different scheme, port or
    // host does, and text that does not parse gives the empty string.
    EXPECT_EQ(origin_of("HTTP://Kho.Example.vn/a"), origin_of("http://kho.example.vn:80/b?c"));
    EXPECT_NE(origin_of("http://kho.example.vn/"), origin_of("https://kho.example.vn/"));
    EXPECT_NE(origin_of("http://127.0.0.1:3000/"), origin_of("http://127.0.0.1:3001/"));
    EXPECT_NE(origin_of("http://kho.example.vn/"), origin_of("http://kho.example.vn.evil/"));
    EXPECT_EQ(origin_of("not a url"), "");
}

} // namespace
} // namespace tavelo::net
