/*
 * Tests the kind-to-status table and the default messages. Also tests how IssueList, IssueScope
 * and issue_path build the 422 error and its dotted field paths.
 */
#include "common/error.h"
#include "common/issues.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(ErrorKinds, EachKindHasItsOwnStatus) {
    const std::pair<ErrorKind, int> table[] = {
        {ErrorKind::BadRequest, 400},       {ErrorKind::Unauthenticated, 401},
        {ErrorKind::Forbidden, 403},        {ErrorKind::NotFound, 404},
        {ErrorKind::MethodNotAllowed, 405}, {ErrorKind::Conflict, 409},
        {ErrorKind::TooLarge, 413},         {ErrorKind::Invalid, 422},
        {ErrorKind::TooManyRequests, 429},  {ErrorKind::Internal, 500},
        {ErrorKind::Unavailable, 503},
    };
    for (const auto& [kind, status] : table) {
        EXPECT_EQ(http_status(kind), status);
        // Every kind needs a non-empty default, because make substitutes it whenever a factory
        // gets empty text.
        EXPECT_FALSE(default_message(kind).empty());
    }
    EXPECT_EQ(Error::unauthenticated().message, "Phiên đăng nhập đã hết hạn");
    EXPECT_EQ(Error::internal("disk I/O error").message, "Lỗi máy chủ, vui lòng thử lại");
}

TEST(ValidationIssues, MessageIsTheOnlyIssueOrTheGeneralOne) {
    IssueList one;
    one.add("lines.0.qty", "Số lượng phải lớn hơn 0");
    auto single = one.result();
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().kind, ErrorKind::Invalid);
    EXPECT_EQ(single.error().message, "Số lượng phải lớn hơn 0");

    // The copy keeps the first issue, so one more add gives two issues and switches the message to
    // the general one.
    IssueList two = one;
    two.add("lines.1.unitPrice", "Số không hợp lệ");
    auto several = two.result();
    ASSERT_FALSE(several);
    EXPECT_EQ(several.error().message,
              "Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu");
    EXPECT_EQ(several.error().issues.size(), 2u);

    // An empty list is success, not a 422 with no issues.
    EXPECT_TRUE(IssueList().result());
    EXPECT_EQ(Error::rule("Đơn đã bị hủy").message, "Đơn đã bị hủy");
}

TEST(ValidationIssues, PathsJoinMembersAndPositionsWithDots) {
    EXPECT_EQ(issue_path("lines", 2, "qty"), "lines.2.qty");
    EXPECT_EQ(issue_path("contractTerms", "body"), "contractTerms.body");

    IssueList issues;
    // An empty prefix adds no leading dot, so root members read "name" rather than ".name".
    IssueScope root(issues, "");
    root.add("name", "a");
    IssueScope line = root.scope("lines", std::size_t{3});
    line.add("unitPrice", "b");
    // Scopes nest: each prefix is joined to the next parts with a dot, giving
    // "lines.3.uoms.0.factor".
    line.scope("uoms", 0).add("factor", "c");
    const std::vector<Issue> expected = {
        {"name", "a"}, {"lines.3.unitPrice", "b"}, {"lines.3.uoms.0.factor", "c"}};
    EXPECT_EQ(issues.items(), expected);
}

} // namespace
} // namespace tavelo
