#include "admin/terms_document.h"

#include <array>
#include <optional>

namespace tavelo::admin {

namespace {

using nlohmann::json;
// The normal form keeps its members in the order written, which is the order
// the length limit and document equality are defined on.
using ordered = nlohmann::ordered_json;

constexpr std::array<std::string_view, 3> MARK_KINDS = {"bold", "italic", "underline"};

std::string_view type_of(const json& node) {
    if (!node.is_object()) {
        return {};
    }
    const auto type = node.find("type");
    if (type == node.end() || !type->is_string()) {
        return {};
    }
    return type->get_ref<const std::string&>();
}

// The node's `content` list; nothing when it is missing or null, and an
// invalid document when it is anything else than a list.
Result<const json*, std::string_view> content_of(const json& node) {
    const auto content = node.find("content");
    if (content == node.end() || content->is_null()) {
        return static_cast<const json*>(nullptr);
    }
    if (!content->is_array()) {
        return unexpected(TERMS_INVALID_MESSAGE);
    }
    return &*content;
}

// The nesting check reads the tree as it came, before anything else is
// judged, so a too-deep document gets the nesting message even when it is
// also malformed further down. It stops as soon as a limit is passed, which
// also bounds how deep it recurses.
bool nesting_fits(const json& node, int depth, int list_level) {
    if (depth > MAX_TERMS_DEPTH) {
        return false;
    }
    if (!node.is_object()) {
        return true;
    }
    if (type_of(node) == "bulletList" && ++list_level > MAX_TERMS_LIST_LEVEL) {
        return false;
    }
    const auto content = node.find("content");
    if (content == node.end() || !content->is_array()) {
        return true;
    }
    for (const json& child : *content) {
        if (!nesting_fits(child, depth + 1, list_level)) {
            return false;
        }
    }
    return true;
}

// A text run in normal form, or nothing for an empty one, which the normal
// form drops.
Result<std::optional<ordered>, std::string_view> normal_text(const json& node) {
    const auto text = node.find("text");
    if (text == node.end() || !text->is_string()) {
        return unexpected(TERMS_INVALID_MESSAGE);
    }
    std::array<bool, MARK_KINDS.size()> present{};
    if (const auto marks = node.find("marks"); marks != node.end() && !marks->is_null()) {
        if (!marks->is_array()) {
            return unexpected(TERMS_INVALID_MESSAGE);
        }
        for (const json& mark : *marks) {
            const std::string_view kind = type_of(mark);
            if (kind.empty()) {
                return unexpected(TERMS_INVALID_MESSAGE);
            }
            // Kinds the editor does not offer (a link pasted from elsewhere)
            // are dropped rather than refused.
            for (std::size_t i = 0; i < MARK_KINDS.size(); ++i) {
                present[i] = present[i] || kind == MARK_KINDS[i];
            }
        }
    }
    if (text->get_ref<const std::string&>().empty()) {
        return std::optional<ordered>();
    }
    ordered out = {{"type", "text"}, {"text", text->get<std::string>()}};
    ordered marks = ordered::array();
    for (std::size_t i = 0; i < MARK_KINDS.size(); ++i) {
        if (present[i]) {
            marks.push_back({{"type", MARK_KINDS[i]}});
        }
    }
    if (!marks.empty()) {
        out["marks"] = std::move(marks);
    }
    return std::optional<ordered>(std::move(out));
}

Result<ordered, std::string_view> normal_paragraph(const json& node) {
    auto content = content_of(node);
    if (!content) {
        return unexpected(content.error());
    }
    ordered inline_nodes = ordered::array();
    if (*content != nullptr) {
        for (const json& child : **content) {
            const std::string_view type = type_of(child);
            if (type == "hardBreak") {
                inline_nodes.push_back({{"type", "hardBreak"}});
            } else if (type == "text") {
                auto text = normal_text(child);
                if (!text) {
                    return unexpected(text.error());
                }
                if (*text) {
                    inline_nodes.push_back(std::move(**text));
                }
            } else {
                return unexpected(TERMS_INVALID_MESSAGE);
            }
        }
    }
    ordered out = {{"type", "paragraph"}};
    if (!inline_nodes.empty()) {
        out["content"] = std::move(inline_nodes);
    }
    return out;
}

Result<ordered, std::string_view> normal_block(const json& node);

Result<ordered, std::string_view> normal_list_item(const json& node) {
    auto content = content_of(node);
    if (!content) {
        return unexpected(content.error());
    }
    if (*content == nullptr || (*content)->empty() || type_of((**content)[0]) != "paragraph") {
        return unexpected(TERMS_LIST_ITEM_MESSAGE);
    }
    ordered children = ordered::array();
    for (const json& child : **content) {
        auto block = normal_block(child);
        if (!block) {
            return block;
        }
        children.push_back(std::move(*block));
    }
    return ordered{{"type", "listItem"}, {"content", std::move(children)}};
}

Result<ordered, std::string_view> normal_list(const json& node) {
    auto content = content_of(node);
    if (!content) {
        return unexpected(content.error());
    }
    if (*content == nullptr || (*content)->empty()) {
        return unexpected(TERMS_INVALID_MESSAGE);
    }
    ordered items = ordered::array();
    for (const json& child : **content) {
        if (type_of(child) != "listItem") {
            return unexpected(TERMS_INVALID_MESSAGE);
        }
        auto item = normal_list_item(child);
        if (!item) {
            return item;
        }
        items.push_back(std::move(*item));
    }
    return ordered{{"type", "bulletList"}, {"content", std::move(items)}};
}

Result<ordered, std::string_view> normal_block(const json& node) {
    const std::string_view type = type_of(node);
    if (type == "paragraph") {
        return normal_paragraph(node);
    }
    if (type == "bulletList") {
        return normal_list(node);
    }
    return unexpected(TERMS_INVALID_MESSAGE);
}

} // namespace

std::size_t utf16_length(std::string_view utf8) {
    std::size_t length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte but a continuation byte starts a code point; a four-byte
        // sequence is a code point outside the basic plane, a surrogate pair
        // in UTF-16.
        if ((byte & 0xC0) != 0x80) {
            length += (byte & 0xF8) == 0xF0 ? 2 : 1;
        }
    }
    return length;
}

Result<std::string, std::string_view> normalize_terms(const json& document) {
    if (!nesting_fits(document, 0, 0)) {
        return unexpected(TERMS_NESTING_MESSAGE);
    }
    if (type_of(document) != "doc") {
        return unexpected(TERMS_INVALID_MESSAGE);
    }
    const auto content = document.find("content");
    if (content == document.end() || !content->is_array()) {
        return unexpected(TERMS_INVALID_MESSAGE);
    }
    ordered blocks = ordered::array();
    for (const json& child : *content) {
        auto block = normal_block(child);
        if (!block) {
            return unexpected(block.error());
        }
        blocks.push_back(std::move(*block));
    }
    const ordered normal = {{"type", "doc"}, {"content", std::move(blocks)}};
    std::string text = normal.dump(-1, ' ', false, ordered::error_handler_t::replace);
    if (utf16_length(text) > MAX_TERMS_LENGTH) {
        return unexpected(TERMS_TOO_LONG_MESSAGE);
    }
    return text;
}

} // namespace tavelo::admin
