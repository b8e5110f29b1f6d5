/*
 * Tests CatalogService directly against a freshly migrated database for each test. They cover
 * product normalisation and patch semantics, refusals keyed by field with the forms' messages,
 * price visibility by role, accent-insensitive search and filters, and audit entries that commit
 * or roll back with the record. They also cover partner type rights and the separate rules for
 * units, groups and warehouses. The CatalogTest fixture seeds three units and one group through
 * the service itself, so later ids and duplicate checks depend on that order. A separate migration
 * test writes old-style rows by raw SQL, applies the remaining migrations and checks that search
 * still finds them.
 */
#include "catalog/service.h"

#include "catalog/test_catalog.h"

#include <gtest/gtest.h>

namespace tavelo::catalog {
namespace {

using nlohmann::json;
using testing::issues_of;

// Only the role differs between these callers, so each outcome below is decided by the role string
// alone.
const Caller ADMIN{0, "admin"};
const Caller QUAN_LY{0, "quan_ly"};
const Caller MUA_HANG{0, "mua_hang"};
const Caller BAN_HANG{0, "ban_hang"};
const Caller THU_KHO{0, "thu_kho"};

// Parses text in the same query-string form a request carries, including '+' and percent escapes,
// so list calls see what a browser would send.
http::QueryParams query(std::string_view text) {
    return http::QueryParams::parse(text);
}

// Each test gets its own fixture instance, so the database, seeded units and group are rebuilt
// every time and no rows leak between tests.
class CatalogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The creation order is fixed: in a fresh database the first unit gets id 1, which the
        // uoms expectation in the first test relies on.
        m_box = uom("Thùng");
        m_pack = uom("Hộp");
        m_bottle = uom("Chai");
        // The group code is sent in lower case; the later refusal of "CF" as a duplicate shows
        // that codes are compared after upper-casing.
        auto group = m_service.create_group({{"code", "cf"}, {"name", "Cà phê"}}, ADMIN);
        ASSERT_TRUE(group);
        m_group = (*group)["id"];
    }

    // On failure it records the failure and returns 0 instead of aborting, so SetUp can still
    // report the other units.
    std::int64_t uom(const std::string& name) {
        auto created = m_service.create_uom({{"name", name}}, ADMIN);
        EXPECT_TRUE(created) << name;
        return created ? (*created)["id"].get<std::int64_t>() : 0;
    }

    // A body that passes every rule: base unit Hộp, one alternate Thùng with factor 24, VAT type
    // rate at 8, and prices sent as decimal strings, which the service answers as strings.
    json product_body(const std::string& code, const std::string& name) const {
        return {{"code", code},
                {"name", name},
                {"origin", nullptr},
                {"packing", nullptr},
                {"groupId", m_group},
                {"baseUomId", m_pack},
                {"trackLot", false},
                {"defaultVatType", "rate"},
                {"defaultVatRate", "8"},
                {"minStock", nullptr},
                {"defaultPurchasePrice", "85000"},
                {"defaultSalePrice", "120000.5"},
                {"uoms", json::array({{{"uomId", m_box}, {"factor", "24"}}})}};
    }

    // Returns an empty json on failure, so a caller reading ["id"] from it gets null instead of
    // crashing before the failed expectation is reported.
    json create_product(const std::string& code, const std::string& name) {
        auto created = m_service.create_product(product_body(code, name), ADMIN);
        EXPECT_TRUE(created) << (created ? "" : created.error().message);
        return created ? *created : json();
    }

    // The declaration order matters: m_store is constructed before m_service, which keeps a
    // reference to its database.
    testing::MigratedDatabase m_store;
    CatalogService m_service{m_store.db()};
    std::int64_t m_box = 0, m_pack = 0, m_bottle = 0, m_group = 0;
};

