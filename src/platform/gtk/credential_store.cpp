/*
 * Looks up, stores and clears string secrets in the Secret Service through libsecret's synchronous
 * password calls. Each call builds the same one-attribute schema from the identifier and matches
 * items by key alone, so stores with different identifiers see separate items even for equal keys.
 * Any GError becomes a text error made of a fixed prefix and the library's message, and the secret
 * itself is never placed in it.
 */
#include "platform/gtk/credential_store.h"

#include <libsecret/secret.h>
#include <utility>

namespace tavelo::platform::gtk {

namespace {

constexpr const char* KEY_ATTRIBUTE = "name";

// The schema's name is the application identifier; libsecret keeps a
// pointer to it, so it lives as long as the store.
SecretSchema schema_for(const std::string& identifier) {
    SecretSchema schema{};
    schema.name = identifier.c_str();
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {KEY_ATTRIBUTE, SECRET_SCHEMA_ATTRIBUTE_STRING};
    // A null-named entry ends libsecret's attribute list, so only "name" is matched.
    schema.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// libsecret's messages describe the service or D-Bus, never the secret.
std::string store_error(GError* error) {
    std::string text = "Không dùng được kho khoá của hệ thống";
    if (error != nullptr && error->message != nullptr) {
        text += ": ";
        text += error->message;
    }
    return text;
}

} // namespace

CredentialStore::CredentialStore(std::string identifier, std::string product_name)
    : m_identifier(std::move(identifier)), m_product_name(std::move(product_name)) {}

Result<std::optional<std::string>> CredentialStore::read(const std::string& key) const {
    const SecretSchema schema = schema_for(m_identifier);
    g_autoptr(GError) error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(&schema, nullptr, &error, KEY_ATTRIBUTE, key.c_str(), nullptr);
    if (error != nullptr) {
        return unexpected(store_error(error));
    }
    // A lookup that finds no item returns null without an error, which becomes an empty optional
    // rather than a failure.
    if (secret == nullptr) {
        return std::optional<std::string>();
    }
    std::optional<std::string> value(secret);
    secret_password_free(secret);
    return value;
}

Result<void> CredentialStore::store(const std::string& key, const std::string& secret) const {
    const SecretSchema schema = schema_for(m_identifier);
    // Example: product "Tavelo test" and key "tk.token" give the label "Tavelo test (tk.token)".
    // Storing the same key again replaces the value, as the store test shows.
    const std::string label = m_product_name + " (" + key + ")";
    g_autoptr(GError) error = nullptr;
    const gboolean stored = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(), secret.c_str(), nullptr,
                                                       &error, KEY_ATTRIBUTE, key.c_str(), nullptr);
    // The return value and the error are both checked, so a false return without a GError still
    // fails; store_error then gives only the prefix.
    if (!stored || error != nullptr) {
        return unexpected(store_error(error));
    }
    return {};
}

Result<void> CredentialStore::erase(const std::string& key) const {
    const SecretSchema schema = schema_for(m_identifier);
    g_autoptr(GError) error = nullptr;
    // Clearing a key that holds nothing is not an error.
    secret_password_clear_sync(&schema, nullptr, &error, KEY_ATTRIBUTE, key.c_str(), nullptr);
    if (error != nullptr) {
        return unexpected(store_error(error));
    }
    return {};
}

} // namespace tavelo::platform::gtk
