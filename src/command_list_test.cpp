// The commands as the page sees them, over a fake platform.
#include "commands.h"
#include "install.h"
#include "server_address.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace tavelo {
namespace {

using platform::BridgeAnswer;
using platform::BridgeRequest;
using platform::Reply;
using platform::ResizeEdge;

struct FakePlatform : platform::Platform {
    // Temporary directory made by SetUp; known_folders and executable_path build their paths under
    // it, and TearDown deletes it.
    std::filesystem::path root;
    std::map<std::string, std::string> secrets;
    // When set, read_secret, store_secret and erase_secret all fail with this text instead of
    // touching secrets, standing for an unusable credential store.
    std::optional<std::string> secret_failure;
    // URIs handed to open_with_default_app, in call order, exactly as the command passed them
    // after any rewriting such as lowercasing the scheme.
    std::vector<std::string> opened;
    std::vector<ResizeEdge> resizes;
    bool maximized = false;
    // When true, executable_path fails, which the install-kind test uses for the case where the
    // program's own location cannot be found.
    bool executable_unknown = false;
    int prints = 0;

    // All three folders sit under root. The config one is where set_api_url writes api-url.txt,
    // which the round-trip test reads back from there.
    Result<platform::KnownFolders> known_folders() const override {
        return platform::KnownFolders{root / "config" / "com.tavelo.tavelo-kho",
                                      root / "data" / "com.tavelo.tavelo-kho", root / "tmp"};
    }
    Result<std::filesystem::path> executable_path() const override {
        if (executable_unknown) {
            return unexpected(std::string("no /proc"));
        }
        return root / "bin" / "tavelo-kho";
    }
    // Never runs an event loop; the tests call CommandTable::dispatch directly.
    Result<int> run(const platform::RunOptions&, platform::BridgeHandler) override { return 0; }
    void emit_event(std::string, std::string) override {}
    Result<void> minimize_window() override { return {}; }
    // Flips the recorded state so that window_is_maximized can observe the toggle.
    Result<void> toggle_maximize_window() override {
        maximized = !maximized;
        return {};
    }
    Result<bool> is_window_maximized() const override { return maximized; }
    Result<void> close_window() override { return {}; }
    Result<void> start_window_move() override { return {}; }
    Result<void> start_window_resize(ResizeEdge edge) override {
        resizes.push_back(edge);
        return {};
    }
    Result<void> print_page() override {
        ++prints;
        return {};
    }
    // Never calls its callback; no test here drives a message box.
    void show_message(platform::MessageBox, std::function<void(platform::MessageAnswer)>) override {
    }
    // Completes at once with an empty pick, so a command waiting on the dialog is not left
    // pending.
    void pick_files(platform::OpenFilesDialog,
                    std::function<void(platform::PickedFiles)> done) override {
        done(std::nullopt);
    }
    void pick_save_file(platform::SaveFileDialog,
                        std::function<void(platform::PickedFile)> done) override {
        done(std::nullopt);
    }
    // Records the URI and reports success through the callback before returning.
    void open_with_default_app(std::string uri, std::function<void(Result<void>)> done) override {
        opened.push_back(uri);
        done({});
    }
    Result<std::optional<std::string>> read_secret(const std::string& key) override {
        if (secret_failure) {
            return unexpected(*secret_failure);
        }
        const auto found = secrets.find(key);
        // An absent key yields an empty optional, which the session token commands answer as JSON
        // null.
        return found == secrets.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    Result<void> store_secret(const std::string& key, const std::string& secret) override {
        if (secret_failure) {
            return unexpected(*secret_failure);
        }
        secrets[key] = secret;
        return {};
    }
    Result<void> erase_secret(const std::string& key) override {
        if (secret_failure) {
            return unexpected(*secret_failure);
        }
        secrets.erase(key);
        return {};
    }
};

// Holds a single answer. deliver stores it under the mutex and wakes the test thread, which may be
// the same thread when the command ran synchronously.
struct WaitingSink : platform::ReplySink {
    void deliver(BridgeAnswer a) override {
        std::lock_guard lock(mutex);
        answer = std::move(a);
        done.notify_all();
    }
    std::mutex mutex;
    std::condition_variable done;
    std::optional<BridgeAnswer> answer;
};

// Wires the real command registrations to FakePlatform and a real TaskRunner, so commands marked
// as tasks run on the pool as they would in the shell.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavelo-commands-XXXXXX";
        // mkdtemp replaces the X's with a unique suffix in place. ASSERT_NE stops the test if the
        // directory could not be made, before anything uses root.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fake.root = pattern;
        // Registration comes after root is set, because the commands reach their folders through
        // this platform.
        register_commands(table, fake);
    }
    void TearDown() override { std::filesystem::remove_all(fake.root); }