// Create trims text, upper-cases the code, turns blanks into null and writes factors in shortest
// form ("12.500000" becomes "12.5"). Update changes only the members present in the body.
TEST_F(CatalogTest, ProductIsStoredNormalisedAndPatchKeepsAbsentMembers) {
    json body = product_body("  cf-500 ", "  Cà phê rang xay 500g ");
    body["origin"] = "  ";
    body["packing"] = " Túi 500g ";
    body["isActive"] = false; // a new product is always active
    body["uoms"][0]["factor"] = "12.500000";
    auto created = m_service.create_product(body, ADMIN);
    ASSERT_TRUE(created) << created.error().message;
    const json& p = *created;
    EXPECT_EQ(p["code"], "CF-500");
    EXPECT_EQ(p["name"], "Cà phê rang xay 500g");
    EXPECT_EQ(p["origin"], nullptr);
    EXPECT_EQ(p["packing"], "Túi 500g");
    EXPECT_EQ(p["groupName"], "Cà phê");
    EXPECT_EQ(p["baseUomName"], "Hộp");
    EXPECT_EQ(p["defaultVatRate"], "8");
    EXPECT_EQ(p["defaultSalePrice"], "120000.5");
    EXPECT_EQ(p["isActive"], true);
    // The alternate is answered with its unit name, and uomId 1 is m_box because SetUp created it
    // first.
    EXPECT_EQ(p["uoms"], json::parse(R"([{"uomId":1,"uomName":"Thùng","factor":"12.5"}])"));

    // Code, uoms and the purchase price are absent from this body, and the checks below expect
    // them unchanged.
    auto patched = m_service.update_product(
        p["id"], {{"name", "Cà phê hạt"}, {"isActive", false}, {"minStock", "2.5"}}, ADMIN);
    ASSERT_TRUE(patched) << patched.error().message;
    EXPECT_EQ((*patched)["name"], "Cà phê hạt");
    EXPECT_EQ((*patched)["isActive"], false);
    EXPECT_EQ((*patched)["minStock"], "2.5");
    EXPECT_EQ((*patched)["code"], "CF-500");
    EXPECT_EQ((*patched)["uoms"].size(), 1u);
    EXPECT_EQ((*patched)["defaultPurchasePrice"], "85000");

    // An explicit null clears a member and an empty array removes every alternate. This differs
    // from leaving the key out, as in the patch above.
    auto cleared = m_service.update_product(p["id"], {{"packing", nullptr}, {"uoms", json::array()}},
                                            ADMIN);
    ASSERT_TRUE(cleared);
    EXPECT_EQ((*cleared)["packing"], nullptr);
    EXPECT_TRUE((*cleared)["uoms"].empty());
}

