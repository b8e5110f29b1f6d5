/*
 * Decides the install kind from a marker file beside the executable. A missing or unopenable file,
 * or content that trim_ascii_space reduces to nothing, means portable; any other content means
 * installed, and each kind has one fixed code word for the page.
 */
#include "install.h"

#include "text_util.h"

#include <fstream>
#include <sstream>

namespace tavelo {

InstallKind install_kind(const std::filesystem::path& executable) {
    std::ifstream marker(executable.parent_path() / PACKAGE_MARKER_FILE, std::ios::binary);
    if (!marker) {
        return InstallKind::Portable;
    }
    std::ostringstream content;
    content << marker.rdbuf();
    const std::string text = content.str();
    return trim_ascii_space(text).empty() ? InstallKind::Portable : InstallKind::Installed;
}

std::string_view install_kind_code(InstallKind kind) {
    return kind == InstallKind::Installed ? "installed" : "portable";
}

} // namespace tavelo
