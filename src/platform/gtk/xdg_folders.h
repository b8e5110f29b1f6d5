#pragma once
// Where the per-user folders are on a freedesktop system. A pure function of
// the environment values so that the rules can be tested without touching
// the real environment.
#include "core/result.h"
#include "platform/platform.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavelo::platform {

/// The environment values the folders depend on; an unset variable is
/// nullopt.
struct FolderEnvironment {
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::optional<std::string> tmpdir;
};

/// Roaming data is the configuration home joined with the identifier, local
/// data the data home joined with the identifier, and the temporary folder is
/// TMPDIR or /tmp. Relative or empty XDG values are ignored, as the base
/// directory rules require; without them the home folder must be absolute.
Result<KnownFolders> resolve_xdg_folders(const FolderEnvironment& env, std::string_view identifier);

} // namespace tavelo::platform