    // Sends one call and blocks up to five seconds for its answer. A missing answer turns into an
    // error with JSON text no answer, so the test fails on a comparison instead of hanging.
    BridgeAnswer call(const std::string& name, const std::string& args = "{}") {
        auto sink = std::make_shared<WaitingSink>();
        table.dispatch(BridgeRequest{name, args}, Reply(sink));
        // Locking after dispatch loses nothing: the predicate checks answer first, so a reply
        // already delivered on this thread or on a pool thread is seen without a wakeup.
        std::unique_lock lock(sink->mutex);
        sink->done.wait_for(lock, std::chrono::seconds(5),
                            [&] { return sink->answer.has_value(); });
        return sink->answer.value_or(BridgeAnswer::error("\"no answer\""));
    }

    static BridgeAnswer ok(const std::string& json) { return BridgeAnswer::ok(json); }

    FakePlatform fake;
    // Declared before table, so the runner exists when table stores its address and is destroyed
    // after it.
    TaskRunner tasks;
    CommandTable table{&tasks};
};

// Compares outcome and JSON text; on an outcome mismatch the actual JSON is printed, since it
// usually holds the error message.
void expect_answer(const BridgeAnswer& actual, const BridgeAnswer& expected,
                   const std::string& what) {
    EXPECT_EQ(actual.outcome, expected.outcome) << what << ": " << actual.json;
    EXPECT_EQ(actual.json, expected.json) << what;
}

// Each name is called with an empty object. An argument error still counts as registered; only the
// unknown-command text means the name is missing.
TEST_F(Commands, EveryCommandOfThePageIsRegistered) {
    for (const char* name : {"print_page",
                             "get_api_url",
                             "set_api_url",
                             "app_install_kind",
                             "portable_install",
                             "export_xlsx",
                             "attachment_pick_files",
                             "attachment_upload",
                             "attachment_download",
                             "attachment_open",
                             "session_token_get",
                             "session_token_set",
                             "session_token_clear",
                             "open_external",
                             "window_minimize",
                             "window_toggle_maximize",
                             "window_is_maximized",
                             "window_close",
                             "window_start_drag",
                             "window_start_resize"}) {
        EXPECT_NE(call(name).json, unknown_command_error(name)) << name;
    }
}

// A well-formed call to an unfinished command gets NOT_AVAILABLE_MESSAGE, while a missing or
// mistyped argument gets the argument error. This shows the arguments are checked before the
// not-available answer.
TEST_F(Commands, LaterFeaturesSayTheyAreMissingAfterCheckingTheirArguments) {
    const auto missing = text_error(NOT_AVAILABLE_MESSAGE);
    expect_answer(call("attachment_pick_files"), missing, "pick");
    expect_answer(call("export_xlsx", R"({"request":{}})"), missing, "export");
    expect_answer(call("portable_install", R"({"onEvent":{"channel":"channel-1"}})"), missing,
                  "portable");
    // With no arguments, the attachment commands answer the missing-req error rather than the
    // not-available one.
    for (const char* name : {"attachment_upload", "attachment_download", "attachment_open"}) {
        expect_answer(call(name, R"({"req":{"id":1}})"), missing, name);
        expect_answer(call(name), text_error("Thiếu tham số \"req\""), name);
    }
    expect_answer(call("export_xlsx", R"({"request":"x"})"),
                  text_error("Tham số \"request\" phải là đối tượng"), "export type");
    // A bare string is not a channel; Args::channel needs an object whose channel member is a
    // valid channel name.
    expect_answer(call("portable_install", R"({"onEvent":"channel-1"})"),
                  text_error("Tham số \"onEvent\" phải là kênh sự kiện"), "portable type");
}

