#include "system/names.h"

const char folder_separator = '\\';

SplitPath split_path(const std::string& path) { return split_windows_path(path); }

// "/" begins a switch here, whatever follows it.
bool is_path_argument(const char*) { return false; }
