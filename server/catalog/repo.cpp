/*
 * Reads and writes the catalog tables with SQL through db::Connection, and turns each row into the
 * JSON object the API answers with. Each entity has a SELECT string and a reader whose column
 * indices follow that SELECT. Its list function builds a Where of filters and search and passes
 * both to list::run_list. Its find appends an id condition to the same SELECT, and its save
 * updates when an id is given and inserts otherwise. Every save stores a search_text built from
 * the entity's key fields and returns the row id through inserted_or, and connection errors are
 * passed up unchanged.
 */
#include "catalog/repo.h"

#include "catalog/body.h"
#include "common/text_fold.h"

#include <initializer_list>

namespace tavelo::catalog::repo {

namespace {

using nlohmann::json;

// Separates the search fields inside one folded text, so that a search never
// matches across two fields by accident; nobody types it.
constexpr std::string_view FIELD_SEPARATOR = "\x1f";

// Joins the fields in order, adding the separator only once something has been collected, then
// folds the whole text. So a leading empty or missing field leaves no trace, while a later one
// still leaves its separator: code X, no tax code and phone P give X, separator, separator, P
// before folding.
std::string search_text(std::initializer_list<std::optional<std::string_view>> fields) {
    std::string joined;
    for (const auto& field : fields) {
        if (!joined.empty()) {
            joined += FIELD_SEPARATOR;
        }
        if (field) {
            joined += *field;
        }
    }
    return fold_for_search(joined);
}

// Maps each Table to a fixed name that exists and code_taken paste into their SQL, so the query
// text only ever holds one of these five names.
std::string_view table_name(Table table) {
    switch (table) {
    case Table::Uoms:
        return "uoms";
    case Table::ProductGroups:
        return "product_groups";
    case Table::Products:
        return "products";
    case Table::Warehouses:
        return "warehouses";
    case Table::Partners:
        return "partners";
    }
    return "";
}

// A NULL column becomes JSON null rather than an empty string, so an unset optional field such as
// origin or address stays distinct from a blank one.
json text_or_null(const db::Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.text(column));
}
// Feeds scaled_json, which gets no value for a NULL column rather than a zero.
std::optional<std::int64_t> optional_int(const db::Statement& row, int column) {
    return row.is_null(column) ? std::nullopt : std::optional<std::int64_t>(row.int64(column));
}
json int_or_null(const db::Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.int64(column));
}
// Lets an optional string of a record join search_text as a view without a copy; an absent value
// stays absent and adds only its separator.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// Runs a query expected to give at most one row and reads it.
template <class... Args>
Result<std::optional<json>, Error> find_one(db::Connection& conn, const std::string& sql,
                                            json (*read)(const db::Statement&),
                                            const Args&... args) {
    auto stmt = conn.query(sql, args...);
    if (!stmt) {
        return unexpected(stmt.error());
    }
    // Only the first row is read, so the SQL must select by a unique column.
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    // No row means the record does not exist: a success with an empty optional, which callers keep
    // apart from a failed query.
    if (!*row) {
        return std::optional<json>();
    }
    return std::optional<json>(read(*stmt));
}

// Picks the id a save returns: the given id for an update, otherwise the connection's last
// inserted row id. The statement runs while the arguments are evaluated, before this body, so the
// rowid read here is the one from the INSERT just made. Any other insert on the connection in
// between would change it.
Result<std::int64_t, Error> inserted_or(db::Connection& conn, std::optional<std::int64_t> id,
                                        Result<void, Error> outcome) {
    if (!outcome) {
        return unexpected(outcome.error());
    }
    return id ? *id : conn.last_insert_rowid();
}

// ---- Units ----

constexpr list::SortField UOM_SORT[] = {{"name", "uoms.name"}};
// The column order fixes the indices read_uom reads, and the find functions append a WHERE to
// these strings, so they must end without one.
const std::string UOM_SELECT = "SELECT uoms.id, uoms.name FROM uoms";
json read_uom(const db::Statement& row) {
    return {{"id", row.int64(0)}, {"name", row.text(1)}};
}

// ---- Groups ----

constexpr list::SortField GROUP_SORT[] = {{"code", "product_groups.code"},
                                          {"name", "product_groups.name"}};
const std::string GROUP_SELECT =
    "SELECT product_groups.id, product_groups.code, product_groups.name FROM product_groups";
json read_group(const db::Statement& row) {
    return {{"id", row.int64(0)}, {"code", row.text(1)}, {"name", row.text(2)}};
}

