#pragma once
// The company record and its logo: one row each, read by every role and
// changed by administrators, with an audit entry for every change.
#include "admin/audit.h"
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavelo::admin {

inline constexpr std::size_t MAX_LOGO_BYTES = 512'000;
inline constexpr std::string_view LOGO_TYPE_MESSAGE = "Logo phải là ảnh PNG hoặc JPEG";
inline constexpr std::string_view LOGO_SIZE_MESSAGE = "Logo tối đa 500 KB";

struct Logo {
    std::string mime;
    std::string bytes;
};

/// Reads a logo data URL: "data:image/png;base64,…" or image/jpeg, at most
/// 512,000 bytes once decoded, whose first bytes really are of that type.
Result<Logo, Error> parse_logo_data_url(std::string_view data_url);

/// Standard base64 with padding; nothing for anything else.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

class CompanyService {
  public:
    explicit CompanyService(db::Database& db) : m_db(db) {}

    Result<nlohmann::json, Error> get() const;
    /// Absent members keep their stored value; the answer is the saved record.
    Result<nlohmann::json, Error> update(const nlohmann::json& body,
                                         const Caller& caller) const;

    /// {dataUrl}; 404 "Chưa có logo" when none is stored.
    Result<nlohmann::json, Error> logo() const;
    /// Answers {logoUpdatedAt, hasLogo}.
    Result<nlohmann::json, Error> set_logo(const nlohmann::json& body,
                                           const Caller& caller) const;
    /// Removing a logo that is not there succeeds and records nothing.
    Result<void, Error> delete_logo(const Caller& caller) const;

  private:
    db::Database& m_db;
};

} // namespace tavelo::admin
