// ui/app/desktop_gtk.h: the program's desktop services, from GTK 3.
//
// File dialogs are GtkFileChooserNative (through the desktop portal when sandboxed), the
// clipboard is GtkClipboard. GTK starts on first use, with the C number format kept (GTK
// would otherwise take LC_NUMERIC from the environment, and ImGui would print "4,5") and,
// while SDL runs on X11, on GDK's X11 backend. Without a display every service answers
// nothing. Main (UI) thread only.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/app/desktop.h"

struct SDL_Window;

namespace vx {

// The services, with each dialog transient for `window` (when it is an X11 window) and the
// input the window queued while a dialog was open (key and button presses, text) dropped
// afterwards: the user was typing into the dialog, not the book. While a dialog is open,
// `give_up` (when given) is asked ten times a second; once it says true, the dialog and any
// question it asked are cancelled, and no further dialog opens while it stays true.
Desktop gtk_desktop(SDL_Window* window, DialogGiveUp give_up = nullptr);

// Starts GTK once; true while it runs. `x11_only` restricts GDK to its X11 backend.
bool start_gtk(bool x11_only);

// ---- Pieces of the dialogs, for tests ----

// A glob matching the extension in any letter case: "pdf" gives "*.[pP][dD][fF]" (GTK's
// patterns are case-sensitive on Linux).
std::string case_insensitive_pattern(std::string_view extension);
// The chosen save path with the request's extension appended when its name has none of the
// request's extensions (in any case): "Issue.1" becomes "Issue.1.orrincomic". The extension
// is the default name's, else the first filter's; with neither, the path is kept.
std::filesystem::path with_save_extension(const std::filesystem::path& chosen, const FileDialogRequest& request);

}  // namespace vx
