/*
 * Tests ListQuery parsing and paging. parse_ok parses with three sortable fields, flags any error,
 * and returns a default ListQuery so that the checks after it still run.
 */
#include "http/list_query.h"

#include <gtest/gtest.h>

namespace tavelo::http {
namespace {

ListQuery parse_ok(std::string_view query) {
    auto parsed = parse_list_query(QueryParams::parse(query), {"username", "fullName", "role"});
    EXPECT_TRUE(parsed) << query;
    return parsed.value_or(ListQuery{});
}

TEST(ListQuery, PagingIsClampedIntoRange) {
    const struct {
        const char* query;
        std::int64_t page, page_size;
    } cases[] = {
        {"", 1, 50},
        {"page=3&pageSize=20", 3, 20},
        {"page=0&pageSize=0", 1, 1},
        {"page=-4&pageSize=5000", 1, 200},
        {"page=99999999999999999999999", INT64_MAX, 50},
    };
    for (const auto& c : cases) {
        const ListQuery q = parse_ok(c.query);
        EXPECT_EQ(q.page, c.page) << c.query;
        EXPECT_EQ(q.page_size, c.page_size) << c.query;
    }
    // An empty sortable list is passed, so each refusal comes from paging or all; the message must
    // name the text before '='.
    for (const char* bad : {"page=two", "pageSize=1.5", "page=", "all=yes"}) {
        auto refused = parse_list_query(QueryParams::parse(bad), {});
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error().kind, ErrorKind::BadRequest);
        const std::string key(bad, std::string_view(bad).find('='));
        EXPECT_EQ(refused.error().message, "Tham số không hợp lệ: " + key);
    }
}

TEST(ListQuery, RowsOfAPage) {
    ListQuery q;
    q.page = 3;
    q.page_size = 20;
    EXPECT_EQ(q.first_row(45), 40);
    EXPECT_EQ(q.row_count(45), 5);
    EXPECT_EQ(q.row_count(40), 0);
    // A page of INT64_MAX would overflow (page - 1) * 20, yet it lands at the end with no rows.
    q.page = INT64_MAX;
    EXPECT_EQ(q.first_row(45), 45);
    EXPECT_EQ(q.row_count(45), 0);
    q.all = true;
    EXPECT_EQ(q.first_row(45), 0);
    EXPECT_EQ(q.row_count(45), 45);
}

TEST(ListQuery, SortKeepsKnownFieldsAndIgnoresTheRest) {
    EXPECT_EQ(parse_ok("sort=fullName:desc,role").sort,
              (std::vector<SortKey>{{"fullName", true}, {"role", false}}));
    // password_hash is not sortable, sideways is not a direction, and the second username repeats
    // one already kept.
    EXPECT_EQ(parse_ok("sort=password_hash,role:sideways,username:asc,username:desc").sort,
              (std::vector<SortKey>{{"username", false}}));
    EXPECT_TRUE(parse_ok("sort=").sort.empty());
    // Pluses become spaces before trimming, so the outer ones vanish and the inner one stays.
    EXPECT_EQ(parse_ok("q=++kho+01++").q, "kho 01");
    // A search pasted with no-break and ideographic spaces around it.
    EXPECT_EQ(parse_ok("q=%C2%A0kho%C2%A0hn%E3%80%80%0A").q, "kho\xc2\xa0hn");
    EXPECT_TRUE(parse_ok("all=true").all);
}

} // namespace
} // namespace tavelo::http
