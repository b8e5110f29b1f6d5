#pragma once
// Which addresses the web view may load. This is the only place that decides
// it: the window shows nothing but the built-in interface.
#include <string_view>

namespace tavelo {

/// True for addresses on the built-in origin, whatever their path.
bool is_builtin_url(std::string_view url);

/// Whether the window itself may show this address: only the built-in
/// interface.
bool may_load_top_level(std::string_view url);

/// Whether a frame inside the built-in page may load this address. Besides
/// the built-in origin, the page shows documents it made itself (blob: of its
/// own origin, data:) in frames, for example PDF previews.
bool may_load_in_frame(std::string_view url);

} // namespace tavelo