// ---- Products ----

constexpr list::SortField PRODUCT_SORT[] = {{"code", "products.code"},
                                            {"name", "products.name"}};
// The group is a LEFT JOIN, so a product without a group is still returned with a null groupName.
// The base unit is an inner JOIN, so a product appears only when its base unit row exists.
// Positions 0 to 15 are the indices read_product reads.
const std::string PRODUCT_SELECT =
    "SELECT products.id, products.code, products.name, products.origin, products.packing, "
    "products.group_id, product_groups.name, products.base_uom_id, uoms.name, "
    "products.track_lot, products.vat_type, products.vat_rate, products.min_stock, "
    "products.default_purchase_price, products.default_sale_price, products.is_active "
    "FROM products LEFT JOIN product_groups ON product_groups.id = products.group_id "
    "JOIN uoms ON uoms.id = products.base_uom_id";
// Flags stored as integers become booleans by comparing with zero. Figures are stored as scaled
// integers: a purchase price stored as 8500000 at PRICE_SCALE 2 stands for 85000, and min stock
// uses QTY_SCALE 4.
json read_product(const db::Statement& row) {
    return {
        {"id", row.int64(0)},
        {"code", row.text(1)},
        {"name", row.text(2)},
        {"origin", text_or_null(row, 3)},
        {"packing", text_or_null(row, 4)},
        {"groupId", int_or_null(row, 5)},
        {"groupName", text_or_null(row, 6)},
        {"baseUomId", row.int64(7)},
        {"baseUomName", row.text(8)},
        {"trackLot", row.int64(9) != 0},
        {"defaultVatType", row.text(10)},
        {"defaultVatRate", scaled_json(optional_int(row, 11), PRICE_SCALE)},
        {"minStock", scaled_json(optional_int(row, 12), QTY_SCALE)},
        {"defaultPurchasePrice", scaled_json(optional_int(row, 13), PRICE_SCALE)},
        {"defaultSalePrice", scaled_json(optional_int(row, 14), PRICE_SCALE)},
        {"isActive", row.int64(15) != 0},
    };
}

// ---- Warehouses ----

constexpr list::SortField WAREHOUSE_SORT[] = {{"code", "warehouses.code"},
                                              {"name", "warehouses.name"}};
const std::string WAREHOUSE_SELECT = "SELECT warehouses.id, warehouses.code, warehouses.name, "
                                     "warehouses.address, warehouses.is_active FROM warehouses";
json read_warehouse(const db::Statement& row) {
    return {{"id", row.int64(0)},
            {"code", row.text(1)},
            {"name", row.text(2)},
            {"address", text_or_null(row, 3)},
            {"isActive", row.int64(4) != 0}};
}

// ---- Partners ----

constexpr list::SortField PARTNER_SORT[] = {{"code", "partners.code"},
                                            {"name", "partners.name"}};
const std::string PARTNER_SELECT =
    "SELECT partners.id, partners.code, partners.name, partners.is_supplier, "
    "partners.is_customer, partners.tax_code, partners.phone, partners.contact_name, "
    "partners.email, partners.address, partners.bank_account, partners.representative, "
    "partners.representative_title, partners.payment_days, partners.note, partners.is_active "
    "FROM partners";
json read_partner(const db::Statement& row) {
    return {{"id", row.int64(0)},
            {"code", row.text(1)},
            {"name", row.text(2)},
            {"isSupplier", row.int64(3) != 0},
            {"isCustomer", row.int64(4) != 0},
            {"taxCode", text_or_null(row, 5)},
            {"phone", text_or_null(row, 6)},
            {"contactName", text_or_null(row, 7)},
            {"email", text_or_null(row, 8)},
            {"address", text_or_null(row, 9)},
            {"bankAccount", text_or_null(row, 10)},
            {"representative", text_or_null(row, 11)},
            {"representativeTitle", text_or_null(row, 12)},
            {"paymentDays", int_or_null(row, 13)},
            {"note", text_or_null(row, 14)},
            {"isActive", row.int64(15) != 0}};
}

} // namespace

// Each list takes its sort keys from the arrays above and falls back to the given default; units
// sort by name because they have no code.
const list::ListSpec UOM_LIST{UOM_SORT, "name:asc"};
const list::ListSpec GROUP_LIST{GROUP_SORT, "code:asc"};
const list::ListSpec PRODUCT_LIST{PRODUCT_SORT, "code:asc"};
const list::ListSpec WAREHOUSE_LIST{WAREHOUSE_SORT, "code:asc"};
const list::ListSpec PARTNER_LIST{PARTNER_SORT, "code:asc"};

