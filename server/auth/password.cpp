/*
 * Wraps libsodium for password work: a one-time library start-up, a UTF-8 character count for
 * length rules, Argon2id hashing into a PHC string, verification against such a string, and random
 * passwords drawn from a fixed alphabet. init_password_hashing has to succeed before the other
 * functions that use libsodium are relied on.
 */
#include "password.h"

#include <sodium.h>

namespace tavelo::auth {

Result<void, Error> init_password_hashing() {
    // sodium_init returns 1 when the library is already set up, so only a negative value counts as
    // failure and repeat calls are harmless.
    if (sodium_init() < 0) {
        return unexpected(Error::internal("libsodium could not be initialised"));
    }
    return {};
}

std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
            ++count;
        }
    }
    return count;
}

Result<std::string, Error> hash_password(std::string_view password, PasswordCost cost) {
    // crypto_pwhash_STRBYTES holds the NUL-terminated PHC string, and std::string(out) below reads
    // up to that NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opslimit, cost.memlimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return unexpected(Error::internal("password hashing ran out of memory"));
    }
    return std::string(out);
}

bool verify_password(std::string_view password, const std::string& stored_hash) {
    // The stored string carries its own salt and cost, so hashes made with other parameters still
    // verify; a string that is not a valid hash simply gives false.
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

std::string generate_password(std::size_t length) {
    static constexpr std::string_view ALPHABET =
        "23456789abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // randombytes_uniform avoids the bias a plain modulo would give.
        out += ALPHABET[randombytes_uniform(static_cast<std::uint32_t>(ALPHABET.size()))];
    }
    return out;
}

} // namespace tavelo::auth
