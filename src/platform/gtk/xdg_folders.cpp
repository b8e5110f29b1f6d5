/*
 * Works out the per-user folders from environment values alone. base_folder takes an XDG value
 * when it is absolute and otherwise joins HOME with a fixed subpath, and it fails when HOME is
 * unusable. resolve_xdg_folders does this for configuration and data, joins each with the
 * identifier and normalises the result. It then takes TMPDIR or /tmp.
 */
#include "xdg_folders.h"

namespace tavelo::platform {

namespace {

// Usable means set, non-empty and absolute; "relative/cfg", "" and "home/an" all fail.
bool is_usable(const std::optional<std::string>& value) {
    return value && !value->empty() && std::filesystem::path(*value).is_absolute();
}

// Example: XDG unset, home "/home/an" and fallback ".config" give "/home/an/.config".
Result<std::filesystem::path> base_folder(const std::optional<std::string>& xdg_value,
                                          const std::optional<std::string>& home,
                                          std::string_view fallback_below_home) {
    if (is_usable(xdg_value)) {
        return std::filesystem::path(*xdg_value);
    }
    if (!is_usable(home)) {
        return unexpected(std::string("không xác định được thư mục nhà của người dùng (HOME)"));
    }
    return std::filesystem::path(*home) / fallback_below_home;
}

} // namespace

Result<KnownFolders> resolve_xdg_folders(const FolderEnvironment& env,
                                         std::string_view identifier) {
    auto config = base_folder(env.xdg_config_home, env.home, ".config");
    // The configuration error is returned first, and the data folder is never tried.
    if (!config) {
        return unexpected(config.error());
    }
    auto data = base_folder(env.xdg_data_home, env.home, ".local/share");
    if (!data) {
        return unexpected(data.error());
    }
    KnownFolders folders;
    folders.roaming_data = (*config / identifier).lexically_normal();
    folders.local_data = (*data / identifier).lexically_normal();
    // A relative TMPDIR such as "tmp" is dropped for "/tmp", not joined with anything.
    folders.temporary = is_usable(env.tmpdir)
                            ? std::filesystem::path(*env.tmpdir).lexically_normal()
                            : std::filesystem::path("/tmp");
    return folders;
}

} // namespace tavelo::platform
