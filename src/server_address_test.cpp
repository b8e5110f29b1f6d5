/*
 * Exercises reading and writing the stored address in a fresh temporary folder per test, which is
 * removed afterwards. The fixture writes and reads the file's bytes directly and lists the folder.
 * This lets tests check trimming, the exact stored bytes, that no temporary file is left behind,
 * and that a failed write keeps the old content.
 */
#include "server_address.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tavelo {
namespace {

namespace fs = std::filesystem;

class ServerAddress : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so the pattern is a writable array. The
        // folder sits two levels below root, so read_api_url and write_api_url have folders to
        // create.
        char pattern[] = "/tmp/tavelo-address-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "config" / "com.tavelo.tavelo-kho";
    }
    void TearDown() override { fs::remove_all(root); }

    void write_raw(const std::string& content) {
        fs::create_directories(folder);
        // Stores the content as given, without trimming or a line end, to set up what read_api_url
        // must cope with.
        std::ofstream(folder / API_URL_FILE, std::ios::binary) << content;
    }
    std::string read_raw() const {
        std::ifstream file(folder / API_URL_FILE, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // Lists only the entries directly in the folder. The comparisons below expect exactly one
    // name, so iteration order does not matter.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path root;
    fs::path folder;
};

TEST_F(ServerAddress, ReadsTheFileTrimmed) {
    const struct {
        const char* content;
        std::optional<std::string> expected;
    } cases[] = {
        {"http://192.168.1.10:3000\n  ", "http://192.168.1.10:3000"},
        {"\t https://kho.example.vn/api/\r\n", "https://kho.example.vn/api/"},
        {"   \n\t ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so every read sees only that case's content.
        write_raw(c.content);
        EXPECT_EQ(read_api_url(folder), c.expected) << c.content;
    }
}

TEST_F(ServerAddress, AMissingFileIsNoAddressAndTheFolderIsCreated) {
    EXPECT_EQ(read_api_url(folder), std::nullopt);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(ServerAddress, WritesTheTrimmedAddressWithoutALineEnd) {
    ASSERT_TRUE(write_api_url(folder, "  http://10.0.0.5:3000 \n"));
    EXPECT_EQ(read_raw(), "http://10.0.0.5:3000");
    EXPECT_EQ(read_api_url(folder), "http://10.0.0.5:3000");
}

TEST_F(ServerAddress, ReplacesTheOldAddressAndLeavesNoTemporaryFile) {
    write_raw("http://old.example.vn/some/much/longer/address/than/the/new/one");
    ASSERT_TRUE(write_api_url(folder, "http://new"));
    EXPECT_EQ(read_raw(), "http://new");
    // Only the target remains, and it holds exactly the short new text, not the new text over the
    // start of the longer old one.
    EXPECT_EQ(files(), std::vector<std::string>{API_URL_FILE});
}

// Tests run as root, which ignores file permissions, so the write is made to
// fail with a file size limit instead: the new text cannot be written whole.
TEST_F(ServerAddress, AFailedWriteKeepsTheOldAddress) {
    write_raw("http://old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the process. Ignoring it makes write
    // fail with an error instead, so the 46-byte address gets 16 bytes in before the retried write
    // fails.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto written = write_api_url(folder, "http://a-new-address-longer-than-sixteen-bytes");

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
    EXPECT_EQ(read_raw(), "http://old");
    EXPECT_EQ(files(), std::vector<std::string>{API_URL_FILE});
}

TEST_F(ServerAddress, AFolderThatCannotBeMadeIsAnErrorOnWriteAndNothingOnRead) {
    fs::create_directories(root / "config");
    // A regular file in place of the last folder makes create_directories fail, so writing reports
    // an error and reading answers no address.
    std::ofstream(root / "config" / "com.tavelo.tavelo-kho") << "a file in the way";
    const auto written = write_api_url(folder, "http://a");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
    EXPECT_EQ(read_api_url(folder), std::nullopt);
}

} // namespace
} // namespace tavelo
