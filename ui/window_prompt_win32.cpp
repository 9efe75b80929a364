#include "ui/window_prompt.h"

#include "core/fatal.h"
#include "core/win32.h"

namespace {

// The icons' styles are 0x10 apart in the order of Icon, and the first two button
// sets' styles are their own values.
static_assert(MB_ICONERROR == 0x10 && MB_ICONQUESTION == 0x20 && MB_ICONWARNING == 0x30 &&
                  MB_ICONINFORMATION == 0x40,
              "icon styles");
static_assert(MB_OK == 0 && MB_OKCANCEL == 1, "button styles");

UINT style_of(Buttons buttons, Icon icon) {
    const UINT style = buttons == Buttons::yes_no ? MB_YESNO : static_cast<UINT>(buttons);
    return style | static_cast<UINT>(icon) << 4;
}

} // namespace

Answer WindowPrompt::ask(const String& text, const String& caption, Buttons buttons, Icon icon) {
    int pressed = MessageBoxA(static_cast<HWND>(owner_window(windows_)), text.c_str(), caption.c_str(),
                              style_of(buttons, icon));
    // The answers carry the button ids.
    if (pressed == IDOK || pressed == IDYES || pressed == IDNO)
        return static_cast<Answer>(pressed);
    // Closed without a button (or no box could be shown): the way out.
    return buttons == Buttons::yes_no ? Answer::no : Answer::cancel;
}

DialogTexts& WindowPrompt::texts() {
    if (texts_ == nullptr)
        internal_fatal("ui", __LINE__); // a dialog asked for before the texts were given
    return *texts_;
}

int WindowPrompt::choose_language() {
    return ::choose_language(windows_, texts());
}

bool WindowPrompt::show_licence(const String& page) {
    return ::show_licence(windows_, texts(), page);
}

bool WindowPrompt::show_readme(const String& page) {
    return ::show_readme(windows_, texts(), page);
}

bool WindowPrompt::choose_directory(String& directory) {
    return ::choose_directory(windows_, texts(), directory);
}

void WindowPrompt::open_progress(bool cancel_disabled) {
    ::open_progress(windows_, texts(), cancel_disabled);
}

void WindowPrompt::close_progress() {
    ::close_progress(windows_);
}

bool WindowPrompt::set_progress_text(const String& text) {
    return ::set_progress_text(windows_, text);
}

bool WindowPrompt::set_progress(int position) {
    return ::set_progress(windows_, position);
}
