/*
 * Exercises CompanyService on a migrated database, along with the base64 helpers. It covers the
 * defaults, partial updates and their audit entries, the validation messages by path, terms normal
 * form, logo acceptance by type, size and content, and repeated deletes. Failed updates are shown
 * to leave the stored record as it was.
 */
#include "admin/company.h"

#include "catalog/test_catalog.h"

#include <gtest/gtest.h>

namespace tavelo::admin {
namespace {

using catalog::testing::issues_of;
using nlohmann::json;

// User id 0 makes every audit entry record no user, through actor in the service.
const Caller ADMIN{0, "admin"};

// Only the first eight bytes form the PNG header and the rest are zeros, which is enough for the
// leading-byte check; size must be at least eight.
std::string png_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    return bytes;
}

// Encodes the bytes itself, so the cases give sizes in decoded bytes.
json logo_body(std::string_view mime, std::string_view bytes) {
    return {{"dataUrl", "data:" + std::string(mime) + ";base64," + encode_base64(bytes)}};
}

class CompanyTest : public ::testing::Test {
  protected:
    // Declared before m_company so it is built first; m_company's initializer uses its database.
    catalog::testing::MigratedDatabase m_store;
    CompanyService m_company{m_store.db()};
};

TEST_F(CompanyTest, RecordStartsWithDefaultsAndPutKeepsAbsentMembers) {
    const json initial = m_company.get().value();
    // A fresh database holds a company row with an empty name and the 30 and 15 day defaults, and
    // no logo.
    EXPECT_EQ(initial["name"], "");
    EXPECT_EQ(initial["expiryAlertDays"], 30);
    EXPECT_EQ(initial["quoteValidityDays"], 15);
    EXPECT_EQ(initial["hasLogo"], false);
    EXPECT_EQ(initial["logoUpdatedAt"], nullptr);

    const json terms = {{"type", "doc"}, {"content", json::array({{{"type", "paragraph"}}})}};
    // The name is trimmed and the blank city is stored as null, while absent members keep their
    // stored values.
    auto saved = m_company.update({{"name", " Công ty TNHH Tavelo "},
                                   {"city", " "},
                                   {"email", "ketoan@tavelo.vn"},
                                   {"expiryAlertDays", 45},
                                   {"defaultContractTerms", terms}},
                                  ADMIN);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ((*saved)["name"], "Công ty TNHH Tavelo");
    EXPECT_EQ((*saved)["city"], nullptr);
    EXPECT_EQ((*saved)["defaultContractTerms"], terms);

    auto partial = m_company.update({{"phone", "024 3333 4444"}}, ADMIN);
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)["expiryAlertDays"], 45);
    EXPECT_EQ((*partial)["defaultContractTerms"], terms);
    auto reset = m_company.update({{"defaultContractTerms", nullptr}}, ADMIN);
    EXPECT_EQ((*reset)["defaultContractTerms"], nullptr);
    // Three successful updates, each labelled with the trimmed name.
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM audit_log WHERE entity = 'company' AND "
                            "action = 'update' AND label = 'Công ty TNHH Tavelo'"),
              3);

    const std::vector<Issue> expected = {{"name", "Tên công ty không được để trống"},
                                         {"email", "Email không hợp lệ"},
                                         {"expiryAlertDays", "Nhập số nguyên từ 1 đến 365"},
                                         {"quoteValidityDays", "Nhập số nguyên từ 1 đến 365"}};
    // All four problems come back in one answer, in the order read_company reads the fields.
    EXPECT_EQ(issues_of(m_company.update({{"name", "  "},
                                          {"email", "abc"},
                                          {"expiryAlertDays", 0},
                                          {"quoteValidityDays", "30"}},
                                         ADMIN)),
              expected);
    // fax is read in the text loop, so its issue comes before quoteValidityDays.
    EXPECT_EQ(issues_of(m_company.update({{"quoteValidityDays", 366}, {"fax", std::string(501, 'x')}},
                                         ADMIN)),
              (std::vector<Issue>{{"fax", "Tối đa 500 ký tự"},
                                  {"quoteValidityDays", "Nhập số nguyên từ 1 đến 365"}}));
    // Neither failed update saved anything: phone still holds the value from the partial update.
    EXPECT_EQ(m_company.get().value()["phone"], "024 3333 4444");
}