// EXISTS yields 0 or 1, which is turned into a bool by comparing with zero.
Result<bool, Error> exists(db::Connection& conn, Table table, std::int64_t id) {
    auto found = conn.scalar("SELECT EXISTS (SELECT 1 FROM " + std::string(table_name(table)) +
                                 " WHERE id = ?)",
                             id);
    if (!found) {
        return unexpected(found.error());
    }
    return *found != 0;
}

// IS NOT, unlike <>, compares NULL as a value. With no except_id, any row with the code counts, as
// for a create. With an id, that row is left out, so an update that keeps its own code is not
// reported as taken.
Result<bool, Error> code_taken(db::Connection& conn, Table table, const std::string& code,
                               std::optional<std::int64_t> except_id) {
    auto found = conn.scalar("SELECT EXISTS (SELECT 1 FROM " + std::string(table_name(table)) +
                                 " WHERE code = ? AND id IS NOT ?)",
                             code, except_id);
    if (!found) {
        return unexpected(found.error());
    }
    return *found != 0;
}

// ---- Units ----

Result<list::Page, Error> list_uoms(db::Connection& conn, const list::ListQuery& query) {
    list::Where where;
    where.add_search(query.search, "uoms", "search_text", "uoms_search");
    return list::run_list(conn, UOM_SELECT, "uoms", where, query, "uoms.id", read_uom);
}

Result<std::optional<json>, Error> find_uom(db::Connection& conn, std::int64_t id) {
    return find_one(conn, UOM_SELECT + " WHERE uoms.id = ?", read_uom, id);
}

// Compares name_key, the key the caller derives from the name, not the name itself; except_id
// works as in code_taken.
Result<bool, Error> uom_name_taken(db::Connection& conn, const std::string& name_key,
                                   std::optional<std::int64_t> except_id) {
    auto found = conn.scalar(
        "SELECT EXISTS (SELECT 1 FROM uoms WHERE name_key = ? AND id IS NOT ?)", name_key,
        except_id);
    if (!found) {
        return unexpected(found.error());
    }
    return *found != 0;
}

Result<std::int64_t, Error> save_uom(db::Connection& conn, std::optional<std::int64_t> id,
                                     const std::string& name, const std::string& name_key) {
    // The search text is rebuilt from the current name on every save, so it follows each edit.
    const std::string search = search_text({name});
    if (id) {
        return inserted_or(conn, id,
                           conn.run("UPDATE uoms SET name = ?, name_key = ?, search_text = ? "
                                    "WHERE id = ?",
                                    name, name_key, search, *id));
    }
    return inserted_or(conn, id,
                       conn.run("INSERT INTO uoms (name, name_key, search_text) VALUES (?, ?, ?)",
                                name, name_key, search));
}

// ---- Groups ----

Result<list::Page, Error> list_groups(db::Connection& conn, const list::ListQuery& query) {
    list::Where where;
    where.add_search(query.search, "product_groups", "search_text", "product_groups_search");
    return list::run_list(conn, GROUP_SELECT, "product_groups", where, query,
                          "product_groups.id", read_group);
}

Result<std::optional<json>, Error> find_group(db::Connection& conn, std::int64_t id) {
    return find_one(conn, GROUP_SELECT + " WHERE product_groups.id = ?", read_group, id);
}

Result<std::int64_t, Error> save_group(db::Connection& conn, std::optional<std::int64_t> id,
                                       const std::string& code, const std::string& name) {
    const std::string search = search_text({code, name});
    if (id) {
        return inserted_or(conn, id,
                           conn.run("UPDATE product_groups SET code = ?, name = ?, "
                                    "search_text = ? WHERE id = ?",
                                    code, name, search, *id));
    }
    return inserted_or(conn, id,
                       conn.run("INSERT INTO product_groups (code, name, search_text) "
                                "VALUES (?, ?, ?)",
                                code, name, search));
}

// ---- Products ----

Result<list::Page, Error> list_products(db::Connection& conn, const list::ListQuery& query,
                                        const ProductFilter& filter) {
    // Filters are added only when given; leaving is_active out lists active and inactive products
    // alike, while false lists only inactive ones.
    list::Where where;
    if (filter.group_id) {
        where.add("products.group_id = ?", *filter.group_id);
    }
    if (filter.is_active) {
        where.add("products.is_active = ?", *filter.is_active);
    }
    where.add_search(query.search, "products", "search_text", "products_search");
    return list::run_list(conn, PRODUCT_SELECT, "products", where, query, "products.id",
                          read_product);
}

