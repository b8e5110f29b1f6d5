#include "platform/gtk/drag_drop.h"

#include <utility>

namespace tavelo::platform::gtk {

namespace {

std::vector<std::filesystem::path> file_paths(GtkSelectionData* data) {
    std::vector<std::filesystem::path> paths;
    g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) {
        return paths;
    }
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
        g_autofree gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (path != nullptr) {
            paths.emplace_back(path);
        }
    }
    return paths;
}

} // namespace

FileDragReporter::FileDragReporter(WebKitWebView* view, WindowEventHandler on_event)
    : m_view(view), m_on_event(std::move(on_event)) {
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), this);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), this);
}

FileDragReporter::~FileDragReporter() {
    cancel_pending_leave();
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void FileDragReporter::report(FileDrag::Stage stage) {
    if (m_on_event) {
        m_on_event(FileDrag{stage, m_paths, m_position});
    }
}

void FileDragReporter::reset() {
    m_inside = false;
    m_entered = false;
    m_paths.clear();
}

void FileDragReporter::cancel_pending_leave() {
    if (m_pending_leave != 0) {
        g_source_remove(m_pending_leave);
        m_pending_leave = 0;
    }
}

// The view asks for the dragged data itself on the first motion; the paths
// arrive here, and the drag counts as entered from then on.
gboolean FileDragReporter::on_motion(GtkWidget* widget, GdkDragContext*, gint x, gint y, guint,
                                     gpointer self) {
    auto& reporter = *static_cast<FileDragReporter*>(self);
    reporter.cancel_pending_leave();
    const int scale = gtk_widget_get_scale_factor(widget);
    reporter.m_position = {x * scale, y * scale};
    reporter.m_inside = true;
    if (reporter.m_entered) {
        reporter.report(FileDrag::Stage::Over);
    }
    return FALSE;
}

void FileDragReporter::on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data,
                               guint, guint, gpointer self) {
    auto& reporter = *static_cast<FileDragReporter*>(self);
    if (!reporter.m_inside || reporter.m_entered) {
        return;
    }
    reporter.m_paths = file_paths(data);
    // Dragging text or links within the page is the page's own business;
    // only files are reported.
    if (!reporter.m_paths.empty()) {
        reporter.m_entered = true;
        reporter.report(FileDrag::Stage::Enter);
    }
}

// GTK announces a leave just before every drop as well, so the leave is
// held back until the main loop is idle: a drop in between cancels it.
void FileDragReporter::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
    auto& reporter = *static_cast<FileDragReporter*>(self);
    reporter.cancel_pending_leave();
    reporter.m_pending_leave = g_idle_add(on_leave_settled, self);
}

gboolean FileDragReporter::on_leave_settled(gpointer self) {
    auto& reporter = *static_cast<FileDragReporter*>(self);
    reporter.m_pending_leave = 0;
    if (reporter.m_entered) {
        reporter.report(FileDrag::Stage::Leave);
    }
    reporter.reset();
    return G_SOURCE_REMOVE;
}

gboolean FileDragReporter::on_drop(GtkWidget* widget, GdkDragContext*, gint x, gint y, guint,
                                   gpointer self) {
    auto& reporter = *static_cast<FileDragReporter*>(self);
    reporter.cancel_pending_leave();
    const int scale = gtk_widget_get_scale_factor(widget);
    reporter.m_position = {x * scale, y * scale};
    if (reporter.m_entered) {
        reporter.report(FileDrag::Stage::Drop);
    }
    reporter.reset();
    return FALSE;
}

} // namespace tavelo::platform::gtk
