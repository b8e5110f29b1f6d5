/*
 * Implements header-name ordering and the Context lookups. Path ids come from the router's matched
 * params, headers from the multimap the dispatcher points at, and the streamed body from the
 * callback the dispatcher installs.
 */
#include "context.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace tavelo::http {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::int64_t Context::path_id(std::string_view name) const {
    for (const PathParam& param : m.params) {
        if (param.name == name) {
            return param.value;
        }
    }
    // When asserts are compiled out, an unknown name yields 0.
    assert(false && "the route pattern has no id segment of that name");
    return 0;
}

Result<void, Error> Context::read_body(const BodySink& sink) {
    if (!m.stream) {
        return unexpected(Error::internal("read_body on a route that does not stream its body"));
    }
    // Moving the callback out and nulling the member makes a second call fail with the internal
    // error instead of reading again.
    auto stream = std::move(m.stream);
    m.stream = nullptr;
    return stream(sink);
}

std::optional<std::string> Context::header(std::string_view name) const {
    if (m.headers == nullptr) {
        return std::nullopt;
    }
    auto it = m.headers->find(name);
    if (it == m.headers->end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace tavelo::http
