// The credential store against a real Secret Service: the test starts its
// own D-Bus session bus and gnome-keyring in a throw-away folder, so it needs
// no desktop session and touches no real keyring.
#include "platform/gtk/credential_store.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tavelo::platform::gtk {
namespace {

// A child process of the test, ended by its pid.
struct Child {
    GPid pid = 0;
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            g_spawn_close_pid(pid);
            pid = 0;
        }
    }
};

bool bus_name_has_owner(const char* name) {
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return false;
    }
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        1000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
    }
    return owned != FALSE;
}

// A private session bus and an unlocked login keyring with an empty
// password, the same set-up the end-to-end runs use: gnome-keyring reads the
// password as one line from its standard input.
class SecretService : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tavelo-keyring-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            s_error = "no temporary folder";
            return;
        }
        s_home = pattern;
        // gnome-keyring keeps its keyrings under the data folder and its
        // sockets under the runtime folder.
        ::setenv("XDG_DATA_HOME", (s_home / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", s_home.c_str(), 1);

        gchar* bus_argv[] = {const_cast<gchar*>("dbus-daemon"), const_cast<gchar*>("--session"),
                             const_cast<gchar*>("--nofork"),
                             const_cast<gchar*>("--print-address=1"), nullptr};
        gint bus_out = -1;
        if (!g_spawn_async_with_pipes(
                nullptr, bus_argv, nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                nullptr, &s_bus.pid, nullptr, &bus_out, nullptr, nullptr)) {
            s_error = "dbus-daemon did not start";
            return;
        }
        std::string address;
        char c = 0;
        while (::read(bus_out, &c, 1) == 1 && c != '\n') {
            address.push_back(c);
        }
        ::close(bus_out);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        gchar* keyring_argv[] = {const_cast<gchar*>("gnome-keyring-daemon"),
                                 const_cast<gchar*>("--foreground"), const_cast<gchar*>("--unlock"),
                                 const_cast<gchar*>("--components=secrets"), nullptr};
        gint keyring_in = -1;
        if (!g_spawn_async_with_pipes(
                nullptr, keyring_argv, nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                         G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, &s_keyring.pid, &keyring_in, nullptr, nullptr, nullptr)) {
            s_error = "gnome-keyring-daemon did not start";
            return;
        }
        // One empty line is the empty password; with no line at all the
        // daemon would leave the login keyring locked and prompt instead.
        const bool sent = ::write(keyring_in, "\n", 1) == 1;
        ::close(keyring_in);
        if (!sent) {
            s_error = "the keyring password could not be given";
            return;
        }
        for (int i = 0; i < 100 && !bus_name_has_owner("org.freedesktop.secrets"); ++i) {
            g_usleep(50'000);
        }
        if (!bus_name_has_owner("org.freedesktop.secrets")) {
            s_error = "the keyring did not offer the Secret Service";
        }
    }
    static void TearDownTestSuite() {
        secret_service_disconnect();
        s_keyring.stop();
        s_bus.stop();
        std::filesystem::remove_all(s_home);
    }
    void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

    static inline std::string s_error;
    static inline std::filesystem::path s_home;
    static inline Child s_bus;
    static inline Child s_keyring;
};

TEST_F(SecretService, StoresReadsReplacesAndErasesASecret) {
    const CredentialStore store("com.tavelo.tavelo-kho.test", "Tavelo test");
    const CredentialStore other("com.tavelo.tavelo-kho.other", "Tavelo other");

    auto empty = store.read("tk.token");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(*empty, std::nullopt);

    ASSERT_TRUE(store.store("tk.token", "first"));
    ASSERT_TRUE(store.store("tk.token", "eyJhbGciOi.Phiếu-2"));
    EXPECT_EQ(store.read("tk.token").value(), "eyJhbGciOi.Phiếu-2");
    // Another application's schema, or another key, sees nothing.
    EXPECT_EQ(other.read("tk.token").value(), std::nullopt);
    EXPECT_EQ(store.read("tk.other").value(), std::nullopt);

    ASSERT_TRUE(store.erase("tk.token"));
    EXPECT_EQ(store.read("tk.token").value(), std::nullopt);
    EXPECT_TRUE(store.erase("tk.token")) << "erasing nothing is not an error";
}

// D-Bus connections are kept for the life of a process, so the store is
// tried in a fresh process whose session bus address leads nowhere.
TEST(NoSecretService, EveryCallIsAClearErrorWithoutTheSecret) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavelo-bus", 1);
            const CredentialStore store("com.tavelo.tavelo-kho.test", "Tavelo test");
            const auto read = store.read("tk.token");
            const auto stored = store.store("tk.token", "must-not-leak");
            const auto erased = store.erase("tk.token");
            const std::string prefix = "Không dùng được kho khoá của hệ thống";
            const bool clear = !read && !stored && !erased && read.error().starts_with(prefix) &&
                               stored.error().starts_with(prefix) &&
                               stored.error().find("must-not-leak") == std::string::npos;
            std::fprintf(stderr, "%s\n", read ? "read succeeded" : read.error().c_str());
            std::_Exit(clear ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Không dùng được kho khoá của hệ thống");
}

} // namespace
} // namespace tavelo::platform::gtk
