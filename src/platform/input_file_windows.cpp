#include "platform/input_file.h"

#include "platform/wide_text_windows.h"

// By the UTF-16 form of the name, which the UTF-8 form holds whole.
InputFile open_input(const std::string& path) {
    return InputFile(_wfopen(utf8_to_wide(path).c_str(), L"rb"));
}
