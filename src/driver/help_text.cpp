/*
 * Writes the program's fixed texts and its one-line option errors to the stream the caller passes.
 * Fixed wording goes out through out_plain; a caller's text passes through shown_name first.
 */
#include "driver/help_text.h"

#include <cstring>
#include <string>

#include "driver/parse_options.h"
#include "system/names.h"
#include "system/system_help.h"
#include "vorn_version.h"

void write_help_text(OutStream& out) {
    std::string_view help = system_help_text();
    out_plain(out, help.data(), help.size());
}

void write_version_text(OutStream& out) {
    std::string text = std::string("vorn ") + vorn_version + "\n";
    out_plain(out, text.data(), text.size());
}

void write_named_error(OutStream& out, const char* before, const std::string& name, const char* after) {
    // The name is shown as a name is: on a terminal no byte of it acts as a control.
    const std::string shown = shown_name(name);
    // The fixed parts are measured with strlen, so both must be non-null and zero-terminated; only
    // the name goes through out_outside_text.
    out_plain(out, before, std::strlen(before));
    out_outside_text(out, shown.data(), shown.size());
    out_plain(out, after, std::strlen(after));
}

void write_unknown_option(OutStream& out, const std::string& argument) {
    write_named_error(out, "vorn: unknown option '", argument, "' (vorn --help lists the options)\n");
}

void write_bad_jobs(OutStream& out, const std::string& typed) {
    // The upper limit comes from max_jobs, so the message follows that constant when it changes.
    std::string text = "vorn: '" + shown_name(typed) + "': --jobs takes a number from 1 to " +
                       std::to_string(max_jobs) + " (vorn --help lists the options)\n";
    out_plain(out, text.data(), text.size());
}
