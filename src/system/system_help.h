#pragma once

#include <string_view>

// The paragraphs of the answer to --help that are this system's own: how the
// users of this system call the program, quote a pattern and write a folder,
// and where the manual is. The rest of the text is the same everywhere
// (write_help_text). Each is plain ASCII, whole lines of at most 79 columns,
// each ended by LF, except `program`, a word within lines.
struct SystemHelp {
    std::string_view program;            // the command as typed
    std::string_view patterns;           // FILE's PATTERN and FOLDER kinds
    std::string_view standard_input;     // the example of FILE '-'
    std::string_view help_switch;        // the /H line, and what / means here
    std::string_view recursive_example;  // the example of --recursive
    std::string_view cp932_where;        // where --cp932 holds besides a file
    std::string_view html_example;       // the example of --html
    std::string_view encoding;           // the end of the Encoding paragraph
    std::string_view manual;             // the last line: where the manual is
};

SystemHelp system_help();
