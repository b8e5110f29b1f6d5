/*
 * Reads the paging, export, sort and search keys of a list request into a ListQuery, and maps a
 * page onto row offsets. integer_value reads page and pageSize, parse_sort filters the sort items
 * against the resource's fields, and parse_list_query combines the results; first_row and
 * row_count then take the caller's row total.
 */
#include "list_query.h"

#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tavelo::http {

namespace {

// An absent key yields the fallback; a present value that is empty or not an integer, e.g. "page="
// or "page=two", is a 400 naming the key.
Result<std::int64_t, Error> integer_value(const QueryParams& query, const std::string& key,
                                          std::int64_t fallback) {
    const auto text = query.get(key);
    if (!text) {
        return fallback;
    }
    const std::string_view value = trim_white_space(*text);
    std::int64_t out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    // from_chars stops at the first non-digit, so "1.5" leaves end at the dot; the empty test is
    // needed because for an empty value end already equals data() + size().
    if (value.empty() || end != value.data() + value.size()) {
        return unexpected(bad_query_value(key));
    }
    if (ec == std::errc::result_out_of_range) {
        // Digits beyond the 64-bit range still name a page, just a very far one.
        return value.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    }
    if (ec != std::errc()) {
        return unexpected(bad_query_value(key));
    }
    return out;
}

// Bad items are skipped, not refused, and a field given twice keeps its first entry, so
// "username:asc,username:desc" yields only ascending username.
std::vector<SortKey> parse_sort(std::string_view text, std::span<const std::string_view> sortable) {
    std::vector<SortKey> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trim_white_space(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);

        const std::size_t colon = item.find(':');
        const std::string_view field = trim_white_space(item.substr(0, colon));
        const std::string_view direction = colon == std::string_view::npos
                                               ? std::string_view("asc")
                                               : trim_white_space(item.substr(colon + 1));
        if (direction != "asc" && direction != "desc") {
            continue;
        }
        if (std::find(sortable.begin(), sortable.end(), field) == sortable.end()) {
            continue;
        }
        const bool repeated = std::any_of(out.begin(), out.end(),
                                          [&](const SortKey& key) { return key.field == field; });
        if (!repeated) {
            out.push_back({std::string(field), direction == "desc"});
        }
    }
    return out;
}

} // namespace

Error bad_query_value(std::string_view key) {
    return Error::bad_request("Tham số không hợp lệ: " + std::string(key));
}

Result<ListQuery, Error> parse_list_query(const QueryParams& query,
                                          std::span<const std::string_view> sortable) {
    ListQuery out;
    auto page = integer_value(query, "page", 1);
    if (!page) {
        return unexpected(page.error());
    }
    auto page_size = integer_value(query, "pageSize", DEFAULT_PAGE_SIZE);
    if (!page_size) {
        return unexpected(page_size.error());
    }
    // Values out of range are brought in, not refused: page=-4 becomes 1, pageSize=5000 becomes
    // MAX_PAGE_SIZE, and pageSize=0 becomes 1, which first_row relies on when it divides.
    out.page = std::max<std::int64_t>(*page, 1);
    out.page_size = std::clamp<std::int64_t>(*page_size, 1, MAX_PAGE_SIZE);

    if (const auto all = query.get("all")) {
        const std::string_view value = trim_white_space(*all);
        if (value != "true" && value != "false") {
            return unexpected(bad_query_value("all"));
        }
        out.all = value == "true";
    }
    if (const auto sort = query.get("sort")) {
        out.sort = parse_sort(*sort, sortable);
    }
    if (const auto q = query.get("q")) {
        out.q = std::string(trim_white_space(*q));
    }
    return out;
}

std::int64_t ListQuery::first_row(std::int64_t total) const {
    if (all) {
        return 0;
    }
    // A page far beyond the end must not overflow on its way there.
    if (page - 1 > total / page_size) {
        return total;
    }
    // The product runs only once page - 1 is at most total / page_size, so it cannot exceed total;
    // page 3, size 20 and total 45 give 2 ≤ 2 and a first row of 40.
    return std::min(total, (page - 1) * page_size);
}

std::int64_t ListQuery::row_count(std::int64_t total) const {
    const std::int64_t first = first_row(total);
    // Without all, the count is what remains after the first row, capped at one page: total 45 and
    // first row 40 give 5, and a first row equal to total gives 0.
    return all ? total : std::min(page_size, total - first);
}

} // namespace tavelo::http
