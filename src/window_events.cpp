/*
 * Turns each platform window event into a named page event with a compact JSON payload. page_event
 * dispatches on the event variant: a resize is encoded directly, and anything else goes to
 * drag_event, which picks the name by drag stage and builds the payload from the position and
 * paths helpers.
 */
#include "window_events.h"

#include <nlohmann/json.hpp>
#include <type_traits>

namespace tavelo {

namespace {

using platform::FileDrag;

// Gives compact output, keeps non-ASCII characters as UTF-8 rather than escaping them, and
// replaces invalid UTF-8 instead of throwing.
std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json position(const FileDrag& drag) {
    return {{"x", drag.position.x}, {"y", drag.position.y}};
}

nlohmann::json paths(const FileDrag& drag) {
    auto list = nlohmann::json::array();
    for (const auto& path : drag.paths) {
        list.push_back(path.string());
    }
    return list;
}

// Drag-over carries only the position, not the paths.
PageEvent drag_event(const FileDrag& drag) {
    switch (drag.stage) {
    case FileDrag::Stage::Enter:
        return {"drag-enter", dump({{"paths", paths(drag)}, {"position", position(drag)}})};
    case FileDrag::Stage::Over:
        return {"drag-over", dump({{"position", position(drag)}})};
    case FileDrag::Stage::Drop:
        return {"drag-drop", dump({{"paths", paths(drag)}, {"position", position(drag)}})};
    case FileDrag::Stage::Leave:
        break;
    }
    // Reached for Leave and for any stage value not listed above.
    return {"drag-leave", "null"};
}

} // namespace

PageEvent page_event(const platform::WindowEvent& event) {
    return std::visit(
        [](const auto& e) -> PageEvent {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, platform::WindowResized>) {
                return {"window-resized",
                        dump({{"width", e.size.width}, {"height", e.size.height}})};
            } else {
                return drag_event(e);
            }
        },
        event);
}

} // namespace tavelo
