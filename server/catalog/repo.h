#pragma once
// SQL of the catalog: units, product groups, products, warehouses and
// partners. Records come back as JSON objects in the shape the API answers,
// with every price present; masking by role happens in the service.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"
#include "list/list_query.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::catalog::repo {

/// Scales of the stored figures.
inline constexpr int QTY_SCALE = 4;
inline constexpr int FACTOR_SCALE = 6;
inline constexpr int PRICE_SCALE = 2;

/// The tables whose codes or ids the service checks; never text from a request.
enum class Table { Uoms, ProductGroups, Products, Warehouses, Partners };

Result<bool, Error> exists(db::Connection& conn, Table table, std::int64_t id);
/// Whether another row (not `except_id`) already has this code.
Result<bool, Error> code_taken(db::Connection& conn, Table table, const std::string& code,
                               std::optional<std::int64_t> except_id);

// ---- Units ----
extern const list::ListSpec UOM_LIST;
Result<list::Page, Error> list_uoms(db::Connection& conn, const list::ListQuery& query);
Result<std::optional<nlohmann::json>, Error> find_uom(db::Connection& conn, std::int64_t id);
Result<bool, Error> uom_name_taken(db::Connection& conn, const std::string& name_key,
                                   std::optional<std::int64_t> except_id);
Result<std::int64_t, Error> save_uom(db::Connection& conn, std::optional<std::int64_t> id,
                                     const std::string& name, const std::string& name_key);

// ---- Product groups ----
extern const list::ListSpec GROUP_LIST;
Result<list::Page, Error> list_groups(db::Connection& conn, const list::ListQuery& query);
Result<std::optional<nlohmann::json>, Error> find_group(db::Connection& conn, std::int64_t id);
Result<std::int64_t, Error> save_group(db::Connection& conn, std::optional<std::int64_t> id,
                                       const std::string& code, const std::string& name);

// ---- Products ----
struct ProductUom {
    std::int64_t uom_id = 0;
    std::int64_t factor = 0; // ×10^6
};
struct Product {
    std::string code;
    std::string name;
    std::optional<std::string> origin;
    std::optional<std::string> packing;
    std::optional<std::int64_t> group_id;
    std::int64_t base_uom_id = 0;
    bool track_lot = false;
    std::string vat_type = "none";
    std::optional<std::int64_t> vat_rate;   // ×10^2
    std::optional<std::int64_t> min_stock;  // ×10^4
    std::optional<std::int64_t> purchase_price; // ×10^2
    std::optional<std::int64_t> sale_price;     // ×10^2
    bool is_active = true;
    std::vector<ProductUom> uoms;
};
struct ProductFilter {
    std::optional<std::int64_t> group_id;
    std::optional<bool> is_active;
};
extern const list::ListSpec PRODUCT_LIST;
Result<list::Page, Error> list_products(db::Connection& conn, const list::ListQuery& query,
                                        const ProductFilter& filter);
/// The full record with its alternate units.
Result<std::optional<nlohmann::json>, Error> find_product(db::Connection& conn, std::int64_t id);
Result<std::int64_t, Error> save_product(db::Connection& conn, std::optional<std::int64_t> id,
                                         const Product& product);

// ---- Warehouses ----
struct Warehouse {
    std::string code;
    std::string name;
    std::optional<std::string> address;
    bool is_active = true;
};
extern const list::ListSpec WAREHOUSE_LIST;
Result<list::Page, Error> list_warehouses(db::Connection& conn, const list::ListQuery& query,
                                          std::optional<bool> is_active);
Result<std::optional<nlohmann::json>, Error> find_warehouse(db::Connection& conn,
                                                            std::int64_t id);
Result<std::int64_t, Error> save_warehouse(db::Connection& conn, std::optional<std::int64_t> id,
                                           const Warehouse& warehouse);

// ---- Partners ----
struct Partner {
    std::string code;
    std::string name;
    bool is_supplier = false;
    bool is_customer = false;
    std::optional<std::string> tax_code, phone, contact_name, email, address, bank_account,
        representative, representative_title, note;
    std::optional<std::int64_t> payment_days;
    bool is_active = true;
};
enum class PartnerType { Supplier, Customer };
struct PartnerFilter {
    std::optional<PartnerType> type;
    std::optional<bool> is_active;
};
extern const list::ListSpec PARTNER_LIST;
Result<list::Page, Error> list_partners(db::Connection& conn, const list::ListQuery& query,
                                        const PartnerFilter& filter);
Result<std::optional<nlohmann::json>, Error> find_partner(db::Connection& conn, std::int64_t id);
Result<std::int64_t, Error> save_partner(db::Connection& conn, std::optional<std::int64_t> id,
                                         const Partner& partner);

// ---- Use by stock and orders ----
// Rules that depend on stock documents and orders. Those tables do not exist
// yet, so nothing is in use and every answer is false; each function is the
// one place its query goes once they do, and the service already acts on it.

/// Whether any stock document line names the product.
Result<bool, Error> product_has_document_lines(db::Connection& conn, std::int64_t product_id);
/// Whether the warehouse holds a quantity other than zero of anything.
Result<bool, Error> warehouse_holds_stock(db::Connection& conn, std::int64_t warehouse_id);
/// Whether the partner has an open order of that type: a purchase order for
/// a supplier, a sales order for a customer.
Result<bool, Error> partner_has_open_orders(db::Connection& conn, std::int64_t partner_id,
                                            PartnerType type);

} // namespace tavelo::catalog::repo