TEST_F(Commands, ServerAddressRoundTripsThroughTheRoamingFolder) {
    expect_answer(call("get_api_url"), ok("null"), "nothing stored");
    expect_answer(call("set_api_url", R"({"url":"  HTTPS://kho.example.vn:3000/api \n"})"),
                  ok("null"), "set");
    expect_answer(call("get_api_url"), ok(R"("HTTPS://kho.example.vn:3000/api")"), "get");

    std::ifstream file(fake.root / "config/com.tavelo.tavelo-kho/api-url.txt");
    std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(content, "HTTPS://kho.example.vn:3000/api");

    // A number for url is refused by Args::text, and the stored address stays as it was.
    expect_answer(call("set_api_url", R"({"url":42})"), text_error("Tham số \"url\" phải là chuỗi"),
                  "wrong type");
    expect_answer(call("get_api_url"), ok(R"("HTTPS://kho.example.vn:3000/api")"),
                  "unchanged after a refused call");
}

// The marker file beside the executable decides the kind. Absent gives portable, and non-blank
// content such as deb gives installed. Blank content gives portable again, and an unknown
// executable location gives installed.
TEST_F(Commands, InstallKindFollowsThePackagingMarker) {
    expect_answer(call("app_install_kind"), ok(R"("portable")"), "bare build");
    std::filesystem::create_directories(fake.root / "bin");
    std::ofstream(fake.root / "bin" / PACKAGE_MARKER_FILE) << "deb\n";
    expect_answer(call("app_install_kind"), ok(R"("installed")"), "packaged");
    // Overwrites the marker with whitespace only, which counts as unset.
    std::ofstream(fake.root / "bin" / PACKAGE_MARKER_FILE) << "  \n";
    expect_answer(call("app_install_kind"), ok(R"("portable")"), "unset marker");
    fake.executable_unknown = true;
    expect_answer(call("app_install_kind"), ok(R"("installed")"), "executable not found");
}

TEST_F(Commands, SessionTokenLivesInTheCredentialStore) {
    expect_answer(call("session_token_get"), ok("null"), "empty store");
    expect_answer(call("session_token_set", R"({"token":"abc.def"})"), ok("null"), "set");
    // The token goes into the platform's secret store under tk.token, not into a file.
    EXPECT_EQ(fake.secrets.at("tk.token"), "abc.def");
    expect_answer(call("session_token_get"), ok(R"("abc.def")"), "get");
    expect_answer(call("session_token_clear"), ok("null"), "clear");
    expect_answer(call("session_token_get"), ok("null"), "cleared");
    expect_answer(call("session_token_set", "{}"), text_error("Thiếu tham số \"token\""),
                  "missing token");

    // From here on every secret operation fails; get and clear pass the store's message to the
    // page unchanged.
    fake.secret_failure = "Không dùng được kho khoá của hệ thống";
    for (const char* name : {"session_token_get", "session_token_clear"}) {
        expect_answer(call(name), text_error(*fake.secret_failure), name);
    }
    // The set error must not echo the token, so the test checks only the outcome and that the
    // token is absent from the text.
    const auto refused = call("session_token_set", R"({"token":"secret-value"})");
    EXPECT_EQ(refused.outcome, BridgeAnswer::Outcome::Error);
    EXPECT_EQ(refused.json.find("secret-value"), std::string::npos);
}

// In this test only https and mailto addresses reach the platform. A javascript: URL, a file: URL,
// an ftp: URL, a tavelo: address and a relative path are all refused before open_with_default_app.
TEST_F(Commands, OnlyWebMailAndPhoneAddressesGoToTheDefaultApplication) {
    expect_answer(call("open_external", R"({"url":"HTTPS://example.com/a?b=1"})"), ok("null"),
                  "https");
    expect_answer(call("open_external", R"({"url":"mailto:kho@example.com"})"), ok("null"),
                  "mailto");
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/",
                            "tavelo://app/", "/relative"}) {
        const auto answer = call("open_external", nlohmann::json({{"url", url}}).dump());
        EXPECT_EQ(answer.outcome, BridgeAnswer::Outcome::Error) << url;
    }
    // The scheme comes out lowercased (HTTPS becomes https) while the rest of the address is kept,
    // and refused URLs never appear.
    EXPECT_EQ(fake.opened,
              (std::vector<std::string>{"https://example.com/a?b=1", "mailto:kho@example.com"}));
}

TEST_F(Commands, WindowCommandsReachTheWindow) {
    expect_answer(call("window_is_maximized"), ok("false"), "initial");
    expect_answer(call("window_toggle_maximize"), ok("null"), "toggle");
    expect_answer(call("window_is_maximized"), ok("true"), "maximized");
    // Direction names must match the ResizeEdge names exactly; lowercase, unknown names, a missing
    // key and a number are all refused.
    expect_answer(call("window_start_resize", R"({"direction":"SouthWest"})"), ok("null"), "sw");
    expect_answer(call("window_start_resize", R"({"direction":"North"})"), ok("null"), "n");
    for (const char* bad :
         {R"({"direction":"north"})", R"({"direction":"Up"})", "{}", R"({"direction":1})"}) {
        EXPECT_EQ(call("window_start_resize", bad).outcome, BridgeAnswer::Outcome::Error) << bad;
    }
    // Only the two accepted directions reached the platform, in call order.
    EXPECT_EQ(fake.resizes, (std::vector<ResizeEdge>{ResizeEdge::SouthWest, ResizeEdge::North}));
    expect_answer(call("print_page"), ok("null"), "print");
    EXPECT_EQ(fake.prints, 1);
}

} // namespace
} // namespace tavelo
