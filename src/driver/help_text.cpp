#include "driver/help_text.h"

#include <string>

#include "platform/names.h"
#include "platform/system_help.h"
#include "vorn_version.h"

void write_help_text(OutStream& out) {
    std::string_view help = system_help_text();
    out_plain(out, help.data(), help.size());
}

void write_version_text(OutStream& out) {
    std::string text = std::string("vorn ") + vorn_version + "\n";
    out_plain(out, text.data(), text.size());
}

void write_unknown_option(OutStream& out, const std::string& argument) {
    // The argument is shown as a name is: on a terminal no byte of it acts as a control.
    const std::string name = shown_name(argument);
    constexpr char before[] = "vorn: unknown option '";
    constexpr char after[] = "' (vorn --help lists the options)\n";
    out_plain(out, before, sizeof before - 1);
    out_outside_text(out, name.data(), name.size());
    out_plain(out, after, sizeof after - 1);
}
