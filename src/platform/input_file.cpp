/*
 * Wraps fopen's result in its owner; after a failure the closer never runs.
 */
#include "platform/input_file.h"

InputFile open_input(const std::string& path) { return InputFile(std::fopen(path.c_str(), "rb")); }
