#pragma once
// Secrets of the application in the desktop's Secret Service (the login
// keyring), through libsecret. Every call blocks on D-Bus and belongs on a
// background task.
#include "core/result.h"

#include <optional>
#include <string>

namespace tavelo::platform::gtk {

class CredentialStore {
  public:
    /// Items are filed under a schema named after the application identifier
    /// and found by their key.
    explicit CredentialStore(std::string identifier, std::string product_name);

    Result<std::optional<std::string>> read(const std::string& key) const;
    Result<void> store(const std::string& key, const std::string& secret) const;
    Result<void> erase(const std::string& key) const;

  private:
    std::string m_identifier;
    std::string m_product_name;
};

} // namespace tavelo::platform::gtk
