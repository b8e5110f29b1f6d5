#pragma once
// Reports files dragged over the web view to the core, with their full paths
// and the pointer position in physical pixels. The view still sees the drag
// as the page's own drag events; a drop that the page leaves unhandled would
// make the view navigate to the file, which the navigation lock refuses.
#include "platform/platform.h"

#include <vector>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

class FileDragReporter {
  public:
    FileDragReporter(WebKitWebView* view, WindowEventHandler on_event);
    FileDragReporter(const FileDragReporter&) = delete;
    FileDragReporter& operator=(const FileDragReporter&) = delete;
    ~FileDragReporter();

  private:
    static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer self);
    static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                        guint, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer self);
    static gboolean on_leave_settled(gpointer self);

    void report(FileDrag::Stage stage);
    void reset();
    void cancel_pending_leave();

    WebKitWebView* m_view;
    WindowEventHandler m_on_event;
    bool m_inside = false;
    bool m_entered = false;
    std::vector<std::filesystem::path> m_paths;
    PhysicalPosition m_position;
    guint m_pending_leave = 0;
};

} // namespace tavelo::platform::gtk