// Each case starts from a valid body for CF-02, so the issues listed are the only faults in it.
// CF-01 exists first so that the duplicate-code case has something to collide with.
TEST_F(CatalogTest, ProductRefusalsCarryTheFieldAndTheFormsMessage) {
    create_product("CF-01", "Cà phê");
    struct Case {
        const char* what;
        json changes;
        std::vector<Issue> issues;
    };
    const Case cases[] = {
        {"duplicate code after normalising", {{"code", " cf-01 "}}, {{"code", "Mã đã tồn tại"}}},
        {"code outside the rule", {{"code", "CÀ PHÊ"}}, {{"code", "Mã 1–30 ký tự: chữ, số, . _ -"}}},
        {"blank name", {{"name", "   "}}, {{"name", "Nhập tên hàng hóa"}}},
        {"zero factor",
         {{"uoms", {{{"uomId", m_box}, {"factor", "0"}}}}},
         {{"uoms.0.factor", "Hệ số phải lớn hơn 0"}}},
        {"seven decimals",
         {{"uoms", {{{"uomId", m_box}, {"factor", "1.1234567"}}}}},
         {{"uoms.0.factor", "Tối đa 6 chữ số thập phân"}}},
        {"base unit among the alternates",
         {{"uoms", {{{"uomId", m_bottle}, {"factor", "2"}}, {{"uomId", m_pack}, {"factor", "3"}}}}},
         {{"uoms.1.uomId", "Không được trùng ĐVT gốc"}}},
        {"unit twice",
         {{"uoms", {{{"uomId", m_box}, {"factor", "2"}}, {{"uomId", m_box}, {"factor", "3"}}}}},
         {{"uoms.1.uomId", "ĐVT bị trùng"}}},
        {"unit missing and unknown",
         {{"uoms", {{{"uomId", nullptr}, {"factor", "2"}}, {{"uomId", 999}, {"factor", "3"}}}}},
         {{"uoms.0.uomId", "Chọn ĐVT phụ"}, {"uoms.1.uomId", "ĐVT không tồn tại"}}},
        {"comma decimal and sign",
         {{"minStock", "2,5"}, {"defaultSalePrice", "-1"}},
         {{"minStock", "Số không hợp lệ"}, {"defaultSalePrice", "Số không hợp lệ"}}},
        {"three decimals in a price",
         {{"defaultPurchasePrice", "1.005"}},
         {{"defaultPurchasePrice", "Tối đa 2 chữ số thập phân"}}},
        {"rate without a rate", {{"defaultVatRate", nullptr}}, {{"defaultVatRate", "Nhập thuế suất"}}},
        {"rate above 100", {{"defaultVatRate", "100.01"}}, {{"defaultVatRate", "Thuế suất từ 0 đến 100"}}},
        {"no base unit and unknown group",
         {{"baseUomId", nullptr}, {"groupId", 999}},
         {{"baseUomId", "Chọn ĐVT gốc"}, {"groupId", "Nhóm hàng không tồn tại"}}},
    };
    // The issues are compared as ordered vectors, so the cases with two faults also fix the order
    // in which the service reports them.
    for (const Case& c : cases) {
        json body = product_body("CF-02", "Cà phê sữa");
        // json::update replaces whole top-level keys, so a case's "uoms" array replaces the
        // default alternate entirely instead of merging with it.
        body.update(c.changes);
        EXPECT_EQ(issues_of(m_service.create_product(body, ADMIN)), c.issues) << c.what;
    }
    // One product and one audit entry, both from the CF-01 creation above, show that no refused
    // create stored a row or wrote an audit entry.
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM products"), 1);
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM audit_log WHERE entity = 'product'"), 1);

    // An unknown id is reported as NotFound, not as a validation issue.
    auto missing = m_service.update_product(999, {{"name", "x"}}, ADMIN);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

// The table gives each role's visible price kinds: admin and quan_ly see both, mua_hang only
// purchase, ban_hang only sale, thu_kho neither.
TEST_F(CatalogTest, PricesFollowTheRolesPriceKinds) {
    const json created = create_product("CF-01", "Cà phê");
    const std::int64_t id = created["id"];
    struct Case {
        Caller caller;
        bool purchase, sale;
    };
    const Case cases[] = {{ADMIN, true, true},     {QUAN_LY, true, true}, {MUA_HANG, true, false},
                          {BAN_HANG, false, true}, {THU_KHO, false, false}};
    for (const Case& c : cases) {
        auto one = m_service.get_product(id, c.caller);
        auto page = m_service.list_products(query(""), c.caller);
        ASSERT_TRUE(one && page);
        const json& row = (*page)["rows"][0];
        // The single-record read and the list row are both checked, so the two paths must hide
        // prices the same way.
        for (const json* record : {static_cast<const json*>(&*one), &row}) {
            EXPECT_EQ((*record)["defaultPurchasePrice"], c.purchase ? json("85000") : json())
                << c.caller.role;
            EXPECT_EQ((*record)["defaultSalePrice"], c.sale ? json("120000.5") : json())
                << c.caller.role;
        }
    }

    // A role that may not see a price cannot change or clear it either, and
    // its write is not refused for trying.
    auto by_seller = m_service.update_product(
        id, {{"defaultPurchasePrice", nullptr}, {"defaultSalePrice", "99000"}}, BAN_HANG);
    // The purchase price reads as null here because ban_hang cannot see it. The admin read below
    // shows it was not cleared.
    ASSERT_TRUE(by_seller);
    EXPECT_EQ((*by_seller)["defaultPurchasePrice"], nullptr);
    auto by_storekeeper = m_service.update_product(
        id, {{"defaultPurchasePrice", "1"}, {"defaultSalePrice", "1"}, {"name", "Cà phê phin"}},
        THU_KHO);
    ASSERT_TRUE(by_storekeeper);
    // Read as admin to see the stored values: the seller's visible sale price change applied, the
    // storekeeper's price changes were dropped, and its name change applied.
    const json stored = *m_service.get_product(id, ADMIN);
    EXPECT_EQ(stored["defaultPurchasePrice"], "85000");
    EXPECT_EQ(stored["defaultSalePrice"], "99000");
    EXPECT_EQ(stored["name"], "Cà phê phin");

    // product_body carries a purchase price of 85000, but a seller cannot set it, so the stored
    // purchase price stays null.
    json hidden = product_body("CF-03", "Cà phê đá");
    auto created_by_seller = m_service.create_product(hidden, BAN_HANG);
    ASSERT_TRUE(created_by_seller);
    EXPECT_EQ((*m_service.get_product((*created_by_seller)["id"], ADMIN))["defaultPurchasePrice"],
              nullptr);
}

// Search ignores accents and case ("ca phe" finds "Cà phê") and also matches codes ("tra-" finds
// TRA-01). The third product has no group, so the groupId filter leaves it out.
TEST_F(CatalogTest, ListsSearchWithoutAccentsAndFilter) {
    create_product("CF-500", "Cà phê rang xay 500g");
    create_product("TRA-01", "Trà xanh Thái Nguyên");
    json other_group = product_body("DG-01", "Đường kính trắng");
    other_group["groupId"] = nullptr;
    ASSERT_TRUE(m_service.create_product(other_group, ADMIN));

    // Checking total against the row count also confirms that each result fits on a single default
    // page.
    const auto codes = [&](std::string_view q) {
        auto page = m_service.list_products(query(q), ADMIN);
        EXPECT_TRUE(page) << q;
        std::vector<std::string> out;
        for (const json& row : (*page)["rows"]) {
            out.push_back(row["code"]);
        }
        EXPECT_EQ((*page)["total"], out.size()) << q;
        return out;
    };
    EXPECT_EQ(codes("q=ca+phe"), std::vector<std::string>{"CF-500"});
    EXPECT_EQ(codes("q=DUONG"), std::vector<std::string>{"DG-01"});
    EXPECT_EQ(codes("q=tra-"), std::vector<std::string>{"TRA-01"});
    EXPECT_EQ(codes("groupId=" + std::to_string(m_group) + "&sort=name:desc"),
              (std::vector<std::string>{"TRA-01", "CF-500"}));
    // Ascending by name puts "Đường" after "Trà", so this sort compares the stored spelling, not
    // the accent-folded search text.
    EXPECT_EQ(codes("sort=name"), (std::vector<std::string>{"CF-500", "TRA-01", "DG-01"}));

    // A filter value that is not a number is refused with a message naming the parameter, not
    // ignored.
    auto bad = m_service.list_products(query("groupId=abc"), ADMIN);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "Tham số không hợp lệ: groupId");

    // The three units come from SetUp. Sorting by name ascending puts Chai before Hộp and Thùng.
    auto units = m_service.list_uoms(query("pageSize=200&sort=name:asc"));
    ASSERT_TRUE(units);
    EXPECT_EQ((*units)["total"], 3);
    EXPECT_EQ((*units)["rows"][0]["name"], "Chai");
}

