#pragma once
// Password hashing for sign-in and account management: Argon2id through
// libsodium, stored in PHC string form ("$argon2id$v=19$m=19456,t=2,p=1$…").
#include "common/error.h"
#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavelo::auth {

/// Shortest password accepted, counted in characters, not bytes.
inline constexpr std::size_t MIN_PASSWORD_CHARS = 8;

/// Longest password accepted. Long passphrases are welcome; the bound only
/// keeps a request from making the server hash megabytes.
inline constexpr std::size_t MAX_PASSWORD_CHARS = 128;

/// Argon2id cost: 2 passes over 19 MiB, one lane. Raising either only makes
/// new hashes slower; existing hashes keep their own parameters.
inline constexpr unsigned long long PASSWORD_OPSLIMIT = 2;
inline constexpr std::size_t PASSWORD_MEMLIMIT = 19u * 1024u * 1024u;

/// The cost new hashes are made with. The server always uses standard();
/// only tests pass a cheaper one, so that they can create many accounts.
struct PasswordCost {
    unsigned long long opslimit = PASSWORD_OPSLIMIT;
    std::size_t memlimit = PASSWORD_MEMLIMIT;

    static PasswordCost standard() { return {}; }
};

/// Must be called once before hashing; safe to call again.
Result<void, Error> init_password_hashing();

/// Number of Unicode characters in UTF-8 text. Passwords are never trimmed or
/// case-folded, so this is the only normalisation their length check sees.
std::size_t character_count(std::string_view utf8);

/// Hashes with a fresh random salt.
Result<std::string, Error> hash_password(std::string_view password,
                                         PasswordCost cost = PasswordCost::standard());

/// True when `password` matches the stored PHC hash.
bool verify_password(std::string_view password, const std::string& stored_hash);

/// Makes a random password of `length` characters from an alphabet without
/// look-alike characters (no 0/O, 1/l/I), for people to copy by hand.
std::string generate_password(std::size_t length);

} // namespace tavelo::auth
