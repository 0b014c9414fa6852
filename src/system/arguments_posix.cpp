/*
 * Copies argv into owned strings, then takes their pointers once the vector no longer grows.
 */
#include "system/arguments.h"

void read_arguments(int argc, const char* const* argv, ProgramArguments& arguments) {
    arguments.texts.assign(argv, argv + argc);
    arguments.pointers.clear();
    for (const std::string& text : arguments.texts) arguments.pointers.push_back(text.c_str());
    arguments.pointers.push_back(nullptr);
}