Result<std::optional<json>, Error> find_product(db::Connection& conn, std::int64_t id) {
    auto product = find_one(conn, PRODUCT_SELECT + " WHERE products.id = ?", read_product, id);
    // An error or a missing product is returned as it is, so the unit query runs only for a
    // product that exists.
    if (!product || !*product) {
        return product;
    }
    // Alternate units come back ordered by position. save_product numbers positions from 0 in the
    // order of Product::uoms, so they return in the order they were sent.
    auto stmt = conn.query("SELECT product_uoms.uom_id, uoms.name, product_uoms.factor "
                           "FROM product_uoms JOIN uoms ON uoms.id = product_uoms.uom_id "
                           "WHERE product_uoms.product_id = ? ORDER BY product_uoms.position",
                           id);
    if (!stmt) {
        return unexpected(stmt.error());
    }
    json uoms = json::array();
    while (true) {
        auto row = stmt->step();
        if (!row) {
            return unexpected(row.error());
        }
        if (!*row) {
            break;
        }
        // Factors are stored at FACTOR_SCALE 6 and sent as decimal text: a factor of 240 is stored
        // as 240000000.
        uoms.push_back({{"uomId", stmt->int64(0)},
                        {"uomName", stmt->text(1)},
                        {"factor", scaled_text(stmt->int64(2), FACTOR_SCALE)}});
    }
    (**product)["uoms"] = std::move(uoms);
    return product;
}

Result<std::int64_t, Error> save_product(db::Connection& conn, std::optional<std::int64_t> id,
                                         const Product& p) {
    const std::string search = search_text({p.code, p.name});
    // Booleans are bound as 0 or 1, the form read_product compares with zero.
    const std::int64_t track_lot = p.track_lot ? 1 : 0;
    const std::int64_t is_active = p.is_active ? 1 : 0;
    Result<void, Error> saved;
    if (id) {
        // updated_at comes from the database clock in UTC ISO form on every update; only the
        // insert below writes created_at.
        saved = conn.run(
            "UPDATE products SET code = ?, name = ?, origin = ?, packing = ?, group_id = ?, "
            "base_uom_id = ?, track_lot = ?, vat_type = ?, vat_rate = ?, min_stock = ?, "
            "default_purchase_price = ?, default_sale_price = ?, is_active = ?, "
            "search_text = ?, updated_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = ?",
            p.code, p.name, p.origin, p.packing, p.group_id, p.base_uom_id, track_lot, p.vat_type,
            p.vat_rate, p.min_stock, p.purchase_price, p.sale_price, is_active, search, *id);
    } else {
        saved = conn.run(
            "INSERT INTO products (code, name, origin, packing, group_id, base_uom_id, "
            "track_lot, vat_type, vat_rate, min_stock, default_purchase_price, "
            "default_sale_price, is_active, search_text, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))",
            p.code, p.name, p.origin, p.packing, p.group_id, p.base_uom_id, track_lot, p.vat_type,
            p.vat_rate, p.min_stock, p.purchase_price, p.sale_price, is_active, search);
    }
    // The id must be resolved before any product_uoms insert, because those inserts would change
    // the connection's last inserted row id.
    auto product_id = inserted_or(conn, id, std::move(saved));
    if (!product_id) {
        return product_id;
    }
    // The unit list is replaced, not merged. Every old row is deleted, so a unit left out of
    // p.uoms is removed, and an empty list leaves the product with no alternate units.
    if (auto cleared = conn.run("DELETE FROM product_uoms WHERE product_id = ?", *product_id);
        !cleared) {
        return unexpected(cleared.error());
    }
    // Positions restart at 0 on each save and follow the vector order.
    std::int64_t position = 0;
    for (const ProductUom& uom : p.uoms) {
        if (auto added = conn.run("INSERT INTO product_uoms (product_id, uom_id, factor, "
                                  "position) VALUES (?, ?, ?, ?)",
                                  *product_id, uom.uom_id, uom.factor, position++);
            !added) {
            return unexpected(added.error());
        }
    }
    return product_id;
}

// ---- Warehouses ----

