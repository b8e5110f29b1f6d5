/*
 * Creates a uniquely named directory under the system temp path when constructed and deletes it
 * recursively when destroyed; copying is disabled so one object owns each directory.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tavelo::testing {

class TestDir {
  public:
    TestDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavelo-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TestDir() {
        std::error_code ec;
        // The error_code overload keeps removal failures from throwing inside the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

} // namespace tavelo::testing
