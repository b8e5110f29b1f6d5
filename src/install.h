#pragma once
// How this copy of the program was put on the machine. A package (the .deb
// built by CPack) places a marker file beside the executable that names the
// package kind; a bare build or a copied executable has none and is
// portable.
#include <filesystem>
#include <string_view>

namespace tavelo {

/// The marker beside the executable. Its content is the package kind
/// ("deb"); an empty or missing file means the copy was never packaged.
inline constexpr const char* PACKAGE_MARKER_FILE = "package-kind";

enum class InstallKind { Installed, Portable };

/// The kind of the copy whose executable is at the given path.
InstallKind install_kind(const std::filesystem::path& executable);

/// "installed" or "portable", as the page receives it.
std::string_view install_kind_code(InstallKind kind);

} // namespace tavelo
