#pragma once
// The content security policy of the built-in interface. Every answer of the
// built-in scheme carries it as a response header.
#include <string>

namespace tavelo {

enum class BuildKind { Release, Development };

/// The policy text for a Content-Security-Policy header. Development builds
/// additionally allow the interface's development server web socket.
std::string content_security_policy(BuildKind build);

} // namespace tavelo
