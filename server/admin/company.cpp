/*
 * Validates and stores the single company record and its logo, and keeps an audit entry for each
 * change inside the same write. update lays the request over the stored record, checks every field
 * with read_company, saves through company_repo and logs before and after snapshots without the
 * logo fields. A logo arrives as a PNG or JPEG data URL, which parse_logo_data_url checks by
 * prefix, encoded length, decoded size and leading bytes before any write begins. logo() turns the
 * stored bytes back into a data URL with encode_base64. A caller with no positive user id is
 * logged with no user.
 */
#include "admin/company.h"

#include "admin/company_repo.h"
#include "admin/terms_document.h"
#include "catalog/body.h"
#include "common/clock.h"
#include "common/issues.h"

#include <array>

namespace tavelo::admin {

namespace {

using nlohmann::json;
using catalog::member;

// The longest text any optional text member may hold; it is passed to read_optional_text for every
// entry of the texts table.
constexpr std::size_t MAX_TEXT_CHARS = 500;
constexpr std::string_view DAYS_MESSAGE = "Nhập số nguyên từ 1 đến 365";

// A character's position is its 6-bit value, so base64_value is a lookup and encode_base64 indexes
// it directly; '=' is not in it.
constexpr std::string_view BASE64_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for any character outside the alphabet, including '=', a newline or '@', and
// decode_base64 then refuses the text.
int base64_value(char c) {
    const std::size_t at = BASE64_ALPHABET.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Input shorter than prefix is false, so the loop never reads past the end of bytes.
bool starts_with_bytes(std::string_view bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < prefix.size()) {
        return false;
    }
    std::size_t i = 0;
    for (unsigned char expected : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != expected) {
            return false;
        }
    }
    return true;
}

// The record's fields as the audit log keeps them: everything but the logo.
json company_snapshot(const json& record) {
    // This is a copy, so the record returned to the client keeps hasLogo and logoUpdatedAt; logo
    // changes are logged under their own actions instead.
    json copy = record;
    copy.erase("hasLogo");
    copy.erase("logoUpdatedAt");
    return copy;
}

// Only a JSON integer from 1 to 365 passes; a string such as "30", or 0, or 366 adds the shared
// message under path and yields nothing.
std::optional<std::int64_t> read_days(const json& value, const char* path, IssueList& issues) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
        value.get<std::int64_t>() > 365) {
        issues.add(path, std::string(DAYS_MESSAGE));
        return std::nullopt;
    }
    return value.get<std::int64_t>();
}

// Terms documents are checked and stored in their normal form, as JSON text;
// null returns to the built-in default.
std::optional<std::optional<std::string>> read_terms(const json& value, const char* path,
                                                     IssueList& issues) {
    // Null means clear: an engaged outer optional holding an empty inner one, which save writes as
    // SQL null. The outer optional is empty only when normalize_terms refuses the document.
    if (value.is_null()) {
        return std::optional<std::string>();
    }
    auto normal = normalize_terms(value);
    if (!normal) {
        issues.add(path, std::string(normal.error()));
        return std::nullopt;
    }
    return std::optional<std::string>(std::move(*normal));
}

// Every field is read before the result is decided, so one answer lists all problems in read
// order, each under its own path. The dereferences below rely on each failed read having added an
// issue.
Result<company_repo::Company, Error> read_company(const json& m) {
    IssueList issues;
    company_repo::Company c;
    auto name = catalog::read_name(member(m, "name"), "name", "Tên công ty không được để trống",
                                   issues);
    const std::pair<const char*, std::optional<std::string>*> texts[] = {
        {"taxCode", &c.tax_code},
        {"address", &c.address},
        {"phone", &c.phone},
        {"fax", &c.fax},
        {"website", &c.website},
        {"email", &c.email},
        {"bankAccount", &c.bank_account},
        {"representative", &c.representative},
        {"representativeTitle", &c.representative_title},
        {"city", &c.city},
    };
    // One loop serves the ten optional text fields; a target stays empty when its member reads as
    // absent or blank, or when it fails the length check.
    for (const auto& [key, target] : texts) {
        if (auto text = catalog::read_optional_text(member(m, key), key, issues, MAX_TEXT_CHARS)) {
            *target = text->value;
        }
    }
    // Checked after the text is read, so a blank email has become null and is not checked.
    if (c.email && !catalog::looks_like_email(*c.email)) {
        issues.add("email", "Email không hợp lệ");
    }
    auto expiry = read_days(member(m, "expiryAlertDays"), "expiryAlertDays", issues);
    auto validity = read_days(member(m, "quoteValidityDays"), "quoteValidityDays", issues);
    auto purchase_terms =
        read_terms(member(m, "defaultContractTerms"), "defaultContractTerms", issues);
    auto sales_terms =
        read_terms(member(m, "defaultSalesContractTerms"), "defaultSalesContractTerms", issues);
    // Nothing is saved when any field fails; the error carries the whole list of issues.
    if (!issues.empty()) {
        return unexpected(issues.result().error());
    }
    c.name = *name;
    c.expiry_alert_days = *expiry;
    c.quote_validity_days = *validity;
    c.default_contract_terms = *purchase_terms;
    c.default_sales_contract_terms = *sales_terms;
    return c;
}

