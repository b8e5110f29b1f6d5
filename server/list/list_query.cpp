#include "list/list_query.h"

#include "common/text.h"
#include "common/text_fold.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tavelo::list {

namespace {

// An optionally signed run of digits. Values too large for 64 bits are
// saturated: the caller clamps them anyway.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    text = trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<std::int64_t>::max();
    }
    return negative ? -value : value;
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace

Error bad_parameter(std::string_view key) {
    return http::bad_query_value(key);
}

std::vector<SortItem> parse_sort(std::string_view text, std::span<const SortField> fields) {
    std::vector<SortItem> items;
    std::vector<std::string_view> seen;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view item = trim_white_space(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);

        bool descending = false;
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            const std::string_view direction = trim_white_space(item.substr(colon + 1));
            if (direction == "desc") {
                descending = true;
            } else if (direction != "asc") {
                continue;
            }
            item = trim_white_space(item.substr(0, colon));
        }
        for (const SortField& field : fields) {
            if (field.name == item) {
                if (std::find(seen.begin(), seen.end(), field.name) == seen.end()) {
                    seen.push_back(field.name);
                    items.push_back({field.sql, descending});
                }
                break;
            }
        }
    }
    return items;
}

std::string order_by_sql(const std::vector<SortItem>& sort, std::string_view id_column) {
    std::string sql = " ORDER BY ";
    for (const SortItem& item : sort) {
        sql += item.sql;
        sql += item.descending ? " DESC, " : " ASC, ";
    }
    sql += id_column;
    // The tie-breaker follows the direction of the last key, so that a
    // descending list shows the newest of equal rows first and the index on
    // (key, id) can be read in one direction.
    sql += (!sort.empty() && sort.back().descending) ? " DESC" : " ASC";
    return sql;
}

Result<ListQuery, Error> parse_list_query(const http::QueryParams& params, const ListSpec& spec) {
    // The HTTP layer reads the paging keys; sort names are mapped here, where
    // they meet their SQL.
    auto keys = http::parse_list_query(params, {});
    if (!keys) {
        return unexpected(keys.error());
    }
    ListQuery query;
    query.keys = std::move(*keys);
    query.sort = parse_sort(params.get("sort").value_or(""), spec.sort_fields);
    if (query.sort.empty()) {
        query.sort = parse_sort(spec.default_sort, spec.sort_fields);
    }
    query.search = fold_for_search(query.keys.q);
    return query;
}

Result<std::optional<bool>, Error> bool_filter(const http::QueryParams& params,
                                               const std::string& key) {
    auto value = params.get(key);
    if (!value) {
        return std::optional<bool>();
    }
    if (*value == "true") {
        return std::optional<bool>(true);
    }
    if (*value == "false") {
        return std::optional<bool>(false);
    }
    return unexpected(bad_parameter(key));
}

Result<std::optional<std::int64_t>, Error> id_filter(const http::QueryParams& params,
                                                      const std::string& key) {
    auto value = params.get(key);
    if (!value) {
        return std::optional<std::int64_t>();
    }
    const auto id = parse_integer(*value);
    if (!id || *id < 1 || value->find_first_not_of("0123456789") != std::string::npos) {
        return unexpected(bad_parameter(key));
    }
    return std::optional<std::int64_t>(*id);
}

SearchMatch search_match(std::string_view folded) {
    if (code_point_count(folded) >= 3) {
        std::string phrase = "\"";
        for (char c : folded) {
            phrase += c;
            if (c == '"') {
                phrase += '"';
            }
        }
        phrase += '"';
        return {SearchMatch::Kind::Trigram, std::move(phrase)};
    }
    std::string pattern = "%";
    for (char c : folded) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    pattern += '%';
    return {SearchMatch::Kind::Like, std::move(pattern)};
}

void Where::add_search(std::string_view search, std::string_view table, std::string_view column,
                       std::string_view fts_table) {
    if (search.empty()) {
        return;
    }
    SearchMatch match = search_match(search);
    if (match.kind == SearchMatch::Kind::Trigram) {
        // The index drives the query: its matches are joined to their rows,
        // so no list of matching ids has to be built first and looked up.
        m_search_fts = fts_table;
        m_search_from = std::string(fts_table) + " CROSS JOIN " + std::string(table) + " ON " +
                        std::string(table) + ".id = " + std::string(fts_table) + ".rowid";
        add(std::string(fts_table) + " MATCH ?", std::move(match.pattern));
    } else {
        add(std::string(table) + "." + std::string(column) + " LIKE ? ESCAPE '\\'",
            std::move(match.pattern));
    }
}

