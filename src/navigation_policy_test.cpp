/*
 * Lists addresses each policy must accept or refuse. The refused ones include look-alike hosts,
 * user info and a port on the built-in origin, other schemes, script URLs and the empty string.
 */
#include "navigation_policy.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(NavigationPolicy, TopLevelOnlyTheBuiltInOrigin) {
    for (const char* url : {"tavelo://app/", "tavelo://app", "tavelo://app/kho/ton-kho?page=2",
                            "tavelo://app#x", "TAVELO://APP/index.html"}) {
        EXPECT_TRUE(may_load_top_level(url)) << url;
    }
    // blob:, data: and about:blank are refused at the top level even though frames accept them.
    for (const char* url :
         {"tavelo://app.evil.example/", "tavelo://app@evil.example/", "tavelo://app:8080/",
          "tavelo://other/", "http://app/", "https://example.com/", "file:///etc/passwd",
          "data:text/html,<script>1</script>", "blob:tavelo://app/1b2c", "about:blank",
          "javascript:alert(1)", ""}) {
        EXPECT_FALSE(may_load_top_level(url)) << url;
    }
}

TEST(NavigationPolicy, FramesMayAlsoShowDocumentsThePageMade) {
    for (const char* url : {"tavelo://app/viewer.html", "blob:tavelo://app/1b2c",
                            "data:application/pdf;base64,JVBE", "about:blank", "about:srcdoc"}) {
        EXPECT_TRUE(may_load_in_frame(url)) << url;
    }
    // A blob of another origin is refused even though its scheme is allowed, as is an about: page
    // other than blank and srcdoc.
    for (const char* url :
         {"https://example.com/", "http://192.168.1.10:3000/", "blob:https://example.com/1b2c",
          "file:///tmp/a.pdf", "about:config", "javascript:alert(1)"}) {
        EXPECT_FALSE(may_load_in_frame(url)) << url;
    }
}

} // namespace
} // namespace tavelo
