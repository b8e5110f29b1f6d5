/*
 * Tests of the shared list query. The first tests cover the parsing side: filter errors name their
 * key, sort keys are kept or dropped, the default sort applies, and search text is folded and
 * escaped. The `ListTable` fixture builds a small SQLite table with an FTS5 trigram index and a
 * trigger-maintained row count. On that table, `run_list` is checked for paging over equal sort
 * keys and for accent-insensitive search. The last test checks that a remembered count is
 * refreshed after another connection commits an insert.
 */
#include "list/list_query.h"

#include "common/text_fold.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/test_dir.h"

#include <gtest/gtest.h>
#include <set>

namespace tavelo::list {
namespace {

// The fixture's sort keys are "code" and "name". "code:asc" applies whenever `sort` names neither
// of them.
constexpr SortField ITEM_SORT[] = {{"code", "items.code"}, {"name", "items.name"}};
const ListSpec ITEM_SPEC{ITEM_SORT, "code:asc"};

// On a parse failure the query string is reported, and an empty `ListQuery` lets the test go on.
ListQuery parse(std::string_view query_string) {
    auto query = parse_list_query(http::QueryParams::parse(query_string), ITEM_SPEC);
    EXPECT_TRUE(query) << query_string;
    return query ? *query : ListQuery{};
}

TEST(ListQuery, ValuesThatDoNotParseNameTheirKey) {
    auto parsed = parse_list_query(http::QueryParams::parse("pageSize=1.5"), ITEM_SPEC);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().kind, ErrorKind::BadRequest);
    EXPECT_EQ(parsed.error().message, "Tham số không hợp lệ: pageSize");
    auto flag = bool_filter(http::QueryParams::parse("isActive=1"), "isActive");
    ASSERT_FALSE(flag);
    EXPECT_EQ(flag.error().message, "Tham số không hợp lệ: isActive");
    // Both 0 and -3 fail: the id must be at least 1 and consist of digits only.
    EXPECT_FALSE(id_filter(http::QueryParams::parse("groupId=0"), "groupId"));
    EXPECT_FALSE(id_filter(http::QueryParams::parse("groupId=-3"), "groupId"));
    EXPECT_EQ(*id_filter(http::QueryParams::parse("groupId=12"), "groupId"), 12);
    // An absent key is no filter, not an error.
    EXPECT_EQ(*bool_filter(http::QueryParams::parse(""), "isActive"), std::nullopt);
}

TEST(ListQuery, SortKeepsKnownKeysInOrderAndFallsBackToTheDefault) {
    using Items = std::vector<SortItem>;
    // Items keep the order of the request, and an item without a direction is ascending.
    EXPECT_EQ(parse_sort("name:desc,code", ITEM_SORT),
              (Items{{"items.name", true}, {"items.code", false}}));
    // Unknown keys, unknown directions, SQL and repeats are dropped.
    EXPECT_EQ(parse_sort("price,name:sideways,code:asc,code:desc,id;DROP TABLE items", ITEM_SORT),
              (Items{{"items.code", false}}));
    // "bogus" leaves no known item, so the default "code:asc" is parsed instead.
    EXPECT_EQ(parse("sort=bogus").sort, (Items{{"items.code", false}}));
    EXPECT_EQ(parse("sort=name%3Adesc").sort, (Items{{"items.name", true}}));

    // The id tie-breaker takes the direction of the last key, here DESC.
    EXPECT_EQ(order_by_sql({{"items.name", true}}, "items.id"),
              " ORDER BY items.name DESC, items.id DESC");
    // The first key is ascending, but the id still follows the last, descending key.
    EXPECT_EQ(order_by_sql({{"items.code", false}, {"items.name", true}}, "items.id"),
              " ORDER BY items.code ASC, items.name DESC, items.id DESC");
}

TEST(ListQuery, SearchIsTrimmedFoldedAndEscaped) {
    EXPECT_EQ(parse("q=+C%C3%A0+Ph%C3%AA+").search, "ca phe");
    // Text that is only spaces trims to an empty search, so `add_search` adds no condition.
    EXPECT_EQ(parse("q=++").search, "");

    // "c%" has two code points, below the trigram length, so it becomes a LIKE pattern with the %
    // escaped.
    const SearchMatch short_text = search_match("c%");
    EXPECT_EQ(short_text.kind, SearchMatch::Kind::Like);
    EXPECT_EQ(short_text.pattern, "%c\\%%");
    // Three code points go to the trigram index as a phrase, with the inner quote doubled.
    const SearchMatch long_text = search_match("a\"b");
    EXPECT_EQ(long_text.kind, SearchMatch::Kind::Trigram);
    EXPECT_EQ(long_text.pattern, "\"a\"\"b\"");
}

// A small table with the same shape every searchable resource has: a folded
// search column, its trigram index and a maintained row count.
class ListTable : public ::testing::Test {
  protected:
    // The only trigger is on insert. It adds the index entry and raises the count in `row_counts`,
    // which `count_rows` reads when there are no conditions.
    void SetUp() override {
        auto conn = db::Connection::open(m_dir.file("list.db"), db::OpenMode::ReadWrite);
        ASSERT_TRUE(conn);
        m_conn.emplace(std::move(*conn));
        ASSERT_TRUE(m_conn->exec(R"sql(
            CREATE TABLE row_counts (name TEXT PRIMARY KEY, n INTEGER NOT NULL);
            INSERT INTO row_counts VALUES ('items', 0);
            CREATE TABLE items (id INTEGER PRIMARY KEY, code TEXT, name TEXT, search_text TEXT);
            CREATE VIRTUAL TABLE items_search USING fts5(
                search_text, content='items', content_rowid='id', tokenize='trigram');
            CREATE TRIGGER items_added AFTER INSERT ON items BEGIN
                INSERT INTO items_search (rowid, search_text) VALUES (new.id, new.search_text);
                UPDATE row_counts SET n = n + 1 WHERE name = 'items';
            END;
        )sql"));
        // Four rows share one name, to test the id tie-breaker. The code "50%" tests that LIKE
        // treats % literally.
        const std::pair<const char*, const char*> items[] = {
            {"CP500", "Cà phê rang xay 500g"}, {"TRA01", "Trà xanh Thái Nguyên"},
            {"DG", "Đường kính trắng"},         {"X1", "Giống nhau"},
            {"X2", "Giống nhau"},               {"X3", "Giống nhau"},
            {"X4", "Giống nhau"},               {"50%", "Giảm 50% cà phê sữa"},
        };
        // `search_text` folds the code and the name together, so a search can match either.
        for (const auto& [code, name] : items) {
            ASSERT_TRUE(m_conn->run(
                "INSERT INTO items (code, name, search_text) VALUES (?, ?, ?)", code, name,
                fold_for_search(std::string(code) + "\x1f" + name)));
        }
    }

    // Each list uses only the search condition and returns each row's code (column 1) as a JSON
    // string.
    Page list(std::string_view query_string) {
        const ListQuery query = parse(query_string);
        Where where;
        where.add_search(query.search, "items", "search_text", "items_search");
        auto page = run_list(*m_conn, "SELECT items.id, items.code FROM items", "items", where,
                             query, "items.id",
                             [](const db::Statement& row) { return row.text(1); });
        EXPECT_TRUE(page) << (page ? "" : page.error().detail);
        return page ? *page : Page{};
    }

    testing::TestDir m_dir;
    std::optional<db::Connection> m_conn;
};

// Three pages of 3 cover all 8 rows. `insert` fails on a repeated code, so a row shown twice is
// caught.
TEST_F(ListTable, PagesOverEqualKeysNeitherRepeatNorSkipRows) {
    std::set<std::string> seen;
    for (int page = 1; page <= 3; ++page) {
        const Page p = list("sort=name&pageSize=3&page=" + std::to_string(page));
        EXPECT_EQ(p.total, 8);
        for (const auto& code : p.rows) {
            EXPECT_TRUE(seen.insert(code.get<std::string>()).second) << code;
        }
    }
    EXPECT_EQ(seen.size(), 8u);
    // Equal names follow the direction of the last key, by id.
    EXPECT_EQ(list("sort=name:desc&pageSize=4&page=2").rows,
              nlohmann::json::parse(R"(["X2","X1","50%","CP500"])"));

    // The codes sort as 50%, CP500, DG, TRA01, X1, X2, X3, X4. Skipping the first five leaves X2,
    // X3 and X4.
    const Page last = list("page=2&pageSize=5&sort=code");
    EXPECT_EQ(last.rows, nlohmann::json::parse(R"(["X2","X3","X4"])"));
    // A page past the end returns no rows but still the full total.
    const Page beyond = list("page=9&pageSize=5");
    EXPECT_TRUE(beyond.rows.empty());
    EXPECT_EQ(beyond.total, 8);
    EXPECT_EQ(list("all=true&pageSize=2").rows.size(), 8u);
    // An oversized page number is not rejected; the total is still counted.
    EXPECT_EQ(list("pageSize=500&page=99999999999999999999").total, 8);
}

TEST_F(ListTable, SearchIgnoresCaseAndAccentsAtAnyLength) {
    struct Case {
        std::string_view query;
        std::vector<std::string> codes;
    };
    // With no sort given, matches come in the default code order. Queries of one or two letters,
    // such as "tr" and "0%", take the LIKE path.
    const Case cases[] = {
        {"q=ca+phe", {"50%", "CP500"}},
        {"q=C%C3%80+PH%C3%8A+R", {"CP500"}},
        {"q=duong", {"DG"}},
        {"q=%C4%91", {"DG"}}, // "đ" alone, below the trigram length
        {"q=tr", {"DG", "TRA01"}},
        {"q=0%25", {"50%"}}, // "0%" must not act as a wildcard
        {"q=sua+xyz", {}},
        {"q=%22", {}},
    };
    for (const Case& c : cases) {
        const Page p = list(c.query);
        std::vector<std::string> codes;
        for (const auto& code : p.rows) {
            codes.push_back(code.get<std::string>());
        }
        EXPECT_EQ(codes, c.codes) << c.query;
        // For search-only queries the total comes from the index matches alone, so this checks
        // that the index and the rows agree.
        EXPECT_EQ(p.total, static_cast<std::int64_t>(c.codes.size())) << c.query;
    }
}

TEST_F(ListTable, RememberedTotalsFollowEveryCommittedChange) {
    auto db = db::Database::open(m_dir.file("list.db"));
    ASSERT_TRUE(db);
    const auto total = [&](std::string_view query_string) {
        const ListQuery query = parse(query_string);
        Where where;
        where.add_search(query.search, "items", "search_text", "items_search");
        where.add("items.code <> ?", std::string("X1"));
        return (*db)
            ->read([&](db::Connection& conn) { return count_rows(conn, "items", where); })
            .value();
    };
    // "ca phe" matches CP500 and 50%.
    EXPECT_EQ(total("q=ca+phe"), 2);
    // X1 to X4 match "giong", and the `code <> X1` condition leaves 3.
    EXPECT_EQ(total("q=giong"), 3);
    // Another connection adds a match; the next read counts it, whatever
    // was remembered for the same search before.
    ASSERT_TRUE(m_conn->run("INSERT INTO items (code, name, search_text) VALUES (?, ?, ?)",
                            "CP1", "Cà phê hòa tan", fold_for_search("CP1\x1f" "Cà phê hòa tan")));
    // The insert through `m_conn` is a separate connection, yet the new match is counted, so the
    // remembered total for this search was not reused.
    EXPECT_EQ(total("q=ca+phe"), 3);
    EXPECT_EQ(total("q=giong"), 3);
}

} // namespace
} // namespace tavelo::list