// A user id of 0 or less, as for a request without a principal, is recorded as no user.
std::optional<std::int64_t> actor(const Caller& caller) {
    return caller.user_id > 0 ? std::optional<std::int64_t>(caller.user_id) : std::nullopt;
}

} // namespace

// Turns each group of four characters into three bytes. Worked: "TWFu" gives values 19, 22, 5, 46,
// the 24-bit group 0x4D616E and the bytes 0x4D 0x61 0x6E. A length that is not a multiple of four,
// a character outside the alphabet or a misplaced '=' yields nothing.
std::optional<std::string> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    // An upper bound, since padding only shortens the output.
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::array<int, 4> v{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding may only close the last group, and only its last two places.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
                v[k] = 0;
                continue;
            }
            // A character after '=' in the last group, as in "TQ=a", is refused; an '=' in an
            // earlier group, as in "TQ==TWFu", falls through to base64_value and fails there.
            if (padding > 0) {
                return std::nullopt;
            }
            v[k] = base64_value(c);
            if (v[k] < 0) {
                return std::nullopt;
            }
        }
        // Padded places count as 0, and their bits only reach bytes that are not emitted.
        const std::uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((group >> 16) & 0xFF);
        // One '=' drops the last byte and two drop the last two, so "TQ==" yields only "M".
        if (padding < 2) {
            out += static_cast<char>((group >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(group & 0xFF);
        }
    }
    return out;
}

// Turns three bytes into four characters of 6 bits each; a final group of one or two bytes is
// filled with zero bits and closed with "==" or "=". Worked: "M" is the group 0x4D0000, giving
// values 19 and 16, so "TQ==".
std::string encode_base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // The cast to unsigned char keeps bytes above 0x7F from sign-extending into the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += BASE64_ALPHABET[(group >> 18) & 0x3F];
        out += BASE64_ALPHABET[(group >> 12) & 0x3F];
        out += n > 1 ? BASE64_ALPHABET[(group >> 6) & 0x3F] : '=';
        out += n > 2 ? BASE64_ALPHABET[group & 0x3F] : '=';
    }
    return out;
}

Result<Logo, Error> parse_logo_data_url(std::string_view data_url) {
    std::string mime;
    // Only these two exact, case-sensitive prefixes are accepted; any other type, GIF included,
    // gets the type message.
    for (std::string_view type : {"image/png", "image/jpeg"}) {
        const std::string prefix = "data:" + std::string(type) + ";base64,";
        if (data_url.starts_with(prefix)) {
            mime = type;
            data_url.remove_prefix(prefix.size());
            break;
        }
    }
    if (mime.empty()) {
        return unexpected(Error::rule(std::string(LOGO_TYPE_MESSAGE)));
    }
    // Refuse an oversized logo from its length, before decoding it.
    if (data_url.size() > (MAX_LOGO_BYTES + 2) / 3 * 4) {
        // The bound is the encoded length of MAX_LOGO_BYTES: (512000 + 2) / 3 * 4 = 682668
        // characters. A 512,001-byte image also encodes to 682668 characters, so it passes here
        // and is refused after decoding.
        return unexpected(Error::rule(std::string(LOGO_SIZE_MESSAGE)));
    }
    auto bytes = decode_base64(data_url);
    // Malformed base64 and an empty payload both count as a wrong type, not a size error.
    if (!bytes || bytes->empty()) {
        return unexpected(Error::rule(std::string(LOGO_TYPE_MESSAGE)));
    }
    if (bytes->size() > MAX_LOGO_BYTES) {
        return unexpected(Error::rule(std::string(LOGO_SIZE_MESSAGE)));
    }
    // The declared type must match the leading signature bytes, so PNG bytes sent as image/jpeg
    // are refused.
    const bool matches = mime == "image/png" ? starts_with_bytes(*bytes, {0x89, 0x50, 0x4E, 0x47})
                                             : starts_with_bytes(*bytes, {0xFF, 0xD8, 0xFF});
    if (!matches) {
        return unexpected(Error::rule(std::string(LOGO_TYPE_MESSAGE)));
    }
    return Logo{std::move(mime), std::move(*bytes)};
}

Result<json, Error> CompanyService::get() const {
    return m_db.read([](db::Connection& conn) { return company_repo::find(conn); });
}

