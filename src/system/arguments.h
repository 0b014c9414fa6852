#pragma once

#include <string>
#include <vector>

// The program's arguments, its name first, in the form the rest of the
// program reads: on Windows read in UTF-16 and held in UTF-8, so that a name
// typed on a console of any code page is found; elsewhere argv as the system
// gave it.
struct ProgramArguments {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;  // into texts, ended by a null pointer, as argv is
};

void read_arguments(int argc, const char* const* argv, ProgramArguments& arguments);