TEST_F(CatalogTest, AuditEntryIsWrittenAndRolledBackWithTheRecord) {
    const json created = create_product("CF-01", "Cà phê");
    ASSERT_TRUE(m_service.update_product(created["id"], {{"name", "Cà phê hạt"}}, ADMIN));
    // The audit table is read directly because the service has no call that lists it.
    auto entries = m_store.db().read([](db::Connection& conn) -> Result<json, Error> {
        auto stmt = conn.query("SELECT action, label, before_json, after_json FROM audit_log "
                               "WHERE entity = 'product' ORDER BY id");
        json out = json::array();
        while (stmt && *stmt->step()) {
            // before_json is null for a create, so value_or maps it to the string "null" to keep
            // every column a string.
            out.push_back({stmt->text(0), stmt->text(1), stmt->optional_text(2).value_or("null"),
                           stmt->text(3)});
        }
        return out;
    });
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0][0], "create");
    EXPECT_EQ((*entries)[0][2], "null");
    const json after = json::parse((*entries)[0][3].get<std::string>());
    EXPECT_EQ(after["vatType"], "rate");
    EXPECT_EQ(after["vatRate"], "8");
    // The audit snapshot uses stored names (vatType, vatRate) and omits uomName, so it is not the
    // same shape as the API answer.
    EXPECT_EQ(after["uoms"], json::parse(R"([{"uomId":1,"factor":"24"}])"));
    EXPECT_EQ((*entries)[1][0], "update");
    // The label of a product entry is its code.
    EXPECT_EQ((*entries)[1][1], "CF-01");
    EXPECT_EQ(json::parse((*entries)[1][2].get<std::string>())["name"], "Cà phê");
    EXPECT_EQ(json::parse((*entries)[1][3].get<std::string>())["name"], "Cà phê hạt");

    // When the audit entry cannot be written, the record is not stored either.
    ASSERT_TRUE(m_store.db().write([](db::Connection& conn) {
        // The trigger aborts only the audit insert labelled BOOM, so the product insert that
        // precedes it in the same transaction must be undone too.
        return conn.exec("CREATE TRIGGER refuse_entry BEFORE INSERT ON audit_log "
                         "WHEN new.label = 'BOOM' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    auto refused = m_service.create_product(product_body("BOOM", "Nổ"), ADMIN);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Internal);
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM products WHERE code = 'BOOM'"), 0);
    // The one remaining alternate belongs to CF-01, so BOOM's unit rows were rolled back along
    // with its product row.
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM product_uoms"), 1);
    EXPECT_EQ(*m_service.list_products(query(""), ADMIN).value().find("total"), 1);
}

TEST_F(CatalogTest, PartnerWritesNeedTheRightsOfEveryTypeBeforeAndAfter) {
    // Builds a partner body with blank tax code and email and a padded address, to check how
    // blanks and spaces are stored.
    const auto partner = [](const std::string& code, bool supplier, bool customer) {
        return json{{"code", code},         {"name", "Công ty " + code}, {"isSupplier", supplier},
                    {"isCustomer", customer}, {"taxCode", ""},           {"address", " Hà Nội "},
                    {"email", ""},           {"paymentDays", nullptr},  {"isActive", true}};
    };
    const json both = *m_service.create_partner(partner("BOTH", true, true), ADMIN);
    // mua_hang may create a supplier. The empty taxCode comes back as null and the address is
    // trimmed.
    const json supplier = *m_service.create_partner(partner("NCC", true, false), MUA_HANG);
    EXPECT_EQ(supplier["taxCode"], nullptr);
    EXPECT_EQ(supplier["address"], "Hà Nội");

    struct Case {
        const char* what;
        Caller caller;
        std::optional<std::int64_t> id;
        json body;
        bool allowed;
    };
    // A partner that is both types needs the rights for both. mua_hang covers only suppliers,
    // ban_hang only customers, quan_ly both, and thu_kho neither.
    const Case cases[] = {
        {"purchasing edits a partner that is also a customer", MUA_HANG, both["id"],
         {{"name", "x"}}, false},
        {"sales edits a partner that is also a supplier", BAN_HANG, both["id"], {{"name", "x"}},
         false},
        {"manager edits both", QUAN_LY, both["id"], {{"name", "Đối tác chung"}}, true},
        {"purchasing edits a supplier", MUA_HANG, supplier["id"], {{"phone", "0909"}}, true},
        {"purchasing turns a supplier into a customer too", MUA_HANG, supplier["id"],
         {{"isCustomer", true}}, false},
        {"sales edits a supplier", BAN_HANG, supplier["id"], {{"phone", "1"}}, false},
        {"purchasing creates a customer", MUA_HANG, std::nullopt, partner("KH1", false, true),
         false},
        {"sales creates a customer", BAN_HANG, std::nullopt, partner("KH2", false, true), true},
        {"storekeeper creates anything", THU_KHO, std::nullopt, partner("KH3", false, true),
         false},
    };
    for (const Case& c : cases) {
        // A case with an id updates that partner, and a case without one creates from its body.
        auto outcome = c.id ? m_service.update_partner(*c.id, c.body, c.caller)
                            : m_service.create_partner(c.body, c.caller);
        if (c.allowed) {
            // The streamed message is evaluated only when the check fails, so error() is never
            // read from a successful result.
            EXPECT_TRUE(outcome) << c.what << ": " << outcome.error().message;
        } else {
            ASSERT_FALSE(outcome) << c.what;
            EXPECT_EQ(outcome.error().kind, ErrorKind::Forbidden) << c.what;
            EXPECT_EQ(outcome.error().message, NOT_ALLOWED_MESSAGE) << c.what;
        }
    }
    // Only the manager's rename is stored. The refused edits that sent "x" left no trace.
    EXPECT_EQ((*m_service.get_partner(both["id"]))["name"], "Đối tác chung");

    struct Invalid {
        json changes;
        std::vector<Issue> issues;
    };
    // Each case creates a supplier coded NEW as admin, so rights never interfere. "ncc" collides
    // with NCC after upper-casing, and paymentDays must be an integer from 0 to 3650.
    const Invalid invalid[] = {
        {{{"isSupplier", false}, {"isCustomer", false}},
         {{"isSupplier", "Chọn ít nhất một loại đối tác"}}},
        {{{"paymentDays", 3651}}, {{"paymentDays", "Tối đa 3650 ngày"}}},
        {{{"paymentDays", -1}}, {{"paymentDays", "Không được âm"}}},
        {{{"paymentDays", 1.5}}, {{"paymentDays", "Nhập số nguyên"}}},
        {{{"email", "khong-phai-email"}}, {{"email", "Email không hợp lệ"}}},
        {{{"code", "ncc"}}, {{"code", "Mã đã tồn tại"}}},
        {{{"name", ""}}, {{"name", "Nhập tên đối tác"}}},
    };
    for (const Invalid& c : invalid) {
        json body = partner("NEW", true, false);
        body.update(c.changes);
        EXPECT_EQ(issues_of(m_service.create_partner(body, ADMIN)), c.issues) << c.changes;
    }

    const auto codes = [&](std::string_view q) {
        std::vector<std::string> out;
        const json page = m_service.list_partners(query(q)).value();
        for (const json& row : page["rows"]) {
            out.push_back(row["code"]);
        }
        return out;
    };
    // KH1 and KH3 were refused above, so BOTH and KH2 are the only customers.
    EXPECT_EQ(codes("type=customer"), (std::vector<std::string>{"BOTH", "KH2"}));
    // The search also matches the phone number set by purchasing in an earlier case.
    EXPECT_EQ(codes("type=supplier&q=0909"), std::vector<std::string>{"NCC"});
    // A type other than the ones the filter knows is refused, not treated as no filter.
    EXPECT_FALSE(m_service.list_partners(query("type=ncc")));
}

// What the partner form lets through is accepted as the form sent it: a code
// pasted with a no-break space, a name padded with them, an address with no
// dot in its domain; and a search pasted the same way finds the partner.
TEST_F(CatalogTest, PartnerIsAcceptedAsTheFormSendsIt) {
    // The bytes of one no-break space, glued onto values the way a paste would carry them.
    const std::string nbsp = "\xc2\xa0";
    // The expectations below show trailing and padding no-break spaces trimmed, the email accepted
    // without a dot in its domain, and a phone of only a no-break space stored as null.
    auto created = m_service.create_partner({{"code", "ncc-02" + nbsp},
                                             {"name", nbsp + "Công ty Ánh Dương" + nbsp},
                                             {"isSupplier", true},
                                             {"isCustomer", false},
                                             {"email", " ke.toan@anhduong" + nbsp},
                                             {"phone", nbsp},
                                             {"isActive", true}},
                                            ADMIN);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ((*created)["code"], "NCC-02");
    EXPECT_EQ((*created)["name"], "Công ty Ánh Dương");
    EXPECT_EQ((*created)["email"], "ke.toan@anhduong");
    EXPECT_EQ((*created)["phone"], nullptr);
    // The query is percent-encoded with pasted space characters around an unaccented spelling, and
    // must still find the one partner.
    EXPECT_EQ((*m_service.list_partners(query("q=%C2%A0anh+duong%E3%80%80")))["total"], 1);
}

TEST_F(CatalogTest, UnitsGroupsAndWarehousesKeepTheirOwnRules) {
    // Unit names are unique whatever their letter case, but accents matter.
    EXPECT_EQ(issues_of(m_service.create_uom({{"name", " HỘP "}}, ADMIN)),
              (std::vector<Issue>{{"name", "Đơn vị tính đã tồn tại"}}));
    EXPECT_TRUE(m_service.create_uom({{"name", "Can"}}, ADMIN));
    EXPECT_TRUE(m_service.create_uom({{"name", "Cân"}}, ADMIN));
    EXPECT_EQ(issues_of(m_service.create_uom({{"name", ""}}, ADMIN)),
              (std::vector<Issue>{{"name", "Nhập tên đơn vị tính"}}));
    // Renaming a unit to its own name in another letter case is accepted, so the uniqueness check
    // skips the row being updated.
    EXPECT_TRUE(m_service.update_uom(m_pack, {{"name", "hộp"}}, ADMIN));

    // "CF" collides with the group "cf" made in SetUp. Both issues are reported, name before code.
    EXPECT_EQ(issues_of(m_service.create_group({{"code", "CF"}, {"name", " "}}, ADMIN)),
              (std::vector<Issue>{{"name", "Nhập tên nhóm hàng"}, {"code", "Mã đã tồn tại"}}));

    auto warehouse = m_service.create_warehouse(
        {{"code", "kho-hn"}, {"name", "Kho Hà Nội"}, {"address", ""}, {"isActive", true}}, ADMIN);
    ASSERT_TRUE(warehouse);
    EXPECT_EQ((*warehouse)["code"], "KHO-HN");
    EXPECT_EQ((*warehouse)["address"], nullptr);
    // Only isActive is sent, and the name is kept. This update and the create give the two
    // warehouse audit entries counted below.
    auto closed = m_service.update_warehouse((*warehouse)["id"], {{"isActive", false}}, ADMIN);
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["name"], "Kho Hà Nội");
    EXPECT_EQ((*m_service.list_warehouses(query("isActive=true")))["total"], 0);
    EXPECT_EQ((*m_service.list_warehouses(query("q=ha+noi")))["total"], 1);
    EXPECT_EQ(m_store.count("SELECT COUNT(*) FROM audit_log WHERE entity = 'warehouse'"), 2);
}

} // namespace
} // namespace tavelo::catalog

