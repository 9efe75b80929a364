#include "installer/confirm_cancel.h"

Answer ask_with_caption(RunState& run, const String& text, std::int32_t caption, Buttons buttons, Icon icon) {
    return run.prompt->ask(text, language_string(run, caption), buttons, icon);
}

bool ask_yes(RunState& run, const String& text, std::int32_t caption, Icon icon) {
    return ask_with_caption(run, text, caption, Buttons::yes_no, icon) == Answer::yes;
}

bool ask_yes(RunState& run, std::int32_t text, std::int32_t caption, Icon icon) {
    return ask_yes(run, language_string(run, text), caption, icon);
}

bool confirm_cancel(RunState& run) {
    return ask_yes(run, string_cancel_question, string_question_caption, Icon::question);
}
