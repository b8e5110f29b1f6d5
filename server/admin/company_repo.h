#pragma once
// SQL of the company record and its logo.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavelo::admin::company_repo {

struct Company {
    std::string name;
    std::optional<std::string> tax_code, address, phone, fax, website, email, bank_account,
        representative, representative_title, city;
    std::int64_t expiry_alert_days = 30;
    std::int64_t quote_validity_days = 15;
    /// JSON text of the terms documents, or null for the built-in defaults.
    std::optional<std::string> default_contract_terms, default_sales_contract_terms;
};

/// The record in the shape the API answers, with hasLogo and logoUpdatedAt.
Result<nlohmann::json, Error> find(db::Connection& conn);
Result<void, Error> save(db::Connection& conn, const Company& company);

struct StoredLogo {
    std::string mime;
    std::string bytes;
};
Result<std::optional<StoredLogo>, Error> find_logo(db::Connection& conn);
/// Stores the logo and its time of change.
Result<void, Error> save_logo(db::Connection& conn, const std::string& mime,
                              const std::string& bytes, const std::string& updated_at);
Result<void, Error> delete_logo(db::Connection& conn);

} // namespace tavelo::admin::company_repo
