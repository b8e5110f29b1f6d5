#pragma once
// GTK and WebKit objects may only be used on the thread that runs the main
// loop. Answers and events produced by background work cross over here.
#include <glib.h>
#include <utility>

namespace tavelo::platform::gtk {

/// Runs the job now when called on the interface thread, otherwise queues it
/// on the main loop.
template <class Job> void on_interface_thread(Job job) {
    if (g_main_context_is_owner(g_main_context_default())) {
        job();
        return;
    }
    auto* heap = new Job(std::move(job));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Job*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<Job*>(data); });
}

} // namespace tavelo::platform::gtk
