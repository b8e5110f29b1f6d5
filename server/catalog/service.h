#pragma once
// The catalog's rules: validation with the forms' messages, codes and names,
// price visibility by role, the partner type rights, and an audit entry in the
// same transaction as every change. No HTTP here, so it is tested directly.
#include "admin/audit.h"
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"
#include "http/query.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavelo::catalog {

using admin::Caller;

inline constexpr std::string_view NOT_ALLOWED_MESSAGE = "Bạn không có quyền thực hiện thao tác này";

class CatalogService {
  public:
    explicit CatalogService(db::Database& db) : m_db(db) {}

    Result<nlohmann::json, Error> list_uoms(const http::QueryParams& params) const;
    Result<nlohmann::json, Error> create_uom(const nlohmann::json& body, const Caller& caller) const;
    Result<nlohmann::json, Error> update_uom(std::int64_t id, const nlohmann::json& body,
                                             const Caller& caller) const;

    Result<nlohmann::json, Error> list_groups(const http::QueryParams& params) const;
    Result<nlohmann::json, Error> create_group(const nlohmann::json& body, const Caller& caller) const;
    Result<nlohmann::json, Error> update_group(std::int64_t id, const nlohmann::json& body,
                                               const Caller& caller) const;

    /// Prices the caller may not see are answered as null, and ignored in
    /// bodies: the stored price stays.
    Result<nlohmann::json, Error> list_products(const http::QueryParams& params,
                                                const Caller& caller) const;
    Result<nlohmann::json, Error> get_product(std::int64_t id, const Caller& caller) const;
    Result<nlohmann::json, Error> create_product(const nlohmann::json& body,
                                                 const Caller& caller) const;
    Result<nlohmann::json, Error> update_product(std::int64_t id, const nlohmann::json& body,
                                                 const Caller& caller) const;

    Result<nlohmann::json, Error> list_warehouses(const http::QueryParams& params) const;
    Result<nlohmann::json, Error> create_warehouse(const nlohmann::json& body,
                                                   const Caller& caller) const;
    Result<nlohmann::json, Error> update_warehouse(std::int64_t id, const nlohmann::json& body,
                                                   const Caller& caller) const;

    /// Creating needs write on every type the partner gets; updating needs
    /// write on every type it has before and after (403 otherwise).
    Result<nlohmann::json, Error> list_partners(const http::QueryParams& params) const;
    Result<nlohmann::json, Error> get_partner(std::int64_t id) const;
    Result<nlohmann::json, Error> create_partner(const nlohmann::json& body,
                                                 const Caller& caller) const;
    Result<nlohmann::json, Error> update_partner(std::int64_t id, const nlohmann::json& body,
                                                 const Caller& caller) const;

  private:
    db::Database& m_db;
};

} // namespace tavelo::catalog
