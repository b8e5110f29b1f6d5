#include "catalog/body.h"

#include <gtest/gtest.h>

namespace tavelo::catalog {
namespace {

using nlohmann::json;

// What the interface trims (no-break spaces, the byte order mark, Unicode
// spaces and line separators) the server trims too, so a pasted code is not
// refused and a name of spaces is not stored.
TEST(Body, TextsAreTrimmedOfEveryWhiteSpaceTheInterfaceTrims) {
    const std::string nbsp = "\xc2\xa0";
    const std::string ideographic = "\xe3\x80\x80";
    const std::string line_separator = "\xe2\x80\xa8";
    const std::string bom = "\xef\xbb\xbf";

    const struct {
        std::string sent;
        std::optional<std::string> code;
    } codes[] = {
        {"cf-01" + nbsp, "CF-01"},
        {bom + " kho.hn " + ideographic, "KHO.HN"},
        {"CF" + nbsp + "01", std::nullopt}, // white space inside stays, and is refused
        {nbsp + nbsp, std::nullopt},
    };
    for (const auto& c : codes) {
        IssueList issues;
        EXPECT_EQ(read_code(c.sent, "code", issues), c.code) << c.sent;
        EXPECT_EQ(issues.empty(), c.code.has_value()) << c.sent;
    }

    IssueList issues;
    EXPECT_EQ(
        read_name(nbsp + "Cà phê" + nbsp + "sữa\n" + line_separator, "name", "Nhập tên", issues),
        "Cà phê" + nbsp + "sữa");
    EXPECT_EQ(read_name(nbsp + ideographic + "\xe2\x80\x83", "name", "Nhập tên", issues),
              std::nullopt);
    const auto blank = read_optional_text(json(nbsp + "\t" + bom), "note", issues);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->value, std::nullopt);
    EXPECT_EQ(issues.items(), (std::vector<Issue>{{"name", "Nhập tên"}}));
}

// A partner's address needs only the name@domain shape the form's e-mail
// field lets through; the company record keeps its stricter name@domain.tld.
TEST(Body, PartnerEmailNeedsNameAtDomainAndCompanyEmailADottedDomain) {
    const struct {
        std::string_view text;
        bool partner, company;
    } cases[] = {
        {"ke.toan@abc.vn", true, true},
        {"a@b", true, false},
        {"kho@localhost", true, false},
        {"a@b.", true, false},
        {"@abc.vn", false, false},
        {"ke.toan@", false, false},
        {"a@b@c.vn", false, false},
        {"khong-phai-email", false, false},
        {"ke toan@abc.vn", false, false},
        {"ke.toan@abc\xc2\xa0vn", false, false},
        {"ke.toan@abc\xe3\x80\x80vn", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looks_like_name_at_domain(c.text), c.partner) << c.text;
        EXPECT_EQ(looks_like_email(c.text), c.company) << c.text;
    }
}

} // namespace
} // namespace tavelo::catalog
