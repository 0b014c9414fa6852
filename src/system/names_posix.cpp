/*
 * Applies the POSIX path rules: "/SONG.RCP" counts as a switch, "/home/SONG.RCP" as a path.
 */
#include <cstring>

#include "system/names.h"

const char folder_separator = '/';

SplitPath split_path(const std::string& path) { return split_posix_path(path); }

bool is_path_argument(const char* argument) {
    return argument[0] == '/' && std::strchr(argument + 1, '/') != nullptr;
}
