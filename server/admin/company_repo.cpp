/*
 * Maps the company and company_logo tables to and from the shapes CompanyService uses. find
 * returns the record as API JSON, save writes the validated fields, and the logo functions read,
 * upsert or remove the image. Statements on the company row target id 1.
 */
#include "admin/company_repo.h"

namespace tavelo::admin::company_repo {

namespace {

using nlohmann::json;

// SQL null becomes JSON null, so an unset optional text reads as null rather than as an empty
// string.
json text_or_null(const db::Statement& row, int column) {
    return row.is_null(column) ? json(nullptr) : json(row.text(column));
}

// Terms are stored as the JSON text they arrived as.
json terms(const db::Statement& row, int column) {
    // Stored text that fails to parse reads as null, the same as no terms, because parse with
    // exceptions off returns a discarded value instead of throwing.
    if (row.is_null(column)) {
        return nullptr;
    }
    json parsed = json::parse(row.text(column), nullptr, false);
    return parsed.is_discarded() ? json(nullptr) : parsed;
}

} // namespace

Result<json, Error> find(db::Connection& conn) {
    // The EXISTS subquery adds column 16 for hasLogo without fetching the image bytes.
    auto stmt = conn.query(
        "SELECT name, tax_code, address, phone, fax, website, email, bank_account, "
        "representative, representative_title, city, expiry_alert_days, quote_validity_days, "
        "default_contract_terms, default_sales_contract_terms, logo_updated_at, "
        "EXISTS (SELECT 1 FROM company_logo) FROM company WHERE id = 1");
    if (!stmt) {
        return unexpected(stmt.error());
    }
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    // The row is expected to exist, so its absence is an internal error rather than not found.
    if (!*row) {
        return unexpected(Error::internal("the company row is missing"));
    }
    const db::Statement& r = *stmt;
    // Indexes follow the SELECT order: logo_updated_at is column 15, before the EXISTS column.
    return json{{"name", r.text(0)},
                {"taxCode", text_or_null(r, 1)},
                {"address", text_or_null(r, 2)},
                {"phone", text_or_null(r, 3)},
                {"fax", text_or_null(r, 4)},
                {"website", text_or_null(r, 5)},
                {"email", text_or_null(r, 6)},
                {"bankAccount", text_or_null(r, 7)},
                {"representative", text_or_null(r, 8)},
                {"representativeTitle", text_or_null(r, 9)},
                {"city", text_or_null(r, 10)},
                {"expiryAlertDays", r.int64(11)},
                {"quoteValidityDays", r.int64(12)},
                {"defaultContractTerms", terms(r, 13)},
                {"defaultSalesContractTerms", terms(r, 14)},
                {"hasLogo", r.int64(16) != 0},
                {"logoUpdatedAt", text_or_null(r, 15)}};
}

Result<void, Error> save(db::Connection& conn, const Company& c) {
    // Every field is set at once, so the caller must pass a full record; the logo time column is
    // left alone.
    return conn.run(
        "UPDATE company SET name = ?, tax_code = ?, address = ?, phone = ?, fax = ?, "
        "website = ?, email = ?, bank_account = ?, representative = ?, "
        "representative_title = ?, city = ?, expiry_alert_days = ?, quote_validity_days = ?, "
        "default_contract_terms = ?, default_sales_contract_terms = ? WHERE id = 1",
        c.name, c.tax_code, c.address, c.phone, c.fax, c.website, c.email, c.bank_account,
        c.representative, c.representative_title, c.city, c.expiry_alert_days,
        c.quote_validity_days, c.default_contract_terms, c.default_sales_contract_terms);
}

Result<std::optional<StoredLogo>, Error> find_logo(db::Connection& conn) {
    auto stmt = conn.query("SELECT mime, bytes FROM company_logo WHERE id = 1");
    if (!stmt) {
        return unexpected(stmt.error());
    }
    auto row = stmt->step();
    if (!row) {
        return unexpected(row.error());
    }
    // No row is a normal, empty result, not an error.
    if (!*row) {
        return std::optional<StoredLogo>();
    }
    return std::optional<StoredLogo>(StoredLogo{stmt->text(0), stmt->blob(1)});
}

Result<void, Error> save_logo(db::Connection& conn, const std::string& mime,
                              const std::string& bytes, const std::string& updated_at) {
    // The upsert on id lets a second upload replace the first; the time is set afterwards in the
    // company row.
    if (auto stored = conn.run("INSERT INTO company_logo (id, mime, bytes) VALUES (1, ?, ?) "
                               "ON CONFLICT (id) DO UPDATE SET mime = excluded.mime, "
                               "bytes = excluded.bytes",
                               mime, db::Blob{bytes});
        !stored) {
        return stored;
    }
    return conn.run("UPDATE company SET logo_updated_at = ? WHERE id = 1", updated_at);
}

Result<void, Error> delete_logo(db::Connection& conn) {
    // Deletes every row of company_logo, then clears the time, so hasLogo and logoUpdatedAt turn
    // false and null together.
    if (auto removed = conn.run("DELETE FROM company_logo"); !removed) {
        return removed;
    }
    return conn.run("UPDATE company SET logo_updated_at = NULL WHERE id = 1");
}

} // namespace tavelo::admin::company_repo
