#pragma once
// The address rules of the shell's own requests to the Warehouse API: how the
// server address, a resource path and a query become one URL, and what
// counts as the same origin when a server redirects.
#include "command_error.h"
#include "core/result.h"

#include <map>
#include <string>
#include <string_view>

namespace tavelo::net {

/// Query parameters. The map keeps its keys in ascending byte order, which is
/// the order they are sent in.
using Query = std::map<std::string, std::string>;

/// The text encoded as form data: letters, digits and "*-._" stay, a space
/// becomes "+", every other byte becomes "%XX".
std::string form_encode(std::string_view text);

/// "k1=v1&k2=v2" in key order, each part form-encoded; empty for no keys.
std::string query_string(const Query& query);

/// The server address trimmed of white space and of every trailing "/",
/// then the path without its leading "/", joined by one "/", then "?" and the
/// query when it has keys. Answers a data error "Địa chỉ máy chủ không hợp
/// lệ" unless the result is an absolute http or https URL with a host.
Result<std::string, CommandError> request_url(std::string_view api_url, std::string_view path,
                                              const Query& query = {});

/// Scheme, host and port of an absolute URL, lower-cased and with the
/// scheme's default port filled in; empty when the URL does not parse.
std::string origin_of(const std::string& url);

} // namespace tavelo::net
