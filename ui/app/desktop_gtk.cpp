// The desktop services from GTK 3: file choosers, the clipboard, and GTK's start.
#include "ui/app/desktop_gtk.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/export/decode_image.h"  // the page decoder's limits

// Xlib's macros (None, Status, Bool) come with these, after our own headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vx {

namespace {

int gtk_state = 0;           // 0 not tried, 1 running, -1 failed
unsigned long parent_xid = 0;  // the SDL window dialogs are transient for; 0 none
DialogGiveUp give_up = nullptr;  // asked while a dialog is open; null: never give up
GtkNativeDialog* open_chooser = nullptr;  // the chooser being run, if any

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

#ifdef GDK_WINDOWING_X11
// Each top-level GTK window about to be shown (the chooser, its overwrite question) becomes
// transient for the SDL window, so the window manager keeps it above the editor. The map
// signal's hook runs after the window is realised and before it is shown.
gboolean make_transient(GSignalInvocationHint*, guint n_params, const GValue* params, gpointer) {
  if (!parent_xid || n_params < 1) return TRUE;
  GObject* obj = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_WINDOW(obj)) return TRUE;
  GtkWindow* win = GTK_WINDOW(obj);
  if (gtk_window_get_transient_for(win) || gtk_window_get_window_type(win) != GTK_WINDOW_TOPLEVEL) return TRUE;
  GdkWindow* gdk_win = gtk_widget_get_window(GTK_WIDGET(win));
  if (!gdk_win || !GDK_IS_X11_WINDOW(gdk_win)) return TRUE;
  static GdkWindow* foreign = nullptr;  // kept for the program's life: one per parent
  if (!foreign) foreign = gdk_x11_window_foreign_new_for_display(gdk_window_get_display(gdk_win), parent_xid);
  if (foreign) gdk_window_set_transient_for(gdk_win, foreign);
  return TRUE;
}
#endif

bool giving_up() { return give_up && give_up(); }

// Cancels what is open, as its Cancel button would: every GTK dialog shown (the fallback
// chooser, the overwrite question inside it, our own replace question) and the chooser itself,
// which may be the portal's, with no window of ours.
void cancel_open_dialogs() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) g_object_ref(w->data);  // kept while a response destroys one
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
  g_list_free_full(windows, g_object_unref);
  if (open_chooser) gtk_native_dialog_hide(open_chooser);
}

// While a dialog runs, its nested loop asks `give_up` ten times a second. The nested loops
// wait in GTK, out of the frame loop's reach: this is how an end signal reaches them.
class GiveUpWatch {
 public:
  GiveUpWatch() {
    if (give_up) source_ = g_timeout_add(100, poll, nullptr);
  }
  ~GiveUpWatch() {
    if (source_) g_source_remove(source_);
  }
  GiveUpWatch(const GiveUpWatch&) = delete;
  GiveUpWatch& operator=(const GiveUpWatch&) = delete;

 private:
  static gboolean poll(gpointer) {
    if (giving_up()) cancel_open_dialogs();
    return G_SOURCE_CONTINUE;  // a later question (the save dialog asks again) is cancelled too
  }
  guint source_ = 0;
};

// Lets GTK finish what a closed dialog left (unmapping it) before control goes back.
void settle_gtk() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Input that reached the SDL window while a dialog had the user's attention.
void drop_queued_input() {
  SDL_PumpEvents();
  SDL_FilterEvents(
      [](void*, SDL_Event* e) -> int {
        switch (e->type) {
          case SDL_KEYDOWN: case SDL_TEXTINPUT: case SDL_TEXTEDITING: case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEWHEEL: case SDL_FINGERDOWN: return 0;
          default: return 1;  // releases, motion and window events keep the state right
        }
      },
      nullptr);
}

std::optional<std::filesystem::path> run_chooser(GtkFileChooserAction action, const FileDialogRequest& request,
                                                 const std::string& current_name = {},
                                                 const std::filesystem::path& folder = {}) {
  if (giving_up()) return std::nullopt;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(nullptr, nullptr, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, case_insensitive_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  // Never the folder the program was started from, which GTK would otherwise show.
  std::filesystem::path start = !folder.empty() ? folder : request.start_folder;
  if (start.empty()) start = g_get_home_dir();
  gtk_file_chooser_set_current_folder(chooser, start.c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!current_name.empty()) gtk_file_chooser_set_current_name(chooser, current_name.c_str());
  }
  std::optional<std::filesystem::path> chosen;
  open_chooser = GTK_NATIVE_DIALOG(native);
  const int response = gtk_native_dialog_run(open_chooser);
  open_chooser = nullptr;
  if (response == GTK_RESPONSE_ACCEPT && !giving_up()) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  g_object_unref(native);
  settle_gtk();
  return chosen;
}

// The chooser confirmed overwriting the name as typed, not the one with the extension added.
bool confirm_replace(const std::filesystem::path& path) {
  if (giving_up()) return false;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "A file named “%s” already exists. Do you want to replace it?",
                                             path.filename().c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  bool replace = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT && !giving_up();
  gtk_widget_destroy(dialog);
  settle_gtk();
  return replace;
}

std::optional<std::filesystem::path> save_dialog(const FileDialogRequest& request) {
  std::string name = request.default_name;
  std::filesystem::path folder;
  for (;;) {
    auto chosen = run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, request, name, folder);
    if (!chosen) return std::nullopt;
    std::filesystem::path target = with_save_extension(*chosen, request);
    std::error_code ec;
    if (target == *chosen || !std::filesystem::exists(target, ec) || confirm_replace(target)) return target;
    name = chosen->filename().string();  // asked again, where the user was
    folder = chosen->parent_path();
  }
}

