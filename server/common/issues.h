#pragma once
// Collects validation issues on request-body paths, so that a decoder can
// report every field at fault in one answer instead of stopping at the first.
#include "core/result.h"
#include "error.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavelo {

namespace detail {
inline void append_path_part(std::string& out, std::string_view part) {
    out += part;
}
template <class N>
requires std::is_integral_v<N>
void append_path_part(std::string& out, N index) {
    out += std::to_string(index);
}
} // namespace detail

/// Joins body-path parts with dots: issue_path("lines", 2, "qty") == "lines.2.qty".
/// Array positions count the elements as the client sent them.
template <class... Parts> std::string issue_path(const Parts&... parts) {
    std::string out;
    bool first = true;
    auto add = [&](const auto& part) {
        if (!first) {
            out += '.';
        }
        first = false;
        detail::append_path_part(out, part);
    };
    (add(parts), ...);
    return out;
}

class IssueList {
  public:
    void add(std::string path, std::string message) {
        m_issues.push_back({std::move(path), std::move(message)});
    }
    bool empty() const { return m_issues.empty(); }
    std::size_t size() const { return m_issues.size(); }
    const std::vector<Issue>& items() const { return m_issues; }

    /// Success when nothing was added, else the 422 error for all issues.
    Result<void, Error> result() const {
        if (m_issues.empty()) {
            return {};
        }
        return unexpected(Error::invalid(m_issues));
    }

  private:
    std::vector<Issue> m_issues;
};

/// A view of an IssueList under a path prefix, for nested members:
/// `IssueScope line(issues, issue_path("lines", i)); line.add("qty", "...")`
/// records "lines.<i>.qty".
class IssueScope {
  public:
    IssueScope(IssueList& list, std::string prefix) : m_list(list), m_prefix(std::move(prefix)) {}

    void add(std::string_view member, std::string message) {
        m_list.add(m_prefix.empty() ? std::string(member) : m_prefix + "." + std::string(member),
                   std::move(message));
    }
    template <class... Parts> IssueScope scope(const Parts&... parts) const {
        std::string sub = issue_path(parts...);
        return IssueScope(m_list, m_prefix.empty() ? sub : m_prefix + "." + sub);
    }

  private:
    IssueList& m_list;
    std::string m_prefix;
};

} // namespace tavelo
