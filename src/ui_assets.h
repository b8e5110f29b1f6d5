#pragma once
// How requests for the built-in interface map onto its packed files. Kept
// free of any platform type so that every backend serves the files alike.
#include <functional>
#include <string>
#include <string_view>

namespace tavelo {

/// The MIME type for a file name, chosen by its extension (case does not
/// matter). Unknown extensions get "application/octet-stream".
std::string_view mime_type_for(std::string_view file_name);

struct AssetLookup {
    enum class Status { Found, NotFound };
    Status status = Status::NotFound;
    /// The packed file to serve, relative to the interface root and without
    /// a leading "/". Empty when not found.
    std::string file;
};

/// Resolves the path of a request to a packed file. "/" is the start page. A
/// path whose last segment has no extension is a route of the interface's
/// own router (such as "/kho/ton-kho") and is answered with the start page,
/// so that reloading on any screen works; a missing file with an extension
/// is not found. Percent-escapes are decoded; a path that tries to leave the
/// root or decodes badly is not found.
AssetLookup resolve_asset(std::string_view request_path,
                          const std::function<bool(std::string_view)>& exists);

inline constexpr std::string_view START_PAGE = "index.html";

} // namespace tavelo
