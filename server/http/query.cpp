/*
 * Decodes query and path components and splits a query string into a map of decoded keys and
 * values. form_decode and percent_decode share one decoder that differs only in whether '+' means
 * a space.
 */
#include "query.h"

namespace tavelo::http {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decode(std::string_view in, bool plus_is_space) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+' && plus_is_space) {
            out += ' ';
            continue;
        }
        // An escape needs two characters after the '%', so a trailing "100%" or "%4" is copied as
        // it stands, and so is an escape with a non-hex digit such as "%zz".
        if (c == '%' && i + 2 < in.size()) {
            const int high = hex_value(in[i + 1]);
            const int low = hex_value(in[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::string form_decode(std::string_view component) {
    return decode(component, true);
}

std::string percent_decode(std::string_view component) {
    return decode(component, false);
}

QueryParams QueryParams::parse(std::string_view query) {
    QueryParams params;
    std::size_t start = 0;
    // The <= lets the loop make one last pass after a trailing '&', or over an empty query; the
    // empty pair that pass gives is skipped, and an empty key such as "=x" adds nothing.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const std::string_view pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            std::string key = form_decode(pair.substr(0, eq));
            std::string value =
                eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
            if (!key.empty()) {
                params.m_values.insert_or_assign(std::move(key), std::move(value));
            }
        }
        start = end + 1;
    }
    return params;
}

std::optional<std::string> QueryParams::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace tavelo::http