Result<json, Error> CompanyService::update(const json& body, const Caller& caller) const {
    return m_db.write([&](db::Connection& conn) -> Result<json, Error> {
        // The stored record supplies the values of absent members and is also the audit before
        // snapshot.
        auto before = company_repo::find(conn);
        if (!before) {
            return before;
        }
        json merged = *before;
        for (const auto& [key, value] : body.items()) {
            // Only members the stored record already has are taken, so unknown keys are dropped
            // and the two logo fields can't be set here. A member sent as null replaces the stored
            // value, which clears an optional text or the terms.
            if (merged.contains(key) && key != "hasLogo" && key != "logoUpdatedAt") {
                merged[key] = value;
            }
        }
        // The merged record is checked as a whole, so stored values the body left alone are
        // validated again.
        auto company = read_company(merged);
        if (!company) {
            return unexpected(company.error());
        }
        if (auto saved = company_repo::save(conn, *company); !saved) {
            return unexpected(saved.error());
        }
        // The record is read back after saving, so both the answer and the after snapshot show
        // what is stored, terms in their normal form.
        auto after = company_repo::find(conn);
        if (!after) {
            return after;
        }
        // The company is the single row with id 1; an audit failure is returned from inside the
        // write like any other error.
        if (auto logged = record(conn, {.entity = "company",
                                        .entity_id = 1,
                                        .action = "update",
                                        .user_id = actor(caller),
                                        .label = company->name,
                                        .before = company_snapshot(*before),
                                        .after = company_snapshot(*after)});
            !logged) {
            return unexpected(logged.error());
        }
        return after;
    });
}

Result<json, Error> CompanyService::logo() const {
    // The outer result is the database outcome and the inner optional tells whether a logo row
    // exists.
    auto logo = m_db.read([](db::Connection& conn) { return company_repo::find_logo(conn); });
    if (!logo) {
        return unexpected(logo.error());
    }
    if (!*logo) {
        return unexpected(Error::not_found("Chưa có logo"));
    }
    // The stored bytes are encoded again, giving the answer the same form as a set_logo body.
    return json{{"dataUrl", "data:" + (*logo)->mime + ";base64," + encode_base64((*logo)->bytes)}};
}

Result<json, Error> CompanyService::set_logo(const json& body, const Caller& caller) const {
    // The whole upload is checked before the write opens, so a refused one touches no row and
    // records nothing.
    const json& data_url = member(body, "dataUrl");
    if (!data_url.is_string()) {
        return unexpected(Error::rule(std::string(LOGO_TYPE_MESSAGE)));
    }
    auto logo = parse_logo_data_url(data_url.get_ref<const std::string&>());
    if (!logo) {
        return unexpected(logo.error());
    }
    return m_db.write([&](db::Connection& conn) -> Result<json, Error> {
        auto company = company_repo::find(conn);
        if (!company) {
            return company;
        }
        // The client fetches the image again whenever this time changes, so
        // it must change even for two uploads within one second.
        std::string updated_at = utc_now_iso();
        // UTC ISO strings of one format sort as their times do, so a string comparison finds a
        // stored time not earlier than now. Worked: stored 10:00:05 with now also 10:00:05 becomes
        // 10:00:06. If the stored time fails to parse, now is kept.
        const json& previous = (*company)["logoUpdatedAt"];
        if (previous.is_string() && previous.get<std::string>() >= updated_at) {
            if (auto last = parse_utc_iso(previous.get<std::string>())) {
                updated_at = format_utc_iso(*last + std::chrono::seconds(1));
            }
        }
        // save_logo upserts the image and sets the company row's logo time, both in this write.
        if (auto saved = company_repo::save_logo(conn, logo->mime, logo->bytes, updated_at);
            !saved) {
            return unexpected(saved.error());
        }
        // Only the mime and the byte count are logged, never the image; before is null even when a
        // logo is replaced.
        if (auto logged = record(
                conn, {.entity = "company",
                       .entity_id = 1,
                       .action = "update_logo",
                       .user_id = actor(caller),
                       .label = (*company)["name"].get<std::string>(),
                       .before = nullptr,
                       .after = {{"mime", logo->mime},
                                 {"bytes", static_cast<std::int64_t>(logo->bytes.size())}}});
            !logged) {
            return unexpected(logged.error());
        }
        // The answer is built here instead of read back, because the time is the one just stored.
        return json{{"logoUpdatedAt", updated_at}, {"hasLogo", true}};
    });
}

Result<void, Error> CompanyService::delete_logo(const Caller& caller) const {
    return m_db.write([&](db::Connection& conn) -> Result<void, Error> {
        // With no logo it returns success before the company row is read or an entry written, so a
        // second delete records nothing.
        auto logo = company_repo::find_logo(conn);
        if (!logo) {
            return unexpected(logo.error());
        }
        if (!*logo) {
            return {};
        }
        // Read only for the name used as the audit label.
        auto company = company_repo::find(conn);
        if (!company) {
            return unexpected(company.error());
        }
        if (auto removed = company_repo::delete_logo(conn); !removed) {
            return removed;
        }
        // The audit result is the method's result, so a failed entry fails the delete.
        return record(conn,
                      {.entity = "company",
                       .entity_id = 1,
                       .action = "delete_logo",
                       .user_id = actor(caller),
                       .label = (*company)["name"].get<std::string>(),
                       .before = {{"mime", (*logo)->mime},
                                  {"bytes", static_cast<std::int64_t>((*logo)->bytes.size())}},
                       .after = nullptr});
    });
}

} // namespace tavelo::admin
