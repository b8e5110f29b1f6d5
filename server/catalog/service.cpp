/*
 * Creates, updates, lists and reads the catalog records: units of measure, product groups,
 * products, warehouses and partners. Each create and update method on CatalogService picks a
 * RecordKind, a starting record and an apply function, and hands them to write_record. Inside one
 * write transaction, write_record lays the request body over that start, lets apply validate and
 * save, reads the saved row back and writes an audit entry. The apply functions gather field
 * problems in an IssueList and fail with all of them together, while database errors abort at
 * once. List methods parse the query and filters before opening a read, product prices are masked
 * on output and dropped from input by the caller's role, and partner writes first check the
 * caller's rights on partner types.
 */
#include "catalog/service.h"

#include "admin/audit.h"
#include "catalog/body.h"
#include "catalog/repo.h"
#include "list/list_query.h"
#include "policy/permissions.h"
#include "policy/price_fields.h"

#include <functional>
#include <initializer_list>
#include <set>

namespace tavelo::catalog {

namespace {

using nlohmann::json;

// Keys handed, together with the caller's role, to the policy price helpers, one for each of the
// two product prices.
constexpr std::string_view PURCHASE_PRICE = "purchase_price";
constexpr std::string_view SALE_PRICE = "sale_price";

// What the shared create/update flow needs to know about one kind of record.
struct RecordKind {
    // Entity name written into the audit entry.
    std::string_view entity;
    // Member of the read-back record whose string value becomes the audit label; a record without
    // it gets an empty label.
    std::string_view label_key;
    // Message of the not-found error, used by write_record on updates and by the get methods.
    std::string_view not_found;
    // Only these body members are merged into the record, so anything else a client sends, such as
    // "id", is ignored.
    std::initializer_list<std::string_view> fields;
    // Reads one record by id. An empty optional means no such record. It is called before the save
    // on updates and after every save.
    Result<std::optional<json>, Error> (*find)(db::Connection&, std::int64_t);
    // Shapes a record for the audit entry's before and after values.
    json (*snapshot)(const json& record);
};

// Validates the merged record, checks it against the stored data and stores
// it; answers the record's id.
using Apply = std::function<Result<std::int64_t, Error>(
    db::Connection& conn, const json& merged, std::optional<std::int64_t> id, const json& before)>;

// Audit snapshot for the simpler kinds: the whole record minus "id", which the entry already holds
// as entity_id.
json without_id(const json& record) {
    json copy = record;
    copy.erase("id");
    return copy;
}

// Every create and update goes through here: inside one write transaction it
// reads the stored record (404 when an update finds none), lays the body's
// members over it (an absent member keeps its stored value), stores the
// result, reads it back and adds the audit entry. An error anywhere rolls all
// of it back, the entry included.
Result<json, Error> write_record(db::Database& db, const RecordKind& kind,
                                 std::optional<std::int64_t> id, const json& body, json defaults,
                                 const Caller& caller, const Apply& apply) {
    // All steps share the one connection, so the reads here see this transaction's own writes.
    return db.write([&](db::Connection& conn) -> Result<json, Error> {
        json before = nullptr;
        // On create, merged starts from the caller's defaults, so every member apply reads has a
        // value. On update, the stored record replaces them below.
        json merged = std::move(defaults);
        if (id) {
            auto found = kind.find(conn, *id);
            if (!found) {
                return unexpected(found.error());
            }
            if (!*found) {
                return unexpected(Error::not_found(std::string(kind.not_found)));
            }
            before = **found;
            merged = before;
        }
        // A body that is not an object merges nothing, so apply then validates only the defaults
        // or the stored values. For example, updating a product with {"name":"X"} keeps its stored
        // code, units and prices.
        for (std::string_view key : kind.fields) {
            const std::string name(key);
            if (body.is_object() && body.contains(name)) {
                // contains is true for a member whose value is null, so an explicit null replaces
                // the stored value, and apply then judges whether that field may be empty.
                merged[name] = body[name];
            }
        }
        // apply gets the stored record so it can enforce rules about changes, such as lot
        // tracking, deactivation or partner types. On create, before stays null.
        auto saved = apply(conn, merged, id, before);
        if (!saved) {
            return unexpected(saved.error());
        }
        // The response and the audit "after" come from the store, not from the merged input, so
        // values the save derives or normalizes are what is returned.
        auto after = kind.find(conn, *saved);
        if (!after) {
            return unexpected(after.error());
        }
        if (!*after) {
            // Returning an error here rolls back the save that just succeeded.
            return unexpected(Error::internal("a saved record could not be read back"));
        }
        const json& record = **after;
        // A non-positive caller user id is recorded as no user. The before snapshot exists only
        // for updates.
        admin::AuditEntry entry{
            .entity = std::string(kind.entity),
            .entity_id = *saved,
            .action = id ? "update" : "create",
            .user_id = caller.user_id > 0 ? std::optional<std::int64_t>(caller.user_id)
                                          : std::nullopt,
            .label = record.value(std::string(kind.label_key), std::string()),
            .before = id ? kind.snapshot(before) : json(nullptr),
            .after = kind.snapshot(record),
        };
        // The audit write runs in the same transaction, so if it fails, the record change is
        // undone too.
        if (auto logged = admin::record(conn, entry); !logged) {
            return unexpected(logged.error());
        }
        return record;
    });
}

// Turns a list result into its JSON page and passes any error through unchanged.
Result<json, Error> page_json(Result<list::Page, Error> page) {
    if (!page) {
        return unexpected(page.error());
    }
    return page->to_json();
}

// Adds "Mã đã tồn tại" on `code` when another record of the table has it.
Result<void, Error> check_code(db::Connection& conn, repo::Table table, const std::string& code,
                               std::optional<std::int64_t> id, IssueList& issues) {
    // The record's own id (empty on create) is passed along with the code to the lookup.
    auto taken = repo::code_taken(conn, table, code, id);
    if (!taken) {
        return unexpected(taken.error());
    }
    if (*taken) {
        // The duplicate code becomes a field issue rather than an error, so it is reported
        // together with the other field problems.
        issues.add("code", std::string(DUPLICATE_CODE_MESSAGE));
    }
    return {};
}

// Adds the given message at path when the id is not in the table. Only a failed lookup ends the
// check with an error.
Result<void, Error> check_exists(db::Connection& conn, repo::Table table, std::int64_t id,
                                 std::string path, std::string_view message, IssueList& issues) {
    auto found = repo::exists(conn, table, id);
    if (!found) {
        return unexpected(found.error());
    }
    if (!*found) {
        issues.add(std::move(path), std::string(message));
    }
    return {};
}

// ---- Units and groups ----

const RecordKind UOM_KIND{"uom", "name", "Không tìm thấy đơn vị tính", {"name"}, repo::find_uom,
                          without_id};
// Groups are labelled in the audit by their code, units by their name.
const RecordKind GROUP_KIND{"product_group", "code", "Không tìm thấy nhóm hàng",
                            {"code", "name"}, repo::find_group, without_id};

// The unit name must be present and unique. Uniqueness is tested on the key case_key derives from
// the name, and that key is saved alongside the name.
Result<std::int64_t, Error> apply_uom(db::Connection& conn, const json& m,
                                      std::optional<std::int64_t> id, const json&) {
    IssueList issues;
    auto name = read_name(member(m, "name"), "name", "Nhập tên đơn vị tính", issues);
    // Without a usable name there is nothing to test for uniqueness, so the name issue is returned
    // alone.
    if (!name) {
        return unexpected(issues.result().error());
    }
    const std::string key = case_key(*name);
    auto taken = repo::uom_name_taken(conn, key, id);
    if (!taken) {
        return unexpected(taken.error());
    }
    if (*taken) {
        issues.add("name", "Đơn vị tính đã tồn tại");
        return unexpected(issues.result().error());
    }
    return repo::save_uom(conn, id, *name, key);
}

// Code and name problems are collected together. The code's uniqueness is looked up only when the
// code itself parsed.
Result<std::int64_t, Error> apply_group(db::Connection& conn, const json& m,
                                        std::optional<std::int64_t> id, const json&) {
    IssueList issues;
    auto code = read_code(member(m, "code"), "code", issues);
    auto name = read_name(member(m, "name"), "name", "Nhập tên nhóm hàng", issues);
    if (code) {
        if (auto checked = check_code(conn, repo::Table::ProductGroups, *code, id, issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    if (!issues.empty()) {
        return unexpected(issues.result().error());
    }
    // Dereferencing code and name relies on read_code and read_name having added an issue whenever
    // they returned nothing.
    return repo::save_group(conn, id, *code, *name);
}

// ---- Products ----

json product_snapshot(const json& p) {
    // Alternate units go into the snapshot as uomId and factor only. at() requires every listed
    // member to be in the record find_product returns.
    json uoms = json::array();
    for (const json& uom : p.value("uoms", json::array())) {
        uoms.push_back({{"uomId", uom.at("uomId")}, {"factor", uom.at("factor")}});
    }
    // Two members are renamed for the audit: defaultVatType becomes vatType and defaultVatRate
    // becomes vatRate.
    return {{"code", p.at("code")},
            {"name", p.at("name")},
            {"origin", p.at("origin")},
            {"packing", p.at("packing")},
            {"groupId", p.at("groupId")},
            {"baseUomId", p.at("baseUomId")},
            {"trackLot", p.at("trackLot")},
            {"vatType", p.at("defaultVatType")},
            {"vatRate", p.at("defaultVatRate")},
            {"minStock", p.at("minStock")},
            {"defaultPurchasePrice", p.at("defaultPurchasePrice")},
            {"defaultSalePrice", p.at("defaultSalePrice")},
            {"isActive", p.at("isActive")},
            {"uoms", std::move(uoms)}};
}

// Products are labelled in the audit by code and use their own snapshot instead of without_id.
const RecordKind PRODUCT_KIND{
    "product",
    "code",
    "Không tìm thấy hàng hóa",
    {"code", "name", "origin", "packing", "groupId", "baseUomId", "trackLot", "defaultVatType",
     "defaultVatRate", "minStock", "defaultPurchasePrice", "defaultSalePrice", "isActive",
     "uoms"},
    repo::find_product,
    product_snapshot};

// Starting record for a new product: not lot-tracked, VAT type "none", active, no alternate units.
// Code, name and baseUomId start as null, so they fail their checks unless the body supplies them.
json new_product() {
    return {{"code", nullptr},          {"name", nullptr},
            {"origin", nullptr},        {"packing", nullptr},
            {"groupId", nullptr},       {"baseUomId", nullptr},
            {"trackLot", false},        {"defaultVatType", "none"},
            {"defaultVatRate", nullptr}, {"minStock", nullptr},
            {"defaultPurchasePrice", nullptr}, {"defaultSalePrice", nullptr},
            {"isActive", true},         {"uoms", json::array()}};
}

// Reads the VAT pair: a type of none, kct or rate, and a rate from 0 to 100
// exactly when the type is rate.
void read_vat(const json& m, repo::Product& p, IssueList& issues) {
    // An unknown VAT type stops the check, so the rate is neither read nor reported.
    const json& type = member(m, "defaultVatType");
    if (!type.is_string() || (type != "none" && type != "kct" && type != "rate")) {
        issues.add("defaultVatType", "Loại thuế không hợp lệ");
        return;
    }
    p.vat_type = type.get<std::string>();
    // The rate is read for every valid type, so a rate sent with "none" or "kct" is reported
    // instead of silently kept.
    auto rate = read_decimal(member(m, "defaultVatRate"), "defaultVatRate", repo::PRICE_SCALE,
                             issues);
    if (!rate) {
        return;
    }
    if (p.vat_type != "rate") {
        if (rate->value) {
            issues.add("defaultVatRate", "Thuế suất chỉ dùng với loại thuế theo %");
        }
        return;
    }
    if (!rate->value) {
        issues.add("defaultVatRate", "Nhập thuế suất");
    } else if (*rate->value > 100 * 100) {
        issues.add("defaultVatRate", "Thuế suất từ 0 đến 100");
    }
    // The rate is stored even when an issue was just added. Any issue stops apply_product before
    // the product is saved.
    p.vat_rate = rate->value;
}

// Reads the alternate units: each needs a unit and a factor above zero, no
// unit twice, and never the base unit.
void read_product_uoms(const json& m, repo::Product& p, std::optional<std::int64_t> base,
                       IssueList& issues) {
    // A non-array value gets one issue and no row checks.
    const json& list = member(m, "uoms");
    if (!list.is_array()) {
        issues.add("uoms", std::string(VALUE_MESSAGE));
        return;
    }
    // Holds each accepted unit id, so a repeated unit gets the duplicate issue on its later row
    // only. A row that clashes with the base unit is never inserted.
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& row = list[i];
        const std::string prefix = issue_path("uoms", i);
        std::optional<std::int64_t> uom_id;
        if (member(row, "uomId").is_null()) {
            issues.add(prefix + ".uomId", "Chọn ĐVT phụ");
        } else if (auto id = read_optional_id(member(row, "uomId"), prefix + ".uomId", issues)) {
            uom_id = id->value;
            // When the base unit did not parse, base is empty and the clash test is skipped.
            if (base && *uom_id == *base) {
                issues.add(prefix + ".uomId", "Không được trùng ĐVT gốc");
                uom_id.reset();
            } else if (!seen.insert(*uom_id).second) {
                issues.add(prefix + ".uomId", "ĐVT bị trùng");
                uom_id.reset();
            }
        }
        const std::string factor_path = prefix + ".factor";
        auto factor = read_decimal(member(row, "factor"), factor_path, repo::FACTOR_SCALE, issues);
        // A null factor counts as missing and gets the same issue as zero or a negative factor.
        if (factor && (!factor->value || *factor->value <= 0)) {
            issues.add(factor_path, "Hệ số phải lớn hơn 0");
            factor.reset();
        }
        // Only rows whose unit and factor both passed go into the product. A rejected row has
        // added an issue that blocks the save.
        if (uom_id && factor) {
            p.uoms.push_back({*uom_id, *factor->value});
        }
    }
}

// Lot tracking and the base unit decide how every saved line of a product
// was counted, so neither may change once the product is on a stock document.
Result<void, Error> check_product_in_use(db::Connection& conn, std::int64_t id,
                                         const json& before, std::optional<bool> track_lot,
                                         std::optional<std::int64_t> base, IssueList& issues) {
    // A value that failed to parse counts as unchanged. The new value is compared as JSON with the
    // stored member, so trackLot false against stored false is no change.
    const bool lot_changes = track_lot && member(before, "trackLot") != json(*track_lot);
    const bool base_changes = base && member(before, "baseUomId") != json(*base);
    if (!lot_changes && !base_changes) {
        return {};
    }
    // The document-line lookup runs only when one of the two values actually changes.
    auto used = repo::product_has_document_lines(conn, id);
    if (!used) {
        return unexpected(used.error());
    }
    if (*used) {
        const std::string message = "Không thể thay đổi khi hàng hóa đã phát sinh chứng từ";
        if (lot_changes) {
            issues.add("trackLot", message);
        }
        if (base_changes) {
            issues.add("baseUomId", message);
        }
    }
    return {};
}

// Every field is read before any check ends the method, so one response carries all field issues
// of the body.
Result<std::int64_t, Error> apply_product(db::Connection& conn, const json& m,
                                          std::optional<std::int64_t> id, const json& before) {
    IssueList issues;
    repo::Product p;
    auto code = read_code(member(m, "code"), "code", issues);
    auto name = read_name(member(m, "name"), "name", "Nhập tên hàng hóa", issues);
    auto origin = read_optional_text(member(m, "origin"), "origin", issues);
    auto packing = read_optional_text(member(m, "packing"), "packing", issues);
    auto group = read_optional_id(member(m, "groupId"), "groupId", issues);
    std::optional<std::int64_t> base;
    // A null base unit gets its own message, apart from the one read_optional_id gives for a
    // malformed value.
    if (member(m, "baseUomId").is_null()) {
        issues.add("baseUomId", "Chọn ĐVT gốc");
    } else if (auto read = read_optional_id(member(m, "baseUomId"), "baseUomId", issues)) {
        base = read->value;
    }
    auto track_lot = read_bool(member(m, "trackLot"), "trackLot", issues);
    read_vat(m, p, issues);
    auto min_stock = read_decimal(member(m, "minStock"), "minStock", repo::QTY_SCALE, issues);
    auto purchase = read_decimal(member(m, "defaultPurchasePrice"), "defaultPurchasePrice",
                                 repo::PRICE_SCALE, issues);
    auto sale = read_decimal(member(m, "defaultSalePrice"), "defaultSalePrice", repo::PRICE_SCALE,
                             issues);
    auto active = read_bool(member(m, "isActive"), "isActive", issues);
    read_product_uoms(m, p, base, issues);

    // References and uniqueness are checked only for values that parsed.
    if (code) {
        if (auto checked = check_code(conn, repo::Table::Products, *code, id, issues); !checked) {
            return unexpected(checked.error());
        }
    }
    if (group && group->value) {
        if (auto checked = check_exists(conn, repo::Table::ProductGroups, *group->value,
                                        "groupId", "Nhóm hàng không tồn tại", issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    if (base) {
        if (auto checked = check_exists(conn, repo::Table::Uoms, *base, "baseUomId",
                                        "ĐVT không tồn tại", issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    // Units are checked for existence from the raw rows, so rows already flagged as duplicate or
    // as the base unit are looked up too. Only positive integer ids are looked up.
    const json& rows = member(m, "uoms");
    for (std::size_t i = 0; rows.is_array() && i < rows.size(); ++i) {
        const json& uom_id = member(rows[i], "uomId");
        if (uom_id.is_number_integer() && uom_id.get<std::int64_t>() > 0) {
            if (auto checked = check_exists(conn, repo::Table::Uoms, uom_id.get<std::int64_t>(),
                                            issue_path("uoms", i, "uomId"), "ĐVT không tồn tại",
                                            issues);
                !checked) {
                return unexpected(checked.error());
            }
        }
    }
    // Lot tracking and base unit are locked by document lines only on update, since a new product
    // has none.
    if (id) {
        if (auto checked = check_product_in_use(conn, *id, before, track_lot, base, issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    if (!issues.empty()) {
        return unexpected(issues.result().error());
    }
    // These dereferences rely on an empty issue list, meaning every reader that returned nothing
    // also added an issue. VAT and alternate units were filled into p while they were read.
    p.code = *code;
    p.name = *name;
    p.origin = origin->value;
    p.packing = packing->value;
    p.group_id = group->value;
    p.base_uom_id = *base;
    p.track_lot = *track_lot;
    p.min_stock = min_stock->value;
    p.purchase_price = purchase->value;
    p.sale_price = sale->value;
    p.is_active = *active;
    return repo::save_product(conn, id, p);
}

// A list page holds products under rows[], so its price paths differ from a single record's.
void mask_product(json& record, const std::string& role, bool list) {
    if (list) {
        policy::mask_hidden_prices(record, role, PURCHASE_PRICE, {"rows[].defaultPurchasePrice"});
        policy::mask_hidden_prices(record, role, SALE_PRICE, {"rows[].defaultSalePrice"});
    } else {
        policy::mask_hidden_prices(record, role, PURCHASE_PRICE, {"defaultPurchasePrice"});
        policy::mask_hidden_prices(record, role, SALE_PRICE, {"defaultSalePrice"});
    }
}

// Removing price members the role may not see makes write_record keep the stored price on update,
// or the null default on create, instead of taking the caller's value.
json without_hidden_prices(const json& body, const std::string& role) {
    json copy = body;
    policy::drop_hidden_prices(copy, role, PURCHASE_PRICE, {"defaultPurchasePrice"});
    policy::drop_hidden_prices(copy, role, SALE_PRICE, {"defaultSalePrice"});
    return copy;
}

// ---- Warehouses ----

const RecordKind WAREHOUSE_KIND{"warehouse",
                                "code",
                                "Không tìm thấy kho",
                                {"code", "name", "address", "isActive"},
                                repo::find_warehouse,
                                without_id};

// The warehouse code must be unique. A warehouse can be switched off only when the stock check
// below passes.
Result<std::int64_t, Error> apply_warehouse(db::Connection& conn, const json& m,
                                            std::optional<std::int64_t> id, const json& before) {
    IssueList issues;
    auto code = read_code(member(m, "code"), "code", issues);
    auto name = read_name(member(m, "name"), "name", "Nhập tên kho", issues);
    auto address = read_optional_text(member(m, "address"), "address", issues);
    auto active = read_bool(member(m, "isActive"), "isActive", issues);
    if (code) {
        if (auto checked = check_code(conn, repo::Table::Warehouses, *code, id, issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    // Stock left in a warehouse nobody may use any more could never be
    // issued or moved out again.
    if (id && active && !*active && member(before, "isActive") == json(true)) {
        auto holds = repo::warehouse_holds_stock(conn, *id);
        if (!holds) {
            return unexpected(holds.error());
        }
        if (*holds) {
            issues.add("isActive", "Kho còn hàng tồn, không thể ngừng dùng");
        }
    }
    if (!issues.empty()) {
        return unexpected(issues.result().error());
    }
    return repo::save_warehouse(conn, id, {*code, *name, address->value, *active});
}

// ---- Partners ----

constexpr std::string_view PARTNER_TEXTS[] = {
    "taxCode",      "phone",          "contactName",         "email", "address",
    "bankAccount",  "representative", "representativeTitle", "note",
};

// Partner fields are merged by these names. The optional texts among them are listed in
// PARTNER_TEXTS.
const RecordKind PARTNER_KIND{
    "partner",
    "code",
    "Không tìm thấy đối tác",
    {"code", "name", "isSupplier", "isCustomer", "taxCode", "phone", "contactName", "email",
     "address", "bankAccount", "representative", "representativeTitle", "paymentDays", "note",
     "isActive"},
    repo::find_partner,
    without_id};

// Starting record for a new partner: neither type, active, and every optional text null. With both
// types false, validation asks for at least one type unless the body sets it.
json new_partner() {
    json partner = {{"code", nullptr},     {"name", nullptr},        {"isSupplier", false},
                    {"isCustomer", false}, {"paymentDays", nullptr}, {"isActive", true}};
    for (std::string_view key : PARTNER_TEXTS) {
        partner[std::string(key)] = nullptr;
    }
    return partner;
}

// The partner rule: the caller must hold write on every type the partner has
// before the change and every type it has after it. Types that do not parse
// are left to validation.
Result<void, Error> check_partner_rights(const json& before, const json& after,
                                         const std::string& role) {
    // The rules come from the embedded permission set, not from the database.
    const auto& permissions = policy::Permissions::embedded();
    const auto has = [](const json& record, const char* key) {
        const json& value = member(record, key);
        return value.is_boolean() && value.get<bool>();
    };
    // Types are combined from the stored and the requested record. For example, turning a supplier
    // into a customer needs write on both supplier and customer partners.
    const bool supplier = has(before, "isSupplier") || has(after, "isSupplier");
    const bool customer = has(before, "isCustomer") || has(after, "isCustomer");
    const bool may_supplier = permissions.can(role, "partner_supplier", "write");
    const bool may_customer = permissions.can(role, "partner_customer", "write");
    // A role with neither right is refused even when neither record has a type.
    if ((!may_supplier && !may_customer) || (supplier && !may_supplier) ||
        (customer && !may_customer)) {
        return unexpected(Error::forbidden(std::string(NOT_ALLOWED_MESSAGE)));
    }
    return {};
}

// A partner keeps a type while an open order of that type names it, since
// the order could no longer be worked on otherwise.
Result<void, Error> check_partner_types_in_use(db::Connection& conn, std::int64_t id,
                                               const json& before, std::optional<bool> supplier,
                                               std::optional<bool> customer, IssueList& issues) {
    // One entry for each partner type: the requested value, its member name, the repo type and the
    // message used when it is still in use.
    const struct {
        std::optional<bool> after;
        const char* key;
        repo::PartnerType type;
        const char* message;
    } types[] = {
        {supplier, "isSupplier", repo::PartnerType::Supplier, "Đối tác đang có đơn mua"},
        {customer, "isCustomer", repo::PartnerType::Customer, "Đối tác đang có đơn bán"},
    };
    for (const auto& t : types) {
        // An open-order lookup is made only when the type parsed, is requested false, and is
        // stored as true.
        if (!t.after || *t.after || member(before, t.key) != json(true)) {
            continue;
        }
        auto open = repo::partner_has_open_orders(conn, id, t.type);
        if (!open) {
            return unexpected(open.error());
        }
        if (*open) {
            issues.add(t.key, t.message);
        }
    }
    return {};
}

Result<std::int64_t, Error> apply_partner(db::Connection& conn, const json& m,
                                          std::optional<std::int64_t> id, const json& before) {
    IssueList issues;
    repo::Partner p;
    auto code = read_code(member(m, "code"), "code", issues);
    auto name = read_name(member(m, "name"), "name", "Nhập tên đối tác", issues);
    auto supplier = read_bool(member(m, "isSupplier"), "isSupplier", issues);
    auto customer = read_bool(member(m, "isCustomer"), "isCustomer", issues);
    // The "at least one type" issue is added only when both flags parsed, and it is placed on
    // isSupplier.
    if (supplier && customer && !*supplier && !*customer) {
        issues.add("isSupplier", "Chọn ít nhất một loại đối tác");
    }
    // Matches PARTNER_TEXTS index by index, so the two lists must keep the same order and length.
    std::optional<std::string>* const texts[] = {
        &p.tax_code, &p.phone,          &p.contact_name,         &p.email, &p.address,
        &p.bank_account, &p.representative, &p.representative_title, &p.note,
    };
    for (std::size_t i = 0; i < std::size(PARTNER_TEXTS); ++i) {
        const std::string key(PARTNER_TEXTS[i]);
        if (auto text = read_optional_text(member(m, key), key, issues)) {
            *texts[i] = text->value;
        }
    }
    // The email format is checked only when an email was given.
    if (p.email && !looks_like_name_at_domain(*p.email)) {
        issues.add("email", "Email không hợp lệ");
    }
    const json& days = member(m, "paymentDays");
    // paymentDays may be null. Otherwise it must be an integer from 0 to 3650, and each failure
    // gets its own message.
    if (!days.is_null()) {
        if (!days.is_number_integer()) {
            issues.add("paymentDays", "Nhập số nguyên");
        } else if (days.get<std::int64_t>() < 0) {
            issues.add("paymentDays", "Không được âm");
        } else if (days.get<std::int64_t>() > 3650) {
            issues.add("paymentDays", "Tối đa 3650 ngày");
        } else {
            p.payment_days = days.get<std::int64_t>();
        }
    }
    auto active = read_bool(member(m, "isActive"), "isActive", issues);
    if (code) {
        if (auto checked = check_code(conn, repo::Table::Partners, *code, id, issues); !checked) {
            return unexpected(checked.error());
        }
    }
    if (id) {
        if (auto checked =
                check_partner_types_in_use(conn, *id, before, supplier, customer, issues);
            !checked) {
            return unexpected(checked.error());
        }
    }
    if (!issues.empty()) {
        return unexpected(issues.result().error());
    }
    p.code = *code;
    p.name = *name;
    p.is_supplier = *supplier;
    p.is_customer = *customer;
    p.is_active = *active;
    return repo::save_partner(conn, id, p);
}

} // namespace

// ---- Units ----

Result<json, Error> CatalogService::list_uoms(const http::QueryParams& params) const {
    // The list query is parsed against the unit list's definition before any read, so a bad
    // parameter costs no database work.
    auto query = list::parse_list_query(params, repo::UOM_LIST);
    if (!query) {
        return unexpected(query.error());
    }
    return m_db.read([&](db::Connection& conn) { return page_json(repo::list_uoms(conn, *query)); });
}

Result<json, Error> CatalogService::create_uom(const json& body, const Caller& caller) const {
    // A new unit starts with a null name, so a body without one fails the name check.
    return write_record(m_db, UOM_KIND, std::nullopt, body, {{"name", nullptr}}, caller,
                        apply_uom);
}

Result<json, Error> CatalogService::update_uom(std::int64_t id, const json& body,
                                               const Caller& caller) const {
    // An update starts from the stored unit, so only the members present in the body change.
    return write_record(m_db, UOM_KIND, id, body, {}, caller, apply_uom);
}

// ---- Groups ----

Result<json, Error> CatalogService::list_groups(const http::QueryParams& params) const {
    auto query = list::parse_list_query(params, repo::GROUP_LIST);
    if (!query) {
        return unexpected(query.error());
    }
    return m_db.read(
        [&](db::Connection& conn) { return page_json(repo::list_groups(conn, *query)); });
}

Result<json, Error> CatalogService::create_group(const json& body, const Caller& caller) const {
    // Both group members start null and are required by apply_group.
    return write_record(m_db, GROUP_KIND, std::nullopt, body,
                        {{"code", nullptr}, {"name", nullptr}}, caller, apply_group);
}

Result<json, Error> CatalogService::update_group(std::int64_t id, const json& body,
                                                 const Caller& caller) const {
    return write_record(m_db, GROUP_KIND, id, body, {}, caller, apply_group);
}

// ---- Products ----

Result<json, Error> CatalogService::list_products(const http::QueryParams& params,
                                                  const Caller& caller) const {
    auto query = list::parse_list_query(params, repo::PRODUCT_LIST);
    if (!query) {
        return unexpected(query.error());
    }
    repo::ProductFilter filter;
    // Each filter is parsed before the read, and a malformed value returns its error at once.
    auto group = list::id_filter(params, "groupId");
    if (!group) {
        return unexpected(group.error());
    }
    auto active = list::bool_filter(params, "isActive");
    if (!active) {
        return unexpected(active.error());
    }
    filter.group_id = *group;
    filter.is_active = *active;
    auto page = m_db.read(
        [&](db::Connection& conn) { return page_json(repo::list_products(conn, *query, filter)); });
    // Prices are masked after the read, on the page's rows.
    if (page) {
        mask_product(*page, caller.role, true);
    }
    return page;
}

Result<json, Error> CatalogService::get_product(std::int64_t id, const Caller& caller) const {
    // A single product is read outside any write, then masked for the caller's role.
    auto found = m_db.read([&](db::Connection& conn) { return repo::find_product(conn, id); });
    if (!found) {
        return unexpected(found.error());
    }
    if (!*found) {
        return unexpected(Error::not_found(std::string(PRODUCT_KIND.not_found)));
    }
    json record = std::move(**found);
    mask_product(record, caller.role, false);
    return record;
}

Result<json, Error> CatalogService::create_product(const json& body, const Caller& caller) const {
    // A new product is always active; the switch exists only once it does.
    json accepted = without_hidden_prices(body, caller.role);
    // isActive is removed after the price members are dropped, so a new product keeps the true
    // from new_product.
    accepted.erase("isActive");
    auto record =
        write_record(m_db, PRODUCT_KIND, std::nullopt, accepted, new_product(), caller,
                     apply_product);
    if (record) {
        mask_product(*record, caller.role, false);
    }
    return record;
}

Result<json, Error> CatalogService::update_product(std::int64_t id, const json& body,
                                                   const Caller& caller) const {
    // An update uses the same price dropping and masking as create, but keeps isActive so a
    // product can be switched off.
    auto record = write_record(m_db, PRODUCT_KIND, id, without_hidden_prices(body, caller.role),
                               {}, caller, apply_product);
    if (record) {
        mask_product(*record, caller.role, false);
    }
    return record;
}

// ---- Warehouses ----

Result<json, Error> CatalogService::list_warehouses(const http::QueryParams& params) const {
    auto query = list::parse_list_query(params, repo::WAREHOUSE_LIST);
    if (!query) {
        return unexpected(query.error());
    }
    // Warehouses take only the active filter besides the list query.
    auto active = list::bool_filter(params, "isActive");
    if (!active) {
        return unexpected(active.error());
    }
    return m_db.read([&](db::Connection& conn) {
        return page_json(repo::list_warehouses(conn, *query, *active));
    });
}

Result<json, Error> CatalogService::create_warehouse(const json& body, const Caller& caller) const {
    // A new warehouse starts active with a null address, and code and name are left for the body
    // to fill.
    return write_record(m_db, WAREHOUSE_KIND, std::nullopt, body,
                        {{"code", nullptr}, {"name", nullptr}, {"address", nullptr},
                         {"isActive", true}},
                        caller, apply_warehouse);
}

Result<json, Error> CatalogService::update_warehouse(std::int64_t id, const json& body,
                                                     const Caller& caller) const {
    return write_record(m_db, WAREHOUSE_KIND, id, body, {}, caller, apply_warehouse);
}

// ---- Partners ----

Result<json, Error> CatalogService::list_partners(const http::QueryParams& params) const {
    auto query = list::parse_list_query(params, repo::PARTNER_LIST);
    if (!query) {
        return unexpected(query.error());
    }
    repo::PartnerFilter filter;
    // type is optional. When present it must be "supplier" or "customer", and any other value is a
    // bad parameter.
    if (auto type = params.get("type")) {
        if (*type == "supplier") {
            filter.type = repo::PartnerType::Supplier;
        } else if (*type == "customer") {
            filter.type = repo::PartnerType::Customer;
        } else {
            return unexpected(list::bad_parameter("type"));
        }
    }
    auto active = list::bool_filter(params, "isActive");
    if (!active) {
        return unexpected(active.error());
    }
    filter.is_active = *active;
    return m_db.read(
        [&](db::Connection& conn) { return page_json(repo::list_partners(conn, *query, filter)); });
}

// Partners have no masked fields, so the caller is not needed here.
Result<json, Error> CatalogService::get_partner(std::int64_t id) const {
    auto found = m_db.read([&](db::Connection& conn) { return repo::find_partner(conn, id); });
    if (!found) {
        return unexpected(found.error());
    }
    if (!*found) {
        return unexpected(Error::not_found(std::string(PARTNER_KIND.not_found)));
    }
    return std::move(**found);
}

Result<json, Error> CatalogService::create_partner(const json& body, const Caller& caller) const {
    // The rights check runs before validation, so a caller without the needed right gets a
    // forbidden error, not field issues. On create before is null, so only the requested types
    // count.
    auto apply = [&caller](db::Connection& conn, const json& m, std::optional<std::int64_t> id,
                           const json& before) -> Result<std::int64_t, Error> {
        if (auto allowed = check_partner_rights(before, m, caller.role); !allowed) {
            return unexpected(allowed.error());
        }
        return apply_partner(conn, m, id, before);
    };
    return write_record(m_db, PARTNER_KIND, std::nullopt, body, new_partner(), caller, apply);
}

Result<json, Error> CatalogService::update_partner(std::int64_t id, const json& body,
                                                   const Caller& caller) const {
    // On update the check sees both the stored and the merged types, read inside the same
    // transaction that saves them.
    auto apply = [&caller](db::Connection& conn, const json& m, std::optional<std::int64_t> pid,
                           const json& before) -> Result<std::int64_t, Error> {
        if (auto allowed = check_partner_rights(before, m, caller.role); !allowed) {
            return unexpected(allowed.error());
        }
        return apply_partner(conn, m, pid, before);
    };
    return write_record(m_db, PARTNER_KIND, id, body, {}, caller, apply);
}

} // namespace tavelo::catalog
