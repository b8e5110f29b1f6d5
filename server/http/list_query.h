#pragma once
// The common keys of every list request: page, pageSize, all, sort and q.
#include "common/error.h"
#include "core/result.h"
#include "http/query.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::http {

inline constexpr std::int64_t DEFAULT_PAGE_SIZE = 50;
inline constexpr std::int64_t MAX_PAGE_SIZE = 200;

struct SortKey {
    std::string field;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
};

struct ListQuery {
    std::int64_t page = 1;
    std::int64_t page_size = DEFAULT_PAGE_SIZE;
    /// Every matching row, ignoring page and pageSize (for exports).
    bool all = false;
    /// Only fields the resource sorts on; the caller adds its default and the
    /// final tie-break on id.
    std::vector<SortKey> sort;
    /// Trimmed of white space, Unicode spaces included (trim_white_space);
    /// empty when absent.
    std::string q;

    /// The rows [first, first + count) of `total` that the page covers.
    std::int64_t first_row(std::int64_t total) const;
    std::int64_t row_count(std::int64_t total) const;
};

/// Reads the list keys. `page` and `pageSize` must be integers (400
/// "Tham số không hợp lệ: <key>" otherwise) and are brought into range: page
/// from 1, pageSize 1–200. `all` is "true" or "false". Sort items naming a
/// field outside `sortable`, or with a direction other than asc/desc, are
/// ignored, since a user can type any sort text into an address.
Result<ListQuery, Error> parse_list_query(const QueryParams& query,
                                          std::span<const std::string_view> sortable);

inline Result<ListQuery, Error> parse_list_query(const QueryParams& query,
                                                 std::initializer_list<std::string_view> sortable) {
    return parse_list_query(query, std::span(sortable.begin(), sortable.size()));
}

/// The 400 error for a query value that does not parse.
Error bad_query_value(std::string_view key);

} // namespace tavelo::http
