/*
 * Checks parse_command_line against hand-made Environment values, never the real process
 * environment. It covers defaults, the XDG and HOME fallbacks, options that override them, inline
 * "=" values, the order in which --help is honoured, and the message given for each rejected
 * argument.
 */
#include "app/config.h"

#include <gtest/gtest.h>

namespace tavelo::app {
namespace {

Result<CommandLine, std::string> parse(std::initializer_list<std::string_view> args,
                                       const Environment& env) {
    // The initializer list is copied into a vector so it converts to the span the parser takes.
    const std::vector<std::string_view> list(args);
    return parse_command_line(list, env);
}

// Fields in declaration order: xdg_data_home, home, admin_password.
const Environment HOME_ONLY{std::nullopt, "/home/kho", std::nullopt};

TEST(CommandLine, DefaultsFollowTheUsersDataFolder) {
    auto plain = parse({}, HOME_ONLY);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->action, CommandLine::Action::Run);
    EXPECT_EQ(plain->config.host, "127.0.0.1");
    EXPECT_EQ(plain->config.port, 3000);
    EXPECT_EQ(plain->config.data_dir, "/home/kho/.local/share/tavelo-server");
    EXPECT_EQ(plain->config.db_path, "/home/kho/.local/share/tavelo-server/tavelo.db");
    EXPECT_FALSE(plain->config.demo);
    EXPECT_EQ(plain->config.session_idle_limit, std::chrono::hours(30 * 24));

    auto xdg = parse({}, Environment{"/srv/data", "/home/kho", "secret-pass"});
    ASSERT_TRUE(xdg);
    EXPECT_EQ(xdg->config.data_dir, "/srv/data/tavelo-server");
    EXPECT_EQ(xdg->config.admin_password, "secret-pass");

    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    auto relative = parse({}, Environment{"data", "/home/kho", std::nullopt});
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->config.data_dir, "/home/kho/.local/share/tavelo-server");

    // With neither HOME nor XDG_DATA_HOME there is no default data folder; --data alone is enough.
    EXPECT_FALSE(parse({}, Environment{}));
    EXPECT_TRUE(parse({"--data", "/d"}, Environment{}));
}

TEST(CommandLine, OptionsOverrideTheDefaults) {
    auto line =
        parse({"--listen", "0.0.0.0:8080", "--data", "/var/lib/tavelo", "--demo"}, HOME_ONLY);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->config.host, "0.0.0.0");
    EXPECT_EQ(line->config.port, 8080);
    EXPECT_EQ(line->config.db_path, "/var/lib/tavelo/tavelo.db");
    EXPECT_TRUE(line->config.demo);
    auto idle = parse({"--session-idle-days", "7"}, HOME_ONLY);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->config.session_idle_limit, std::chrono::hours(7 * 24));

    auto inline_values = parse({"--listen=[::1]:0", "--db=/tmp/x.db"}, HOME_ONLY);
    ASSERT_TRUE(inline_values);
    EXPECT_EQ(inline_values->config.host, "::1");
    EXPECT_EQ(inline_values->config.port, 0);
    EXPECT_EQ(inline_values->config.db_path, "/tmp/x.db");
    EXPECT_EQ(listen_url("::1", 3000), "http://[::1]:3000");

    // The bad --listen value comes first, so its error wins over the later --help.
    auto help = parse({"--listen", "bad", "--help"}, HOME_ONLY);
    ASSERT_FALSE(help) << "options are read in order";
    auto help_first = parse({"--help", "--bogus"}, HOME_ONLY);
    ASSERT_TRUE(help_first);
    EXPECT_EQ(help_first->action, CommandLine::Action::ShowHelp);
}

TEST(CommandLine, BadArgumentsAreExplained) {
    const std::pair<std::vector<std::string_view>, const char*> cases[] = {
        {{"--listen", "127.0.0.1"}, "--listen expects HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, "--listen expects HOST:PORT"},
        {{"--listen", "127.0.0.1:80x"}, "--listen expects HOST:PORT"},
        {{"--listen", ":3000"}, "--listen expects HOST:PORT"},
        {{"--listen"}, "--listen needs a value"},
        {{"--data", ""}, "--data needs a non-empty path"},
        {{"--port", "3000"}, "unknown option \"--port\""},
        {{"--session-idle-days", "0"}, "--session-idle-days expects a whole number of days"},
        {{"--session-idle-days=1.5"}, "--session-idle-days expects a whole number of days"},
    };
    // Each case must fail, and its error must contain the listed fragment.
    for (const auto& [args, message] : cases) {
        auto line = parse_command_line(args, HOME_ONLY);
        ASSERT_FALSE(line) << message;
        EXPECT_NE(line.error().find(message), std::string::npos) << line.error();
    }
}

} // namespace
} // namespace tavelo::app
