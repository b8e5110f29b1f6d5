/*
 * Reads and stores the API address as the whole content of one text file in a given folder,
 * creating the folder first on both paths. Reading trims ASCII white space and turns any failure
 * or blank content into no address. Writing puts the trimmed text into a unique temporary file
 * beside the target. That file is written in full, flushed and closed, then renamed over the
 * target. Before the rename, any failure unlinks the temporary file and reports the system's error
 * text.
 */
#include "server_address.h"

#include "text_util.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tavelo {

namespace {

std::string system_error_text(int code) {
    return std::strerror(code);
}

Result<void> ensure_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return unexpected(error.message());
    }
    return {};
}

// Writes the whole text to an open descriptor, retrying short writes.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take fewer bytes than asked. The loop drops what was written and retries the
        // rest, and a call interrupted by a signal (EINTR) is repeated rather than reported.
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<std::string> read_api_url(const std::filesystem::path& folder) {
    if (!ensure_folder(folder)) {
        return std::nullopt;
    }
    std::ifstream file(folder / API_URL_FILE, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    // bad() marks a read error on the file. An empty file passes this check and is turned away
    // below as blank.
    if (file.bad()) {
        return std::nullopt;
    }
    const std::string text = content.str();
    const auto trimmed = trim_ascii_space(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

Result<void> write_api_url(const std::filesystem::path& folder, std::string_view url) {
    if (auto created = ensure_folder(folder); !created) {
        return created;
    }
    const auto target = folder / API_URL_FILE;
    // mkstemp replaces the six trailing X characters in place, so it needs this writable buffer.
    // Keeping the temporary in the same folder keeps the later rename on one file system.
    std::string temporary = (folder / (std::string(API_URL_FILE) + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return unexpected(system_error_text(errno));
    }
    const bool written = write_all(fd, trim_ascii_space(url)) && ::fsync(fd) == 0;
    // errno is saved before close runs, which could overwrite it, so a failed write or fsync is
    // reported with its own error rather than that of close.
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int code = !written ? write_error : errno;
        ::unlink(temporary.c_str());
        return unexpected(system_error_text(code));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return unexpected(system_error_text(code));
    }
    // The rename itself is made durable by flushing the folder; a failure
    // here cannot undo the replacement, so it is not reported.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
    return {};
}

} // namespace tavelo
