/*
 * Checks resolve_xdg_folders against environments built by hand. Each brace list fills
 * FolderEnvironment in field order: configuration home, data home, HOME, TMPDIR.
 */
#include "platform/gtk/xdg_folders.h"

#include <gtest/gtest.h>

namespace tavelo::platform {
namespace {

constexpr const char* ID = "com.tavelo.tavelo-kho";

TEST(XdgFolders, DefaultsBelowHome) {
    const auto folders =
        resolve_xdg_folders({std::nullopt, std::nullopt, "/home/an", std::nullopt}, ID);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->roaming_data, "/home/an/.config/com.tavelo.tavelo-kho");
    EXPECT_EQ(folders->local_data, "/home/an/.local/share/com.tavelo.tavelo-kho");
    // An unset TMPDIR falls back to /tmp.
    EXPECT_EQ(folders->temporary, "/tmp");
}

TEST(XdgFolders, AbsoluteXdgValuesWin) {
    // The trailing slash in "/data/" still gives "/data/com.tavelo.tavelo-kho" after joining and
    // normalising.
    const auto folders = resolve_xdg_folders({"/cfg", "/data/", "/home/an", "/var/tmp"}, ID);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->roaming_data, "/cfg/com.tavelo.tavelo-kho");
    EXPECT_EQ(folders->local_data, "/data/com.tavelo.tavelo-kho");
    EXPECT_EQ(folders->temporary, "/var/tmp");
}

TEST(XdgFolders, RelativeOrEmptyValuesAreIgnored) {
    // The relative configuration home, empty data home and relative TMPDIR are all dropped, so
    // only HOME is used.
    const auto folders = resolve_xdg_folders({"relative/cfg", "", "/home/an", "tmp"}, ID);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->roaming_data, "/home/an/.config/com.tavelo.tavelo-kho");
    EXPECT_EQ(folders->local_data, "/home/an/.local/share/com.tavelo.tavelo-kho");
    EXPECT_EQ(folders->temporary, "/tmp");
}

TEST(XdgFolders, NoUsableHomeIsAnErrorUnlessXdgCoversBoth) {
    EXPECT_FALSE(resolve_xdg_folders({std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ID));
    // The configuration home is set, but the data home needs HOME, and an empty HOME is unusable,
    // so this is an error.
    EXPECT_FALSE(resolve_xdg_folders({"/cfg", std::nullopt, "", std::nullopt}, ID));
    // The data home is set, but the configuration home needs HOME, and the relative "home/an"
    // fails.
    EXPECT_FALSE(resolve_xdg_folders({std::nullopt, "/data", "home/an", std::nullopt}, ID));
    // Both XDG values are absolute, so HOME is never consulted.
    EXPECT_TRUE(resolve_xdg_folders({"/cfg", "/data", std::nullopt, std::nullopt}, ID));
}

} // namespace
} // namespace tavelo::platform
