#pragma once
// Session tokens: 256 random bits sent to the client as base64url text, and
// stored by the server only as a SHA-256 hash, so that reading the database
// (a backup, a stolen copy) does not give anyone a session.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavelo::auth {

inline constexpr std::size_t TOKEN_BYTES = 32;

/// A fresh token from the system's random source: base64url without padding,
/// 43 characters. Needs init_password_hashing() (libsodium) first.
std::string new_session_token();

/// The 32-byte SHA-256 of the token text, as raw bytes: the form stored.
std::string token_hash(std::string_view token);

} // namespace tavelo::auth
