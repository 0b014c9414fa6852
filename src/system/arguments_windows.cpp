#include "system/arguments.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "system/wide_text_windows.h"

namespace {

struct LocalMemory {
    LPWSTR* block;
    ~LocalMemory() {
        if (block != nullptr) LocalFree(block);
    }
};

}  // namespace

// argv is in the ANSI code page, which loses every character it lacks; the
// UTF-16 command line has them all.
void read_arguments(int argc, const char* const* argv, ProgramArguments& arguments) {
    int count = 0;
    LocalMemory wide{CommandLineToArgvW(GetCommandLineW(), &count)};
    if (wide.block != nullptr) {
        arguments.texts.clear();
        for (int i = 0; i < count; ++i) arguments.texts.push_back(wide_to_utf8(wide.block[i]));
    } else {
        arguments.texts.assign(argv, argv + argc);
    }
    arguments.pointers.clear();
    for (const std::string& text : arguments.texts) arguments.pointers.push_back(text.c_str());
    arguments.pointers.push_back(nullptr);
}
