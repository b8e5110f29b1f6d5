#pragma once
// The stored Warehouse API address: one small text file in the user's
// roaming data folder, which survives updates and reinstallation. The shell
// does not judge the address; the interface validates it before saving.
#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo {

inline constexpr const char* API_URL_FILE = "api-url.txt";

/// The stored address, trimmed; nullopt when the folder cannot be created,
/// the file is missing or unreadable, or it holds only white space. Creates
/// the folder when missing.
std::optional<std::string> read_api_url(const std::filesystem::path& folder);

/// Stores the address, trimmed, as the whole content of the file. The file
/// is replaced atomically: the text goes to a temporary file in the same
/// folder, which is flushed to disk and then renamed over the old one, so a
/// failed write leaves the old address in place. Answers the system's error
/// text on failure.
Result<void> write_api_url(const std::filesystem::path& folder, std::string_view url);

} // namespace tavelo
