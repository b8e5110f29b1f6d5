#include "common/text_fold.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(TextFold, FoldsCaseAndVietnameseAccents) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Nguyễn Văn Đức", "nguyen van duc"},
        {"ĐẶNG THỊ HỒNG", "dang thi hong"},
        {"Ưu tiên Ở Kho Phía Bắc", "uu tien o kho phia bac"},
        {"Kho.01@Tavelo.VN", "kho.01@tavelo.vn"},
        // Decomposed input: "e" followed by a combining circumflex and acute.
        {"Le\xcc\x82\xcc\x81", "le"},
        // Letters of other scripts stay, and so do broken bytes.
        {"Größe 東京", "größe 東京"},
        {"a\xff"
         "b",
         "a\xff"
         "b"},
        {"", ""},
    };
    for (const auto& [input, folded] : cases) {
        EXPECT_EQ(fold_for_search(input), folded) << input;
    }
}

TEST(TextFold, ContainsMatchesEitherSideFolded) {
    EXPECT_TRUE(folded_contains("Trần Thị Hằng", "hang"));
    EXPECT_TRUE(folded_contains("tran thi hang", "HẰNG"));
    EXPECT_TRUE(folded_contains("anything", ""));
    EXPECT_FALSE(folded_contains("Trần Thị Hằng", "hung"));
}

} // namespace
} // namespace tavelo
