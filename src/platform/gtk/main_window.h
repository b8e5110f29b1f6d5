#pragma once
// The main window around the web view: its frameless chrome, the window
// operations the page's own title bar asks for, and the events the page
// hears about (size changes and files dragged over the view).
#include "platform/platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

class MainWindow {
  public:
    /// Creates the window for the application with the view as its only
    /// content. Events go to on_event on the interface thread.
    MainWindow(GtkApplication* app, const WindowSettings& settings, WebKitWebView* view,
               WindowEventHandler on_event);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

    void show();
    /// Restores the window if minimised, shows it and gives it the focus.
    void present();

    void minimize();
    void toggle_maximize();
    bool is_maximized() const;
    void close();
    Result<void> start_move();
    Result<void> start_resize(ResizeEdge edge);

  private:
    struct Press {
        bool held = false;
        guint button = 0;
        int root_x = 0;
        int root_y = 0;
        guint32 time = 0;
    };

    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    void report_size();

    GtkWindow* m_window;
    WebKitWebView* m_view;
    WindowEventHandler m_on_event;
    Press m_press;
    Size m_last_size;
};

} // namespace tavelo::platform::gtk
