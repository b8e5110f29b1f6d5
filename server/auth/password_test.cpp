/*
 * Unit tests for the password helpers, each run after SetUp has made init_password_hashing
 * succeed. They pin the PHC prefix produced by the default cost, exact-match verification, a fresh
 * salt per hash, counting characters rather than bytes, and the generator's length and alphabet.
 */
#include "auth/password.h"

#include <gtest/gtest.h>

namespace tavelo::auth {
namespace {

class PasswordTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(init_password_hashing()); }
};

TEST_F(PasswordTest, HashIsArgon2idInPhcFormAndVerifies) {
    auto hash = hash_password("Kho-Hàng 2025!");
    ASSERT_TRUE(hash);
    // rfind with position 0 only matches at the start; m=19456 is 19 × 1024 KiB and t=2 is
    // PASSWORD_OPSLIMIT, both from PasswordCost::standard().
    EXPECT_EQ(hash->rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << *hash;
    EXPECT_TRUE(verify_password("Kho-Hàng 2025!", *hash));

    // Passwords are compared exactly: no trimming, no case folding.
    for (const char* other :
         {"Kho-Hàng 2025! ", " Kho-Hàng 2025!", "kho-hàng 2025!", "Kho-Hang 2025!", ""}) {
        EXPECT_FALSE(verify_password(other, *hash)) << other;
    }
    // A fresh salt every time.
    auto again = hash_password("Kho-Hàng 2025!");
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *hash);
    EXPECT_FALSE(verify_password("x", "not a hash"));
}

TEST_F(PasswordTest, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(character_count("abcdefgh"), 8u);
    // Five ASCII letters plus ậ and ẩ at three bytes each give 5 + 6 = 11 bytes but 7 characters.
    EXPECT_EQ(character_count("mậtkhẩu"), 7u); // 11 bytes
    EXPECT_EQ(character_count("đ"), 1u);
    EXPECT_EQ(character_count(""), 0u);
}

TEST_F(PasswordTest, GeneratedPasswordsUseTheUnambiguousAlphabet) {
    const std::string a = generate_password(20);
    const std::string b = generate_password(20);
    EXPECT_EQ(a.size(), 20u);
    // Two 20-character draws from 56 symbols coincide with negligible probability, so this
    // inequality is not expected to flake.
    EXPECT_NE(a, b);
    for (const char c : a + b) {
        EXPECT_EQ(std::string_view("0O1lI").find(c), std::string_view::npos) << c;
        // The cast to unsigned char keeps isalnum defined for bytes above 0x7F.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    }
}

} // namespace
} // namespace tavelo::auth
