#pragma once
// Where the built-in interface lives. The window only ever shows pages from
// this origin, the content security policy names it, and the platform serves
// the packed interface files under it.
#include <string_view>

namespace tavelo {

inline constexpr std::string_view BUILTIN_SCHEME = "tavelo";
inline constexpr std::string_view BUILTIN_HOST = "app";
inline constexpr std::string_view BUILTIN_ORIGIN = "tavelo://app";

/// The start page is loaded as the origin's root rather than "/index.html",
/// so that the interface's router sees its home route; the root is answered
/// with index.html.
inline constexpr std::string_view START_URL = "tavelo://app/";

} // namespace tavelo
