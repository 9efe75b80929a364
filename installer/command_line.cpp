#include "installer/command_line.h"

#include <utility>

bool parse_command_line(String rest, CommandLine& into, String& complaint) {
    for (int atoms = 0; atoms < max_command_line_atoms && !rest.is_empty(); ++atoms) {
        String atom;
        rest.take_token(atom);
        if (atom.is_empty())
            break;
        const char* problem = "Unexpected command line parameter:\n";
        if (atom.remove_leading_switch()) {
            if (atom.is_empty())
                continue; // a lone switch character
            problem = nullptr;
            // Where the value goes; one pair of enclosing double quotes is removed,
            // except from /r's, which has lost its opening one already.
            String* value = nullptr;
            bool unquote = true;
            if (atom.compare("A", false, 0x7FFFFFFF) == 0) {
                into.automatic = true;
            } else if (atom.strip_prefix("D:", 0x7FFFFFFF)) {
                value = &into.install_directory;
            } else if (atom.strip_prefix("N:", 0x7FFFFFFF)) {
                value = &into.product_name;
            } else if (atom.strip_prefix("U", 0x7FFFFFFF)) {
                into.uninstall_requested = true;
                if (atom.remove_leading_char(':'))
                    value = &into.uninstall_name;
            } else if (atom.strip_prefix("R:\"", 0x7FFFFFFF)) {
                atom.remove_trailing_char('"');
                value = &into.run_after;
                unquote = false;
            } else {
                problem = "Illegal command line atom:\n";
            }
            if (value != nullptr) {
                if (unquote)
                    atom.unquote('"');
                *value = std::move(atom);
            }
        }
        if (problem != nullptr) {
            complaint = problem;
            complaint.append(atom);
            return false;
        }
    }
    return true;
}
