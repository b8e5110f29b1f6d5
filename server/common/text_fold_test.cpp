#include "common/text.h"
#include "common/text_fold.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace tavelo {
namespace {

std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

TEST(TextFold, FoldsCaseAndAccents) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Nguyễn Văn Đức", "nguyen van duc"},
        {"ĐẶNG THỊ HỒNG", "dang thi hong"},
        {"Ưu tiên Ở Kho Phía Bắc", "uu tien o kho phia bac"},
        {"Kho.01@Tavelo.VN", "kho.01@tavelo.vn"},
        // Decomposed input: "e" followed by a combining circumflex and acute.
        {"Le\xcc\x82\xcc\x81", "le"},
        // Other Latin letters: capitals lowered and accents removed, letters
        // with a stroke and ligatures spelt out.
        {"MÜLLER", "muller"},
        {"Ñandú Çağrı Ørsted Łódź Šťastný Ŷ Ÿ", "nandu cagri orsted lodz stastny y y"},
        {"Größe STRAẞE Æsir Œuvre Þór ðá", "grosse strasse aesir oeuvre thor da"},
        {"Ð Đ đ ð", "d d d d"},
        {"Ĳssel ĸ ŉ ſ", "ijssel k n s"},
        {"Ḃḟṡṫ ẞ Ỻ", "bfst ss ll"},
        // Greek and Cyrillic capitals are lowered; their accents stay.
        {"ΑΘΗΝΑ Ώρα МОСКВА Ёлка", "αθηνα ώρα москва ёлка"},
        // Signs, other scripts and broken bytes stay.
        {"2×3÷1 ẟ 東京", "2×3÷1 ẟ 東京"},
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

// Every accented Vietnamese letter, in both cases, by the plain letter it has
// always folded to: widening the fold to other languages must not move any.
TEST(TextFold, EveryVietnameseLetterFoldsToItsPlainLetter) {
    const std::pair<char, std::string_view> groups[] = {
        {'a', "àáảãạăằắẳẵặâầấẩẫậÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ"},
        {'e', "èéẻẽẹêềếểễệÈÉẺẼẸÊỀẾỂỄỆ"},
        {'i', "ìíỉĩịÌÍỈĨỊ"},
        {'o', "òóỏõọôồốổỗộơờớởỡợÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ"},
        {'u', "ùúủũụưừứửữựÙÚỦŨỤƯỪỨỬỮỰ"},
        {'y', "ỳýỷỹỵỲÝỶỸỴ"},
        {'d', "đĐ"},
    };
    for (const auto& [plain, letters] : groups) {
        std::size_t at = 0;
        int count = 0;
        while (at < letters.size()) {
            const std::size_t start = at;
            ASSERT_TRUE(read_code_point(letters, at));
            const std::string_view letter = letters.substr(start, at - start);
            EXPECT_EQ(fold_for_search(letter), std::string(1, plain)) << letter;
            ++count;
        }
        EXPECT_GT(count, 0);
    }
}

// Catches a gap or an overlap in the runs of the fold table: each letter of
// the three Latin blocks gives only small ASCII letters, and folding twice
// gives what folding once gave, which the stored search columns rely on.
TEST(TextFold, EveryLatinLetterBecomesPlainAndFoldingIsStable) {
    const char32_t not_letters[] = {0x00D7, 0x00F7, 0x1E9F};
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x00C0, 0x017F},
                                      std::pair<char32_t, char32_t>{0x1E00, 0x1EFF}}) {
        for (char32_t cp = first; cp <= last; ++cp) {
            const std::string letter = utf8(cp);
            const std::string folded = fold_for_search(letter);
            if (std::find(std::begin(not_letters), std::end(not_letters), cp) !=
                std::end(not_letters)) {
                EXPECT_EQ(folded, letter);
                continue;
            }
            EXPECT_FALSE(folded.empty()) << std::hex << static_cast<std::uint32_t>(cp);
            for (char c : folded) {
                EXPECT_TRUE(c >= 'a' && c <= 'z')
                    << std::hex << static_cast<std::uint32_t>(cp) << " gave " << folded;
            }
        }
    }
    for (char32_t cp = 0x80; cp < 0x2000; ++cp) {
        const std::string once = fold_for_search(utf8(cp));
        EXPECT_EQ(fold_for_search(once), once) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(TextFold, ContainsMatchesEitherSideFolded) {
    EXPECT_TRUE(folded_contains("Trần Thị Hằng", "hang"));
    EXPECT_TRUE(folded_contains("tran thi hang", "HẰNG"));
    EXPECT_TRUE(folded_contains("Müller GmbH", "MULLER"));
    EXPECT_TRUE(folded_contains("anything", ""));
    EXPECT_FALSE(folded_contains("Trần Thị Hằng", "hung"));
}

} // namespace
} // namespace tavelo
