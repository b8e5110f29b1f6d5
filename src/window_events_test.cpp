/*
 * Checks the event name and the exact JSON text that page_event produces for a resize and for each
 * drag stage.
 */
#include "window_events.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

using platform::FileDrag;

TEST(WindowEvents, EachEventHasItsNameAndPayload) {
    // A non-ASCII name and spaces check that paths reach the JSON unescaped and unchanged.
    const std::vector<std::filesystem::path> paths{"/home/a/Phiếu nhập.pdf", "/tmp/b c.png"};
    const struct {
        platform::WindowEvent event;
        const char* name;
        const char* payload;
    } cases[] = {
        {platform::WindowResized{{2560, 1600}, true}, "window-resized",
         R"({"height":1600,"width":2560})"},
        {FileDrag{FileDrag::Stage::Enter, paths, {10, 20}}, "drag-enter",
         R"({"paths":["/home/a/Phiếu nhập.pdf","/tmp/b c.png"],"position":{"x":10,"y":20}})"},
        {FileDrag{FileDrag::Stage::Over, paths, {11, 21}}, "drag-over",
         R"({"position":{"x":11,"y":21}})"},
        {FileDrag{FileDrag::Stage::Drop, paths, {12, 22}}, "drag-drop",
         R"({"paths":["/home/a/Phiếu nhập.pdf","/tmp/b c.png"],"position":{"x":12,"y":22}})"},
        {FileDrag{FileDrag::Stage::Leave, {}, {}}, "drag-leave", "null"},
    };
    // Expected payloads list keys alphabetically, height before width, as nlohmann's default
    // object orders them. Drag-over omits its paths and drag-leave gives null.
    for (const auto& c : cases) {
        const auto event = page_event(c.event);
        EXPECT_EQ(event.name, c.name);
        EXPECT_EQ(event.payload_json, c.payload) << c.name;
    }
}

} // namespace
} // namespace tavelo
