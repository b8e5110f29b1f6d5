#include "admin/terms_document.h"

#include <gtest/gtest.h>

namespace tavelo::admin {
namespace {

using nlohmann::json;

json doc(json blocks) {
    return {{"type", "doc"}, {"content", std::move(blocks)}};
}
json paragraph(std::string text) {
    return {{"type", "paragraph"}, {"content", {{{"type", "text"}, {"text", std::move(text)}}}}};
}
json list(json items) {
    return {{"type", "bulletList"}, {"content", std::move(items)}};
}
json item(json children) {
    return {{"type", "listItem"}, {"content", std::move(children)}};
}
// `levels` bullet lists, each inside the single item of the one before.
json nested_lists(int levels) {
    json inner = paragraph("x");
    for (int level = 0; level < levels; ++level) {
        inner = list({item({paragraph("mục"), inner})});
    }
    return doc({inner});
}
// A document `depth` nodes deep below the doc, through items that hold only
// a paragraph and no list, which JSON allows though the editor never writes
// it: the depth limit applies on its own, apart from list levels.
json chain_of_items(int depth) {
    json node = {{"type", "hardBreak"}};
    for (int d = depth; d > 1; --d) {
        node = {{"type", "listItem"}, {"content", {node}}};
    }
    return doc({node});
}

TEST(TermsDocument, NormalFormDropsWhatCarriesNoMeaning) {
    const json sent = {
        {"type", "doc"},
        {"attrs", {{"version", 2}}},
        {"content",
         {{{"type", "paragraph"},
           {"attrs", {{"textAlign", "left"}}},
           {"content",
            {{{"type", "text"}, {"text", ""}, {"marks", {{{"type", "bold"}}}}},
             {{"type", "text"},
              {"text", "Bên A"},
              {"marks",
               {{{"type", "underline"}},
                {{"type", "link"}, {"attrs", {{"href", "x"}}}},
                {{"type", "bold"}},
                {{"type", "underline"}}}}},
             {{"type", "hardBreak"}, {"marks", json::array()}},
             {{"type", "text"}, {"text", "giao hàng"}, {"marks", {{{"type", "link"}}}}}}}},
          {{"type", "paragraph"}, {"content", {{{"type", "text"}, {"text", ""}}}}},
          list({item({paragraph("một"), {{"type", "paragraph"}, {"content", nullptr}}})})}}};
    const std::string expected =
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Bên A",)"
        R"("marks":[{"type":"bold"},{"type":"underline"}]},{"type":"hardBreak"},)"
        R"({"type":"text","text":"giao hàng"}]},{"type":"paragraph"},{"type":"bulletList",)"
        R"("content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text",)"
        R"("text":"một"}]},{"type":"paragraph"}]}]}]})";
    auto normal = normalize_terms(sent);
    ASSERT_TRUE(normal) << normal.error();
    EXPECT_EQ(*normal, expected);
    // The normal form is its own normal form.
    EXPECT_EQ(normalize_terms(json::parse(*normal)).value(), expected);
}

TEST(TermsDocument, ChecksRunInOrderAndStopAtTheFirst) {
    const std::string long_text(MAX_TERMS_LENGTH, 'a');
    const json empty_doc = doc({{{"type", "paragraph"}}});
    const std::size_t frame = normalize_terms(doc({paragraph("")})).value().size() +
                              std::string(R"(,"content":[{"type":"text","text":""}])").size();
    struct Case {
        const char* what;
        json document;
        std::string_view refusal; // empty when accepted
    };
    const Case cases[] = {
        {"the empty document", empty_doc, ""},
        {"four list levels", nested_lists(4), ""},
        {"five list levels", nested_lists(5), TERMS_NESTING_MESSAGE},
        // Twelve deep passes the nesting check and fails on structure instead.
        {"twelve nodes deep", chain_of_items(12), TERMS_INVALID_MESSAGE},
        {"thirteen nodes deep", chain_of_items(13), TERMS_NESTING_MESSAGE},
        // Nesting is judged before the malformed node at the top.
        {"too deep and malformed", doc({{{"type", "heading"}}, nested_lists(5)["content"][0]}),
         TERMS_NESTING_MESSAGE},
        {"item starting with a list", doc({list({item({list({item({paragraph("x")})})})})}),
         TERMS_LIST_ITEM_MESSAGE},
        {"empty item", doc({list({item(json::array())})}), TERMS_LIST_ITEM_MESSAGE},
        {"list without items", doc({list(json::array())}), TERMS_INVALID_MESSAGE},
        {"unknown block", doc({{{"type", "heading"}}}), TERMS_INVALID_MESSAGE},
        {"text outside a paragraph", doc({{{"type", "text"}, {"text", "x"}}}),
         TERMS_INVALID_MESSAGE},
        {"block without a type", doc({{{"content", json::array()}}}), TERMS_INVALID_MESSAGE},
        {"text that is not text", doc({{{"type", "paragraph"},
                                        {"content", {{{"type", "text"}, {"text", 5}}}}}}),
         TERMS_INVALID_MESSAGE},
        {"marks that are not a list",
         doc({{{"type", "paragraph"},
               {"content", {{{"type", "text"}, {"text", "x"}, {"marks", "bold"}}}}}}),
         TERMS_INVALID_MESSAGE},
        {"not a doc", paragraph("x"), TERMS_INVALID_MESSAGE},
        {"a list, not a document", json::array(), TERMS_INVALID_MESSAGE},
        {"doc without content", {{"type", "doc"}}, TERMS_INVALID_MESSAGE},
        // The limit is on the normal form in UTF-16 units: 65,536 is the most.
        {"exactly the longest", doc({paragraph(std::string(MAX_TERMS_LENGTH - frame, 'a'))}), ""},
        {"one character more", doc({paragraph(std::string(MAX_TERMS_LENGTH - frame + 1, 'a'))}),
         TERMS_TOO_LONG_MESSAGE},
        // Vietnamese letters are one unit each though two or three bytes.
        {"accented letters count once",
         doc({paragraph([&] {
             std::string text;
             for (std::size_t i = 0; i < MAX_TERMS_LENGTH - frame; ++i) {
                 text += "ệ";
             }
             return text;
         }())}),
         ""},
        // Long, but only because of what the normal form drops.
        {"long only before normalising",
         doc({{{"type", "paragraph"}, {"attrs", {{"pad", long_text}}}}}), ""},
    };
    for (const Case& c : cases) {
        auto normal = normalize_terms(c.document);
        if (c.refusal.empty()) {
            EXPECT_TRUE(normal) << c.what << ": " << normal.error();
        } else {
            ASSERT_FALSE(normal) << c.what;
            EXPECT_EQ(normal.error(), c.refusal) << c.what;
        }
    }
}

TEST(TermsDocument, LengthCountsUtf16Units) {
    EXPECT_EQ(utf16_length(""), 0u);
    EXPECT_EQ(utf16_length("abc"), 3u);
    EXPECT_EQ(utf16_length("Điều khoản"), 10u);
    EXPECT_EQ(utf16_length("\xF0\x9F\x93\x84"), 2u); // one emoji, a surrogate pair
}

} // namespace
} // namespace tavelo::admin