TEST_F(CompanyTest, TermsAreStoredInNormalFormAndCheckedOnTheirOwnPath) {
    // Attributes, an empty run and a repeated mark are what an editor leaves
    // behind; the stored document has none of them.
    const json sent = {
        {"type", "doc"},
        {"attrs", {{"x", 1}}},
        {"content",
         {{{"type", "paragraph"},
           {"content",
            {{{"type", "text"}, {"text", ""}},
             {{"type", "text"},
              {"text", "Điều 1"},
              {"marks", {{{"type", "underline"}}, {{"type", "bold"}}, {{"type", "bold"}}}}}}}}}}};
    const json normal = json::parse(
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Điều 1",)"
        R"("marks":[{"type":"bold"},{"type":"underline"}]}]}]})");
    auto saved = m_company.update({{"name", "Tavelo"}, {"defaultSalesContractTerms", sent}}, ADMIN);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ((*saved)["defaultSalesContractTerms"], normal);

    // Five bullet lists, each inside an item of the one before.
    json deep_list = {{"type", "paragraph"}};
    // Each pass wraps the previous structure in a new list, so the loop leaves five nested lists.
    for (int level = 0; level < 5; ++level) {
        deep_list = {{"type", "bulletList"},
                     {"content", {{{"type", "listItem"},
                                   {"content", {{{"type", "paragraph"}}, deep_list}}}}}};
    }
    deep_list = {{"type", "doc"}, {"content", {deep_list}}};
    // Both terms fail, each with its own message under its own path.
    EXPECT_EQ(issues_of(m_company.update({{"defaultContractTerms", deep_list},
                                          {"defaultSalesContractTerms", json::array()}},
                                         ADMIN)),
              (std::vector<Issue>{{"defaultContractTerms", "Danh sách lồng tối đa 4 cấp"},
                                  {"defaultSalesContractTerms",
                                   "Nội dung điều khoản không hợp lệ"}}));
    // The refused update left the normal form saved earlier.
    EXPECT_EQ(m_company.get().value()["defaultSalesContractTerms"], normal) << "kept";
}

TEST_F(CompanyTest, LogoIsCheckedByTypeSizeAndContent) {
    auto missing = m_company.logo();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Chưa có logo");

    // Exactly MAX_LOGO_BYTES, the largest size accepted.
    const std::string largest = png_bytes(MAX_LOGO_BYTES);
    const std::string jpeg = "\xFF\xD8\xFF\xE0 jpeg";
    struct Case {
        const char* what;
        json body;
        std::string_view refusal; // empty when accepted
    };
    // "One byte over" is 512,001 bytes, whose encoding has the limit's length of 682,668
    // characters, so it is refused by the check after decoding. Cases run in order, so the JPEG is
    // the last accepted upload and the one stored.
    const Case cases[] = {
        {"PNG of exactly the limit", logo_body("image/png", largest), ""},
        {"JPEG", logo_body("image/jpeg", jpeg), ""},
        {"one byte over", logo_body("image/png", png_bytes(MAX_LOGO_BYTES + 1)), LOGO_SIZE_MESSAGE},
        {"PNG bytes declared JPEG", logo_body("image/jpeg", png_bytes(64)), LOGO_TYPE_MESSAGE},
        {"GIF", logo_body("image/gif", "GIF89a"), LOGO_TYPE_MESSAGE},
        {"not base64", {{"dataUrl", "data:image/png;base64,@@@@"}}, LOGO_TYPE_MESSAGE},
        {"no data URL", json::object(), LOGO_TYPE_MESSAGE},
    };
    for (const Case& c : cases) {
        auto outcome = m_company.set_logo(c.body, ADMIN);
        if (c.refusal.empty()) {
            ASSERT_TRUE(outcome) << c.what << ": " << outcome.error().message;
            EXPECT_EQ((*outcome)["hasLogo"], true);
        } else {
            ASSERT_FALSE(outcome) << c.what;
            EXPECT_EQ(outcome.error().kind, ErrorKind::Invalid) << c.what;
            EXPECT_EQ(outcome.error().message, c.refusal) << c.what;
        }
    }
    // The JPEG is the one stored, and each upload moved the time on.
    EXPECT_EQ(m_company.logo().value()["dataUrl"], logo_body("image/jpeg", jpeg)["dataUrl"]);
    // The two accepted uploads differ in mime and size, so their after snapshots are two distinct
    // texts.
    EXPECT_EQ(m_store.count("SELECT COUNT(DISTINCT after_json) FROM audit_log "
                            "WHERE action = 'update_logo'"),
              2);
    const json record = m_company.get().value();
    EXPECT_EQ(record["hasLogo"], true);
    EXPECT_TRUE(record["logoUpdatedAt"].is_string());

    // The second delete finds no logo and succeeds; only the first writes an entry.
    ASSERT_TRUE(m_company.delete_logo(ADMIN));
    ASSERT_TRUE(m_company.delete_logo(ADMIN));
    EXPECT_EQ(m_company.get().value()["hasLogo"], false);
    EXPECT_EQ(m_company.get().value()["logoUpdatedAt"], nullptr);
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM audit_log WHERE action = 'delete_logo'"), 1);
}

TEST(Base64, DecodesOnlyWellFormedText) {
    EXPECT_EQ(decode_base64("TWFu"), "Man");
    EXPECT_EQ(decode_base64("TWE="), "Ma");
    EXPECT_EQ(decode_base64("TQ=="), "M");
    EXPECT_EQ(encode_base64("M"), "TQ==");
    // "TWF" has a bad length, "T===" pads its second place, "TQ=a" has a character after padding,
    // "TW\nu" has a newline, and "TQ==TWFu" pads a group that is not the last.
    for (std::string_view bad : {"TWF", "T===", "TQ=a", "TW\nu", "TQ==TWFu"}) {
        EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace tavelo::admin