Result<list::Page, Error> list_warehouses(db::Connection& conn, const list::ListQuery& query,
                                          std::optional<bool> is_active) {
    list::Where where;
    // Filters only when a value is given; false lists only inactive warehouses.
    if (is_active) {
        where.add("warehouses.is_active = ?", *is_active);
    }
    where.add_search(query.search, "warehouses", "search_text", "warehouses_search");
    return list::run_list(conn, WAREHOUSE_SELECT, "warehouses", where, query, "warehouses.id",
                          read_warehouse);
}

Result<std::optional<json>, Error> find_warehouse(db::Connection& conn, std::int64_t id) {
    return find_one(conn, WAREHOUSE_SELECT + " WHERE warehouses.id = ?", read_warehouse, id);
}

Result<std::int64_t, Error> save_warehouse(db::Connection& conn, std::optional<std::int64_t> id,
                                           const Warehouse& w) {
    // The address is stored but not searched; only code and name go into search_text.
    const std::string search = search_text({w.code, w.name});
    const std::int64_t is_active = w.is_active ? 1 : 0;
    if (id) {
        return inserted_or(conn, id,
                           conn.run("UPDATE warehouses SET code = ?, name = ?, address = ?, "
                                    "is_active = ?, search_text = ? WHERE id = ?",
                                    w.code, w.name, w.address, is_active, search, *id));
    }
    return inserted_or(conn, id,
                       conn.run("INSERT INTO warehouses (code, name, address, is_active, "
                                "search_text) VALUES (?, ?, ?, ?, ?)",
                                w.code, w.name, w.address, is_active, search));
}

// ---- Partners ----

Result<list::Page, Error> list_partners(db::Connection& conn, const list::ListQuery& query,
                                        const PartnerFilter& filter) {
    list::Where where;
    // A partner with both flags matches either type filter; with no type, suppliers and customers
    // are listed together.
    if (filter.type == PartnerType::Supplier) {
        where.add("partners.is_supplier = 1");
    } else if (filter.type == PartnerType::Customer) {
        where.add("partners.is_customer = 1");
    }
    if (filter.is_active) {
        where.add("partners.is_active = ?", *filter.is_active);
    }
    where.add_search(query.search, "partners", "search_text", "partners_search");
    return list::run_list(conn, PARTNER_SELECT, "partners", where, query, "partners.id",
                          read_partner);
}

Result<std::optional<json>, Error> find_partner(db::Connection& conn, std::int64_t id) {
    return find_one(conn, PARTNER_SELECT + " WHERE partners.id = ?", read_partner, id);
}

Result<std::int64_t, Error> save_partner(db::Connection& conn, std::optional<std::int64_t> id,
                                         const Partner& p) {
    // Partners can also be found by tax code and phone; a missing one still leaves its separator
    // after the code.
    const std::string search =
        search_text({p.code, p.name, view(p.tax_code), view(p.phone)});
    const std::int64_t supplier = p.is_supplier ? 1 : 0;
    const std::int64_t customer = p.is_customer ? 1 : 0;
    const std::int64_t active = p.is_active ? 1 : 0;
    if (id) {
        return inserted_or(
            conn, id,
            conn.run("UPDATE partners SET code = ?, name = ?, is_supplier = ?, is_customer = ?, "
                     "tax_code = ?, phone = ?, contact_name = ?, email = ?, address = ?, "
                     "bank_account = ?, representative = ?, representative_title = ?, "
                     "payment_days = ?, note = ?, is_active = ?, search_text = ? WHERE id = ?",
                     p.code, p.name, supplier, customer, p.tax_code, p.phone, p.contact_name,
                     p.email, p.address, p.bank_account, p.representative,
                     p.representative_title, p.payment_days, p.note, active, search, *id));
    }
    return inserted_or(
        conn, id,
        conn.run("INSERT INTO partners (code, name, is_supplier, is_customer, tax_code, phone, "
                 "contact_name, email, address, bank_account, representative, "
                 "representative_title, payment_days, note, is_active, search_text) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 p.code, p.name, supplier, customer, p.tax_code, p.phone, p.contact_name,
                 p.email, p.address, p.bank_account, p.representative, p.representative_title,
                 p.payment_days, p.note, active, search));
}

// ---- Use by stock and orders ----

Result<bool, Error> product_has_document_lines(db::Connection&, std::int64_t) {
    return false;
}

Result<bool, Error> warehouse_holds_stock(db::Connection&, std::int64_t) {
    return false;
}

Result<bool, Error> partner_has_open_orders(db::Connection&, std::int64_t, PartnerType) {
    return false;
}

} // namespace tavelo::catalog::repo