namespace tavelo::catalog {
namespace {

// A database saved before the search folding knew letters outside Vietnamese
// holds search columns such as "mÜller": after the migrations those rows are
// found by the plain spelling, through each table's trigram index and through
// the short-search fallback alike.
TEST(CatalogMigration, RowsSavedBeforeTheWiderFoldingAreFoundAfterIt) {
    // This test builds its own database file, because it needs the schema stopped at an earlier
    // migration.
    tavelo::testing::TestDir dir;
    auto opened = db::Database::open(dir.file("old.db"));
    ASSERT_TRUE(opened);
    db::Database& db = **opened;
    // Version 3 is the catalog schema the old folding wrote to.
    ASSERT_TRUE(db::migrate(db, db::embedded_migrations().first(3)));
    // Rows are inserted by raw SQL so their search columns hold the old folding, which the current
    // service would never write. char(31) separates the parts of each search text.
    ASSERT_TRUE(db.write([](db::Connection& conn) -> Result<void, Error> {
        // The search columns as the old folding made them: ASCII lowered,
        // Vietnamese accents removed, every other letter kept.
        for (const char* sql : {
                 "INSERT INTO uoms (id, name, name_key, search_text) "
                 "VALUES (1, 'STÜCK', 'stück', 'stÜck')",
                 "INSERT INTO product_groups (id, code, name, search_text) "
                 "VALUES (1, 'BIA', 'Bia Đức ÆRØ', 'bia' || char(31) || 'bia duc ÆrØ')",
                 "INSERT INTO products (id, code, name, base_uom_id, search_text, created_at, "
                 "updated_at) VALUES (1, 'B1', 'Bia PILSNER ÜRQUELL', 1, "
                 "'b1' || char(31) || 'bia pilsner Ürquell', '2024-01-01T00:00:00Z', "
                 "'2024-01-01T00:00:00Z')",
                 "INSERT INTO warehouses (id, code, name, search_text) "
                 "VALUES (1, 'K1', 'Kho Łódź', 'k1' || char(31) || 'kho Łodź')",
                 "INSERT INTO partners (id, code, name, is_supplier, is_customer, search_text) "
                 "VALUES (1, 'NCC1', 'MÜLLER GmbH', 1, 0, "
                 "'ncc1' || char(31) || 'mÜller gmbh' || char(31) || char(31))",
             }) {
            // The first failing statement ends the write with its error, which fails the ASSERT
            // above.
            if (auto done = conn.exec(sql); !done) {
                return done;
            }
        }
        return {};
    }));
    // The remaining migrations run over the old rows. These are the ones expected to refold the
    // stored search columns.
    ASSERT_TRUE(db::migrate(db, db::embedded_migrations()));

    CatalogService service(db);
    const Caller admin{0, "admin"};
    // A failed list counts as -1, so it can never match an expected total.
    const auto total = [](const Result<json, Error>& page) {
        EXPECT_TRUE(page);
        return page ? (*page)["total"].get<std::int64_t>() : -1;
    };
    for (const char* q : {"q=stuck", "q=u"}) {
        EXPECT_EQ(total(service.list_uoms(http::QueryParams::parse(q))), 1) << q;
    }
    EXPECT_EQ(total(service.list_groups(http::QueryParams::parse("q=duc+aero"))), 1);
    // The second query is the percent-encoded upper-case form of the start of the accented name.
    for (const char* q : {"q=urquell", "q=%C3%9CR"}) {
        EXPECT_EQ(total(service.list_products(http::QueryParams::parse(q), admin)), 1) << q;
    }
    EXPECT_EQ(total(service.list_warehouses(http::QueryParams::parse("q=lodz"))), 1);
    for (const char* q : {"q=muller", "q=MULLER+gm", "q=mu"}) {
        EXPECT_EQ(total(service.list_partners(http::QueryParams::parse(q))), 1) << q;
    }

    // Every stored search column must already equal its own refolding, which shows the migrations
    // rewrote each table's old rows.
    for (const char* table : {"uoms", "product_groups", "products", "warehouses", "partners"}) {
        const std::string sql = "SELECT count(*) FROM " + std::string(table) +
                                " WHERE search_text <> fold_for_search(search_text)";
        auto stale = db.read([&](db::Connection& conn) { return conn.scalar(sql); });
        EXPECT_EQ(stale.value_or(-1), 0) << table;
    }
}

} // namespace
} // namespace tavelo::catalog
