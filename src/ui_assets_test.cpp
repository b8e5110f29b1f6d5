/*
 * Checks MIME selection by extension and the mapping of request paths onto a small in-memory set
 * of packed files. The fixture's exists callback answers from that set. So each case shows which
 * paths are served as themselves, which fall back to the start page as routes, and which are
 * refused.
 */
#include "ui_assets.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tavelo {
namespace {

TEST(MimeType, ByExtensionIgnoringCase) {
    // The last cases fix the extension rules: a leading dot, no dot at all, and a dot only in a
    // folder name each give the default type.
    const struct {
        const char* file;
        const char* mime;
    } cases[] = {
        {"index.html", "text/html"},
        {"assets/index-Bx1.js", "text/javascript"},
        {"assets/worker.mjs", "text/javascript"},
        {"assets/index-Cq2.css", "text/css"},
        {"assets/fira-sans-vietnamese-400-normal.woff2", "font/woff2"},
        {"assets/fira-sans-latin-400-normal.woff", "font/woff"},
        {"logo.svg", "image/svg+xml"},
        {"icons/128x128.png", "image/png"},
        {"favicon.ico", "image/x-icon"},
        {"assets/index.js.map", "application/json"},
        {"manifest.json", "application/json"},
        {"assets/decoder.wasm", "application/wasm"},
        {"LOGO.PNG", "image/png"},
        {"README", "application/octet-stream"},
        {"archive.xyz", "application/octet-stream"},
        {".htaccess", "application/octet-stream"},
        {"assets.v2/readme", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mime_type_for(c.file), c.mime) << c.file;
    }
}

class AssetResolution : public ::testing::Test {
  protected:
    AssetLookup resolve(const char* path) {
        return resolve_asset(
            path, [this](std::string_view file) { return files.count(std::string(file)) > 0; });
    }
    // "fira sans.woff2" holds a space, so a percent-escaped request has a decoded name to match.
    std::set<std::string> files = {"index.html", "assets/index-Bx1.js", "assets/index-Cq2.css",
                                   "assets/fira sans.woff2", "favicon.ico"};
};

TEST_F(AssetResolution, ExistingFilesAndTheRootAreServed) {
    // Empty request, doubled slashes, "." segments and a query string are all normalised away
    // before the lookup.
    const struct {
        const char* path;
        const char* file;
    } cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/index-Bx1.js", "assets/index-Bx1.js"},
        {"/assets//index-Cq2.css", "assets/index-Cq2.css"},
        {"/./assets/index-Cq2.css", "assets/index-Cq2.css"},
        {"/assets/fira%20sans.woff2", "assets/fira sans.woff2"},
        {"/favicon.ico?v=2", "favicon.ico"},
    };
    for (const auto& c : cases) {
        const auto lookup = resolve(c.path);
        EXPECT_EQ(lookup.status, AssetLookup::Status::Found) << c.path;
        EXPECT_EQ(lookup.file, c.file) << c.path;
    }
}

TEST_F(AssetResolution, RoutesWithoutExtensionFallBackToTheStartPage) {
    // A trailing slash, a query and a fragment are all removed before the code decides that the
    // last segment has no extension.
    for (const char* path :
         {"/kho/ton-kho", "/kho/phieu-nhap/12", "/bao-cao/the-kho?productId=3#top", "/kho/"}) {
        const auto lookup = resolve(path);
        EXPECT_EQ(lookup.status, AssetLookup::Status::Found) << path;
        EXPECT_EQ(lookup.file, "index.html") << path;
    }
}

TEST_F(AssetResolution, MissingFilesAndEscapesAreNotFound) {
    // Each path is refused: existing names with an extension added or changed, ".." written
    // plainly or escaped, a bad hex digit, an escape cut off at the end, and an escaped NUL.
    for (const char* path :
         {"/assets/missing.js", "/assets/index-Bx1.js.map", "/favicon.png", "/../index.html",
          "/assets/%2e%2e/index.html", "/kho/..", "/bad%zzescape", "/trailing%2", "/nul%00byte"}) {
        const auto lookup = resolve(path);
        EXPECT_EQ(lookup.status, AssetLookup::Status::NotFound) << path;
        EXPECT_TRUE(lookup.file.empty()) << path;
    }
}

} // namespace
} // namespace tavelo