std::string Where::from(std::string_view table) const {
    return m_search_from.empty() ? std::string(table) : m_search_from;
}

std::string Where::sql() const {
    std::string sql;
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        sql += i == 0 ? " WHERE " : " AND ";
        sql += m_conditions[i];
    }
    return sql;
}

Result<int, Error> Where::bind(db::Statement& stmt, int first) const {
    int index = first;
    for (const Value& value : m_values) {
        auto bound = value.is_text ? stmt.bind(index, std::string_view(value.text))
                                   : stmt.bind(index, value.number);
        if (!bound) {
            return unexpected(bound.error());
        }
        ++index;
    }
    return index;
}

namespace {

// The bound values of a Where, as text, for telling apart two counts of the
// same SQL.
std::string memo_key(const std::string& sql, const std::vector<std::string>& values) {
    std::string key = sql;
    for (const std::string& value : values) {
        key += '\x1f';
        key += value;
    }
    return key;
}

} // namespace

std::vector<std::string> Where::value_texts() const {
    std::vector<std::string> texts;
    texts.reserve(m_values.size());
    for (const Value& value : m_values) {
        std::string text(1, value.is_text ? 't' : 'n');
        text += value.is_text ? value.text : std::to_string(value.number);
        texts.push_back(std::move(text));
    }
    return texts;
}

Result<std::int64_t, Error> count_rows(db::Connection& conn, std::string_view table,
                                       const Where& where) {
    if (where.empty()) {
        return conn.scalar("SELECT n FROM row_counts WHERE name = ?", table);
    }
    std::string sql;
    if (auto search = where.search_only()) {
        // Rows are never removed without their index entry (triggers keep
        // both in step), so the index matches are the matching rows.
        sql = "SELECT count(*) FROM " + search->first + " WHERE " + search->first + " MATCH ?";
    } else {
        sql = "SELECT count(*) FROM " + where.from(table) + where.sql();
    }
    // A count reads every match, however few rows the page shows, while the
    // screens ask for the same search page after page: the count is kept on
    // the connection until the data changes.
    return conn.memo(memo_key(sql, where.value_texts()), [&]() -> Result<std::int64_t, Error> {
        auto stmt = conn.prepare(sql);
        if (!stmt) {
            return unexpected(stmt.error());
        }
        if (auto bound = where.bind(*stmt); !bound) {
            return unexpected(bound.error());
        }
        auto row = stmt->step();
        if (!row) {
            return unexpected(row.error());
        }
        return *row ? stmt->int64(0) : 0;
    });
}

Result<Page, Error> run_list(db::Connection& conn, std::string_view select,
                             std::string_view table, const Where& where, const ListQuery& query,
                             std::string_view id_column,
                             const std::function<nlohmann::json(const db::Statement&)>& read_row) {
    Page page;
    auto total = count_rows(conn, table, where);
    if (!total) {
        return unexpected(total.error());
    }
    page.total = *total;
    const std::int64_t first = query.keys.first_row(page.total);
    const std::int64_t count = query.keys.row_count(page.total);
    if (count <= 0) {
        return page;
    }

    // The page's ids are chosen first, from the table alone: the search, the
    // filters and the sort only need its own columns, and its indexes cover
    // the sort. Only the rows of that one page are then read in full and
    // joined, instead of every match being joined and then mostly dropped.
    const std::string order_by = order_by_sql(query.sort, id_column);
    auto stmt = conn.prepare(std::string(select) + " WHERE " + std::string(id_column) +
                             " IN (SELECT " + std::string(id_column) + " FROM " +
                             where.from(table) + where.sql() + order_by + " LIMIT ? OFFSET ?)" +
                             order_by);
    if (!stmt) {
        return unexpected(stmt.error());
    }
    auto next = where.bind(*stmt);
    if (!next) {
        return unexpected(next.error());
    }
    if (auto bound = stmt->bind(*next, count); !bound) {
        return unexpected(bound.error());
    }
    if (auto bound = stmt->bind(*next + 1, first); !bound) {
        return unexpected(bound.error());
    }
    while (true) {
        auto row = stmt->step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row) {
            break;
        }
        page.rows.push_back(read_row(*stmt));
    }
    return page;
}

} // namespace tavelo::list
