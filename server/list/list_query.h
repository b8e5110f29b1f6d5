#pragma once
// The list query every collection shares: paging, sorting over a fixed set of
// columns, the accent-insensitive search and the `{rows, total}` answer.
// Sort keys map to SQL text chosen here in the program, never taken from the
// request, so a typed `sort` can only pick among the keys a resource offers.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"
#include "http/list_query.h"
#include "http/query.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::list {

/// A key a resource sorts on: its name in the API and the SQL expression
/// ordering it.
struct SortField {
    std::string_view name;
    std::string_view sql;
};

struct SortItem {
    std::string_view sql;
    bool descending = false;
    bool operator==(const SortItem&) const = default;
};

/// What a resource offers to the list query.
struct ListSpec {
    std::span<const SortField> sort_fields;
    /// Used when the request names no known sort key, e.g. "code:asc".
    std::string_view default_sort;
};

struct ListQuery {
    /// `page`, `pageSize`, `all` and the trimmed `q`, read by the HTTP layer's
    /// list keys, which also do the paging arithmetic.
    http::ListQuery keys;
    /// The sort as SQL, never empty once parsed (the resource's default).
    std::vector<SortItem> sort;
    /// The search text folded for matching; empty for no search.
    std::string search;
};

/// Reads the list keys (see http::parse_list_query: clamping, and 400 naming
/// the key for a value that does not parse), maps `sort` onto the resource's
/// SQL and folds `q`.
Result<ListQuery, Error> parse_list_query(const http::QueryParams& params, const ListSpec& spec);

/// Parses a `sort` text against the allowed keys, keeping known items in
/// order and each key once.
std::vector<SortItem> parse_sort(std::string_view text, std::span<const SortField> fields);

/// "ORDER BY a ASC, b DESC, <id> ASC": the items, then the id as the final
/// tie-breaker so that pages never overlap or skip rows.
std::string order_by_sql(const std::vector<SortItem>& sort, std::string_view id_column);

/// The 400 answer for a filter value that does not parse.
Error bad_parameter(std::string_view key);

/// Optional filters of the form "true"/"false" and a positive id.
Result<std::optional<bool>, Error> bool_filter(const http::QueryParams& params,
                                               const std::string& key);
Result<std::optional<std::int64_t>, Error> id_filter(const http::QueryParams& params,
                                                      const std::string& key);

/// How a folded search text is matched against a folded search column.
/// Texts of three characters or more go through the table's trigram index as
/// a quoted phrase; shorter ones through LIKE on the column, since a trigram
/// index cannot answer them.
struct SearchMatch {
    enum class Kind { Trigram, Like };
    Kind kind = Kind::Like;
    /// The bound value: an FTS5 phrase ("…" with quotes doubled) or a LIKE
    /// pattern with %, _ and \ escaped.
    std::string pattern;
};
SearchMatch search_match(std::string_view folded);

/// SQL conditions joined with AND, and the values they bind, in order.
class Where {
  public:
    void add(std::string condition) { m_conditions.push_back(std::move(condition)); }
    template <class T> void add(std::string condition, T value) {
        m_conditions.push_back(std::move(condition));
        m_values.push_back(Value(std::move(value)));
    }
    /// The search condition over `table`'s folded column `column`, whose
    /// trigram index is the FTS5 table `fts_table`.
    void add_search(std::string_view search, std::string_view table, std::string_view column,
                    std::string_view fts_table);

    bool empty() const { return m_conditions.empty(); }
    /// What the conditions select from: `table`, joined to the rows of its
    /// trigram index when the search goes through it.
    std::string from(std::string_view table) const;
    /// When the trigram search is the only condition, the total is the
    /// number of index matches ("SELECT count(*) FROM <fts> WHERE <fts> MATCH ?"),
    /// which is much cheaper than counting the joined rows.
    std::optional<std::pair<std::string, std::string>> search_only() const {
        if (m_conditions.size() != 1 || m_search_fts.empty()) {
            return std::nullopt;
        }
        return std::make_pair(m_search_fts, m_values.front().text);
    }
    /// " WHERE a AND b", or nothing.
    std::string sql() const;
    /// Binds the values from parameter `first` on; returns the next free index.
    Result<int, Error> bind(db::Statement& stmt, int first = 1) const;
    /// The bound values as texts, each marked with its kind.
    std::vector<std::string> value_texts() const;

  private:
    struct Value {
        Value(std::int64_t v) : is_text(false), number(v) {}
        Value(int v) : is_text(false), number(v) {}
        Value(bool v) : is_text(false), number(v ? 1 : 0) {}
        Value(std::string v) : is_text(true), text(std::move(v)) {}
        bool is_text;
        std::int64_t number = 0;
        std::string text;
    };
    std::vector<std::string> m_conditions;
    std::vector<Value> m_values;
    std::string m_search_fts;
    std::string m_search_from;
};

/// One page of a list and the count of every matching row.
struct Page {
    nlohmann::json rows = nlohmann::json::array();
    std::int64_t total = 0;
    nlohmann::json to_json() const { return {{"rows", rows}, {"total", total}}; }
};

/// The number of rows of `table` the conditions select: the maintained row
/// count without conditions, the search index alone when the search is the
/// only condition, and a count over the table otherwise. Counts with
/// conditions are remembered on a reading connection until the data changes.
Result<std::int64_t, Error> count_rows(db::Connection& conn, std::string_view table,
                                       const Where& where);

/// Runs a list: `select` is "SELECT … FROM <table> [JOIN …]" whose rows
/// `read_row` turns into JSON; `table` is the table the list is of; the
/// conditions, the query's order and its page are added here; conditions and
/// sort keys name only `table`'s own columns. The total is `count_rows`, so
/// an unfiltered list never counts the whole table.
Result<Page, Error> run_list(db::Connection& conn, std::string_view select,
                             std::string_view table, const Where& where, const ListQuery& query,
                             std::string_view id_column,
                             const std::function<nlohmann::json(const db::Statement&)>& read_row);

} // namespace tavelo::list
