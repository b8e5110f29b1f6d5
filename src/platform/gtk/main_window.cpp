#include "platform/gtk/main_window.h"

#include <utility>

namespace tavelo::platform::gtk {

namespace {

constexpr const char* ICON_RESOURCES[] = {
    "/com/tavelo/tavelo-kho/icons/32x32.png",
    "/com/tavelo/tavelo-kho/icons/128x128.png",
    "/com/tavelo/tavelo-kho/icons/128x128@2x.png",
};

// Every window of the program (the main window, message boxes, file
// dialogs) shows the program's icon in the task bar and the window switcher.
// The icons are built into the program, so a missing one is a build fault;
// it is left out rather than stopping the start.
void set_default_icons() {
    GList* icons = nullptr;
    for (const char* resource : ICON_RESOURCES) {
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(resource, nullptr)) {
            icons = g_list_append(icons, icon);
        }
    }
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}

GdkWindowEdge gdk_edge(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::North:
        return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::South:
        return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::East:
        return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::West:
        return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::NorthEast:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::SouthEast:
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest:
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

} // namespace

MainWindow::MainWindow(GtkApplication* app, const WindowSettings& settings, WebKitWebView* view,
                       WindowEventHandler on_event)
    : m_window(GTK_WINDOW(gtk_application_window_new(app))), m_view(view),
      m_on_event(std::move(on_event)) {
    set_default_icons();
    GtkWidget* content = GTK_WIDGET(view);
    gtk_widget_set_name(GTK_WIDGET(m_window), settings.label.c_str());
    gtk_window_set_title(m_window, settings.title.c_str());
    gtk_window_set_decorated(m_window, settings.decorations == Decorations::System);
    gtk_window_set_resizable(m_window, settings.resizable == Resizable::Yes);
    gtk_window_set_default_size(m_window, settings.inner_size.width, settings.inner_size.height);

    // The minimum is stated twice: the geometry hints tell the window
    // manager, and the content's size request makes GTK itself refuse a
    // smaller allocation whatever the window manager does.
    GdkGeometry hints{};
    hints.min_width = settings.min_inner_size.width;
    hints.min_height = settings.min_inner_size.height;
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_widget_set_size_request(content, settings.min_inner_size.width,
                                settings.min_inner_size.height);
    gtk_container_add(GTK_CONTAINER(m_window), content);

    // The page's title bar starts moves and resizes on a mouse press; the
    // window system needs that press's button, place and time.
    gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(content, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(content, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(content, "size-allocate", G_CALLBACK(on_size_allocate), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
}

void MainWindow::show() {
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

void MainWindow::present() {
    gtk_window_deiconify(m_window);
    gtk_widget_show(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

void MainWindow::minimize() {
    gtk_window_iconify(m_window);
}

void MainWindow::toggle_maximize() {
    if (gtk_window_is_maximized(m_window)) {
        gtk_window_unmaximize(m_window);
    } else {
        gtk_window_maximize(m_window);
    }
}

bool MainWindow::is_maximized() const {
    return gtk_window_is_maximized(m_window) != FALSE;
}

void MainWindow::close() {
    gtk_window_close(m_window);
}

Result<void> MainWindow::start_move() {
    // A press that has already been released would leave the window stuck
    // to the pointer, so a late request does nothing.
    if (!m_press.held) {
        return {};
    }
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_press.button), m_press.root_x,
                               m_press.root_y, m_press.time);
    m_press.held = false;
    return {};
}

Result<void> MainWindow::start_resize(ResizeEdge edge) {
    if (!m_press.held) {
        return {};
    }
    gtk_window_begin_resize_drag(m_window, gdk_edge(edge), static_cast<gint>(m_press.button),
                                 m_press.root_x, m_press.root_y, m_press.time);
    m_press.held = false;
    return {};
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& window = *static_cast<MainWindow*>(self);
    if (event->type == GDK_BUTTON_PRESS) {
        window.m_press = Press{true, event->button, static_cast<int>(event->x_root),
                               static_cast<int>(event->y_root), event->time};
    }
    return FALSE;
}

gboolean MainWindow::on_button_release(GtkWidget*, GdkEventButton*, gpointer self) {
    static_cast<MainWindow*>(self)->m_press.held = false;
    return FALSE;
}

void MainWindow::on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
    static_cast<MainWindow*>(self)->report_size();
}

// The page reads the maximised state again after every resize, so a change
// of that state is reported as a resize too, even when the size stays.
gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto& window = *static_cast<MainWindow*>(self);
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
        window.m_last_size = {};
        window.report_size();
    }
    return FALSE;
}

void MainWindow::report_size() {
    GtkWidget* content = GTK_WIDGET(m_view);
    const int scale = gtk_widget_get_scale_factor(content);
    const Size size{gtk_widget_get_allocated_width(content) * scale,
                    gtk_widget_get_allocated_height(content) * scale};
    if (size.width == m_last_size.width && size.height == m_last_size.height) {
        return;
    }
    m_last_size = size;
    if (m_on_event) {
        m_on_event(WindowResized{size, is_maximized()});
    }
}

} // namespace tavelo::platform::gtk