// The size a PNG offered on the clipboard states in its header, read without decoding it.
std::optional<std::pair<uint32_t, uint32_t>> offered_png_size(GtkClipboard* cb) {
  if (!gtk_clipboard_wait_is_target_available(cb, gdk_atom_intern_static_string("image/png"))) return std::nullopt;
  GtkSelectionData* data = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern_static_string("image/png"));
  if (!data) return std::nullopt;
  std::optional<std::pair<uint32_t, uint32_t>> size;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  if (bytes && length >= 24 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    auto be32 = [&](int at) {
      return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    size = std::pair{be32(16), be32(20)};
  }
  gtk_selection_data_free(data);
  return size;
}

bool beyond_decoder_limits(uint64_t w, uint64_t h) {
  return w > RASTER_MAX_SIDE || h > RASTER_MAX_SIDE || w * h > RASTER_MAX_PIXELS;
}

std::optional<ClipboardImage> clipboard_image() {
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // A picture too large to draw is reported by its size alone, before gigabytes are decoded.
  if (auto size = offered_png_size(cb); size && beyond_decoder_limits(size->first, size->second))
    return ClipboardImage{size->first, size->second, {}};
  GdkPixbuf* pb = gtk_clipboard_wait_for_image(cb);
  if (!pb) return std::nullopt;
  std::optional<ClipboardImage> out;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  if (w > 0 && h > 0 && beyond_decoder_limits(uint64_t(w), uint64_t(h))) {
    out = ClipboardImage{static_cast<uint32_t>(w), static_cast<uint32_t>(h), {}};
  } else if (w > 0 && h > 0 && gdk_pixbuf_get_bits_per_sample(pb) == 8 && (channels == 3 || channels == 4)) {
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    ClipboardImage img{static_cast<uint32_t>(w), static_cast<uint32_t>(h), {}};
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      const guchar* row = px + size_t(y) * stride;
      uint8_t* dst = img.rgba.data() + size_t(y) * w * 4;
      for (int x = 0; x < w; ++x, row += channels, dst += 4) {
        dst[0] = row[0], dst[1] = row[1], dst[2] = row[2];
        dst[3] = channels == 4 ? row[3] : 255;
      }
    }
    out = std::move(img);
  }
  g_object_unref(pb);
  return out;
}

std::optional<std::string> clipboard_text() {
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // The bytes as offered, so that text that is not valid UTF-8 still pastes (the paste
  // replaces what is invalid); GTK's own conversion gives nothing for it.
  if (GtkSelectionData* data = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern_static_string("UTF8_STRING"))) {
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    std::optional<std::string> raw;
    if (bytes && length > 0 && gtk_selection_data_get_format(data) == 8)
      raw = std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    gtk_selection_data_free(data);
    if (raw) return raw;
  }
  gchar* text = gtk_clipboard_wait_for_text(cb);
  if (!text) return std::nullopt;
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace

std::string case_insensitive_pattern(std::string_view extension) {
  std::string p = "*.";
  for (char c : extension) {
    char lo = ascii_lower(c), up = ascii_upper(c);
    if (lo == up) p += c;
    else p += std::string{'[', lo, up, ']'};
  }
  return p;
}

std::filesystem::path with_save_extension(const std::filesystem::path& chosen, const FileDialogRequest& request) {
  std::string ext = std::filesystem::path(request.default_name).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  if (ext.empty() && !request.filters.empty() && !request.filters[0].extensions.empty())
    ext = request.filters[0].extensions[0];
  if (ext.empty()) return chosen;
  std::string has = lower(chosen.extension().string());
  if (!has.empty()) {
    has.erase(0, 1);
    if (has == lower(ext)) return chosen;
    for (const auto& f : request.filters)
      for (const auto& e : f.extensions)
        if (has == lower(e)) return chosen;
  }
  std::filesystem::path out = chosen;
  out += "." + ext;
  return out;
}

bool start_gtk(bool x11_only) {
  if (gtk_state) return gtk_state > 0;
  gtk_disable_setlocale();  // before gtk_init: numbers stay "4.5" whatever the locale
  if (x11_only) gdk_set_allowed_backends("x11");
  gtk_state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
#ifdef GDK_WINDOWING_X11
  if (gtk_state > 0)
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, make_transient, nullptr, nullptr);
#endif
  return gtk_state > 0;
}

Desktop gtk_desktop(SDL_Window* window, DialogGiveUp give_up_when) {
  give_up = give_up_when;
  bool x11 = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    x11 = true;
    parent_xid = static_cast<unsigned long>(info.info.x11.window);
  }
  auto dialog = [x11](auto run) {
    return [x11, run](auto&&... args) -> std::optional<std::filesystem::path> {
      if (!start_gtk(x11)) return std::nullopt;
      std::optional<std::filesystem::path> chosen;
      {
        GiveUpWatch watch;
        chosen = run(args...);
      }
      drop_queued_input();
      return chosen;
    };
  };
  Desktop d;
  d.open_file = dialog([](const FileDialogRequest& r) { return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, r); });
  d.save_file = dialog([](const FileDialogRequest& r) { return save_dialog(r); });
  d.pick_folder = dialog([](const FileDialogRequest& r) {
    FileDialogRequest folder_only;  // filters would hide the folders
    folder_only.start_folder = r.start_folder;
    return run_chooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, folder_only);
  });
  d.clipboard_image = [x11] { return start_gtk(x11) ? clipboard_image() : std::nullopt; };
  d.clipboard_text = [x11] { return start_gtk(x11) ? clipboard_text() : std::nullopt; };
  return d;
}

}  // namespace vx
