#pragma once
// The query string of a request, decoded the way HTML forms encode it.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::http {

/// Decodes one form-encoded component: "+" becomes a space first, then %XX
/// escapes become bytes. A malformed escape is kept as it stands.
std::string form_decode(std::string_view component);

/// Decodes one path segment: %XX escapes only; "+" stays a plus sign.
std::string percent_decode(std::string_view component);

class QueryParams {
  public:
    /// Parses "a=1&b=x+y". A key given twice keeps its last value; a key
    /// without "=" has the empty value.
    static QueryParams parse(std::string_view query);

    std::optional<std::string> get(const std::string& key) const;
    bool has(const std::string& key) const { return m_values.count(key) != 0; }
    const std::map<std::string, std::string>& all() const { return m_values; }

  private:
    std::map<std::string, std::string> m_values;
};

} // namespace tavelo::http
