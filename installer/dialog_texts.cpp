#include "installer/dialog_texts.h"

LanguageStringNumber language_string_number(DialogText which) {
    // In the order of DialogText.
    static constexpr unsigned char numbers[] = {
        string_button_continue, string_button_cancel,   string_directory_caption, string_directory_label,
        string_button_browse,   string_licence_caption, string_licence_accept,    string_licence_decline,
        string_licence_label,   string_readme_caption,  string_readme_label,      string_progress_caption,
        string_progress_label,  string_cancel_question, string_question_caption,
    };
    static_assert(sizeof numbers == static_cast<int>(DialogText::question_caption) + 1,
                  "one number per text");
    auto index = static_cast<unsigned>(which);
    if (index >= sizeof numbers)
        return string_button_continue;
    return static_cast<LanguageStringNumber>(numbers[index]);
}

String LanguageDialogTexts::text(DialogText which) {
    return language_string(tables_, product_name_, language_string_number(which));
}
