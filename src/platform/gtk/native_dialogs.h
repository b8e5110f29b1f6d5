#pragma once
// Native dialogs, modal to the main window: message boxes (also standing in
// for the page's alert and confirm) and the open and save file choosers.
// Each is shown without blocking the main loop and completes through its
// callback on the interface thread.
#include "platform/platform.h"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

/// Must run on the interface thread. The parent may be null.
void show_message_box(GtkWindow* parent, const MessageBox& box,
                      std::function<void(MessageAnswer)> done);
void show_open_dialog(GtkWindow* parent, const OpenFilesDialog& dialog,
                      std::function<void(PickedFiles)> done);
void show_save_dialog(GtkWindow* parent, const SaveFileDialog& dialog,
                      std::function<void(PickedFile)> done);

/// Answers the page's alert and confirm with native message boxes titled
/// with the given text, parented to the view's window. Other script dialogs
/// (prompt, leaving the page) keep the view's own.
void use_native_script_dialogs(WebKitWebView* view, const std::string& title);

} // namespace tavelo::platform::gtk
