/*
 * Shows message boxes, open and save file choosers, and the page's alert and confirm dialogs with
 * GTK. Each function only shows its dialog and returns; the caller's completion runs later, from
 * the dialog's "response" signal. The completion is stored on the dialog object itself, so it
 * lives as long as the dialog does. Each response handler moves the completion out before
 * destroying or unreferencing the dialog, and only then calls it. Script dialogs from the web view
 * become message boxes and go through the same path.
 */
#include "platform/gtk/native_dialogs.h"

#include <memory>
#include <utility>

namespace tavelo::platform::gtk {

namespace {

// An OK/Cancel box always shows as a question, whatever level was asked for. Otherwise the level
// picks the icon, and a value outside the enum falls back to info.
GtkMessageType message_type(MessageLevel level, MessageButtons buttons) {
    if (buttons == MessageButtons::OkCancel) {
        return GTK_MESSAGE_QUESTION;
    }
    switch (level) {
    case MessageLevel::Info:
        return GTK_MESSAGE_INFO;
    case MessageLevel::Warning:
        return GTK_MESSAGE_WARNING;
    case MessageLevel::Error:
        return GTK_MESSAGE_ERROR;
    }
    return GTK_MESSAGE_INFO;
}

// Each completion is kept on the heap until its dialog answers, then freed
// with the dialog.
template <class Done> void attach_done(GObject* dialog, Done done) {
    // The deleter runs when the object is finalised, so the completion is freed even if no
    // response ever arrives.
    g_object_set_data_full(dialog, "tavelo-done", new Done(std::move(done)),
                           [](gpointer data) { delete static_cast<Done*>(data); });
}

// Done must be the same type that was given to attach_done. Callers move the completion out of
// this reference first, because destroying or unreferencing the dialog frees the stored copy.
template <class Done> Done& done_of(gpointer dialog) {
    return *static_cast<Done*>(g_object_get_data(G_OBJECT(dialog), "tavelo-done"));
}

// Extensions match in any letter case: "xlsx" admits "*.[xX][lL][sS][xX]".
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        const char lower = static_cast<char>(g_ascii_tolower(c));
        const char upper = static_cast<char>(g_ascii_toupper(c));
        // Characters without case, such as digits, are copied as they are, so "mp3" gives
        // "*.[mM][pP]3".
        if (lower == upper) {
            pattern.push_back(c);
        } else {
            pattern += {'[', lower, upper, ']'};
        }
    }
    return pattern;
}

// Filters are added in the given order, and each extension becomes one case-insensitive glob
// pattern under the filter's name.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// gtk_file_chooser_get_filenames hands over both the list and every string in it. Each string is
// therefore freed after it has been copied into a path, and the list is freed last.
std::vector<std::filesystem::path> chosen_files(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = files; item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(files);
    return paths;
}

// Only alert and confirm are handled here; returning FALSE for any other type leaves that dialog
// to WebKit. title is the heap string kept by use_native_script_dialogs. The parent is the view's
// top-level window, or none when the view is not yet inside a window.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer title) {
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        return FALSE;
    }
    MessageBox box;
    box.title = static_cast<const std::string*>(title)->c_str();
    box.text = webkit_script_dialog_get_message(dialog);
    box.buttons =
        type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? MessageButtons::OkCancel : MessageButtons::Ok;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;

    // The page stays paused in alert() or confirm() until the dialog is
    // closed here; the window itself keeps running meanwhile.
    webkit_script_dialog_ref(dialog);
    // The reference taken above keeps the dialog alive until the answer arrives. The confirmed
    // flag is set only for confirm, closing the dialog lets the page resume, and the unref
    // releases the extra reference.
    show_message_box(parent, box, [dialog, type](MessageAnswer answer) {
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
            webkit_script_dialog_confirm_set_confirmed(dialog, answer == MessageAnswer::Ok);
        }
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    });
    return TRUE;
}

} // namespace

// The box is modal and is destroyed together with its parent. It starts with no buttons: Cancel is
// added before OK, and OK is made the default response. The "%s" format keeps a '%' in the text
// from being read as a format directive.
void show_message_box(GtkWindow* parent, const MessageBox& box,
                      std::function<void(MessageAnswer)> done) {
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(box.level, box.buttons), GTK_BUTTONS_NONE, "%s", box.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
    if (box.buttons == MessageButtons::OkCancel) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Huỷ", GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    using Done = std::function<void(MessageAnswer)>;
    attach_done<Done>(G_OBJECT(dialog), std::move(done));
    // Any response other than OK, closing the box included, answers Cancel. The box is destroyed
    // before the completion runs.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer) {
                         auto finish = std::move(done_of<Done>(self));
                         gtk_widget_destroy(GTK_WIDGET(self));
                         finish(response == GTK_RESPONSE_OK ? MessageAnswer::Ok
                                                            : MessageAnswer::Cancel);
                     }),
                     nullptr);
    gtk_widget_show(dialog);
}

// If the response is anything other than accept, picked stays default-constructed and the
// completion still runs.
void show_open_dialog(GtkWindow* parent, const OpenFilesDialog& dialog,
                      std::function<void(PickedFiles)> done) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "Mở", "Huỷ");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                         dialog.multiple == Multiple::Yes);
    add_filters(GTK_FILE_CHOOSER(chooser), dialog.filters);

    using Done = std::function<void(PickedFiles)>;
    attach_done<Done>(G_OBJECT(chooser), std::move(done));
    g_signal_connect(chooser, "response",
                     G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer) {
                         auto finish = std::move(done_of<Done>(self));
                         PickedFiles picked;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             picked = chosen_files(GTK_FILE_CHOOSER(self));
                         }
                         // This drops the chooser returned by gtk_file_chooser_native_new, and the
                         // stored completion is freed along with it; that is why the completion
                         // was moved out first.
                         g_object_unref(self);
                         finish(std::move(picked));
                     }),
                     nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void show_save_dialog(GtkWindow* parent, const SaveFileDialog& dialog,
                      std::function<void(PickedFile)> done) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "Lưu", "Huỷ");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    // The chooser asks before replacing an existing file, and it is prefilled with the proposed
    // name.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), dialog.proposed_name.c_str());
    add_filters(GTK_FILE_CHOOSER(chooser), dialog.filters);

    using Done = std::function<void(PickedFile)>;
    attach_done<Done>(G_OBJECT(chooser), std::move(done));
    g_signal_connect(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer) {
            auto finish = std::move(done_of<Done>(self));
            PickedFile picked;
            if (response == GTK_RESPONSE_ACCEPT) {
                g_autofree char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self));
                // A null filename after accept leaves picked empty.
                if (name != nullptr) {
                    picked = std::filesystem::path(name);
                }
            }
            g_object_unref(self);
            finish(std::move(picked));
        }),
        nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void use_native_script_dialogs(WebKitWebView* view, const std::string& title) {
    // The title is copied to the heap so it outlives the caller's string. The destroy-notify frees
    // it when the handler is disconnected.
    auto* kept = new std::string(title);
    g_signal_connect_data(
        view, "script-dialog", G_CALLBACK(on_script_dialog), kept,
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
}

} // namespace tavelo::platform::gtk
