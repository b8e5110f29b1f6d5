#include "csp.h"

#include "builtin_origin.h"

#include <string_view>

namespace tavelo {

namespace {

constexpr std::string_view DEV_SERVER_SOCKET = "ws://localhost:1420";

} // namespace

std::string content_security_policy(BuildKind build) {
    // The page calls a Warehouse API at whatever address the user chose, over
    // plain HTTP on a local network as often as over HTTPS, so connect-src and
    // img-src allow any http: and https: address. Scripts come only from the
    // built-in files: no inline script and no eval. The bridge to the shell
    // travels through the web view's script message handlers, not through a
    // URL scheme of its own, so connect-src needs no entry for it.
    const std::string builtin_scheme = std::string(BUILTIN_SCHEME) + ":";
    const std::string builtin_origin(BUILTIN_ORIGIN);

    std::string connect = "'self' https: http:";
    if (build == BuildKind::Development) {
        connect += ' ';
        connect += DEV_SERVER_SOCKET;
    }

    std::string policy;
    policy += "default-src 'self'; ";
    policy += "script-src 'self'; ";
    policy += "style-src 'self' 'unsafe-inline'; ";
    policy +=
        "img-src 'self' data: blob: " + builtin_scheme + " " + builtin_origin + " https: http:; ";
    policy += "font-src 'self' data:; ";
    policy += "connect-src " + connect + "; ";
    policy += "frame-src 'self' blob: data:; ";
    policy += "object-src 'self' blob: data:; ";
    policy += "worker-src 'self' blob:";
    return policy;
}

} // namespace tavelo
