/*
 * Makes session tokens from TOKEN_BYTES random bytes written as unpadded base64url text, and
 * reduces a token to the raw SHA-256 digest kept in its place.
 */
#include "tokens.h"

#include <sodium.h>

namespace tavelo::auth {

std::string new_session_token() {
    unsigned char bytes[TOKEN_BYTES];
    randombytes_buf(bytes, sizeof bytes);
    constexpr int VARIANT = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // ENCODED_LEN includes room for the terminating NUL, which std::string(text) stops at.
    char text[sodium_base64_ENCODED_LEN(TOKEN_BYTES, VARIANT)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, VARIANT);
    sodium_memzero(bytes, sizeof bytes);
    return std::string(text);
}

std::string token_hash(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

} // namespace tavelo::auth
