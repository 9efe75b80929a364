#pragma once
// The questions the running installation asks: each under a caption from the
// language tables, and the quit question, asked when the user turns down a request
// of the running installation (a volume asked for, the progress dialog's cancel
// button).

#include "installer/run_state.h"

// Asks `text` under language string `caption`; the button pressed.
Answer ask_with_caption(RunState& run, const String& text, std::int32_t caption, Buttons buttons, Icon icon);

// Yes/No questions: true for Yes. The text is `text` or language string `text`.
bool ask_yes(RunState& run, const String& text, std::int32_t caption, Icon icon);
bool ask_yes(RunState& run, std::int32_t text, std::int32_t caption, Icon icon);

// Asks whether to quit (language strings 28 and 20), Yes/No with the question icon.
// True when the user wants to quit: the caller then ends the run.
bool confirm_cancel(RunState& run);
