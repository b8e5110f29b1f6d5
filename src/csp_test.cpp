/*
 * Checks the policy from two sides. parse turns a header into a map from directive name to a set
 * of sources, so the first two tests compare content whatever the order and spacing of sources.
 * The last test pins the exact release text byte for byte. The development table is built from the
 * release one, so a change to any shared directive must show up in both.
 */
#include "csp.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace tavelo {
namespace {

using Directives = std::map<std::string, std::set<std::string>>;

// Parses a policy the way a browser reads it: directives separated by ";",
// the name first, then its sources. A directive given twice is a fault, since
// browsers ignore the second one.
Directives parse(const std::string& policy) {
    Directives directives;
    std::stringstream parts(policy);
    std::string part;
    while (std::getline(parts, part, ';')) {
        std::stringstream words(part);
        std::string name;
        // A trailing ";" leaves a piece with only spaces in it, so no name can be read from it and
        // the piece is skipped rather than counted as a directive.
        if (!(words >> name)) {
            continue;
        }
        // The check has to come before directives[name], which would create the entry and hide the
        // duplicate.
        EXPECT_FALSE(directives.count(name)) << "directive given twice: " << name;
        auto& sources = directives[name];
        std::string source;
        while (words >> source) {
            sources.insert(source);
        }
    }
    return directives;
}

// Sets ignore repeated sources, so a source written twice in the header passes here and is only
// caught by the exact-text test.
const Directives release_table = {
    {"default-src", {"'self'"}},
    {"script-src", {"'self'"}},
    {"style-src", {"'self'", "'unsafe-inline'"}},
    {"img-src", {"'self'", "data:", "blob:", "tavelo:", "tavelo://app", "https:", "http:"}},
    {"font-src", {"'self'", "data:"}},
    {"connect-src", {"'self'", "https:", "http:"}},
    {"frame-src", {"'self'", "blob:", "data:"}},
    {"object-src", {"'self'", "blob:", "data:"}},
    {"worker-src", {"'self'", "blob:"}},
};

TEST(ContentSecurityPolicy, ReleaseBuildHasExactlyTheAllowedSources) {
    EXPECT_EQ(parse(content_security_policy(BuildKind::Release)), release_table);
}

TEST(ContentSecurityPolicy, DevelopmentBuildAddsOnlyTheDevServerSocket) {
    auto expected = release_table;
    expected["connect-src"].insert("ws://localhost:1420");
    EXPECT_EQ(parse(content_security_policy(BuildKind::Development)), expected);
}

TEST(ContentSecurityPolicy, HeaderTextIsStable) {
    EXPECT_EQ(
        content_security_policy(BuildKind::Release),
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' data: blob: tavelo: tavelo://app https: http:; font-src 'self' data:; "
        "connect-src 'self' https: http:; frame-src 'self' blob: data:; "
        "object-src 'self' blob: data:; worker-src 'self' blob:");
}

} // namespace
} // namespace tavelo
