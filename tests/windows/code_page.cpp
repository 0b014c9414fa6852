// Exits with 0 when the process's ANSI code page is the one given: wine takes
// it from the locale, and the Windows tests under wine need both 1252 and 932.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    unsigned long expected = std::strtoul(argv[1], nullptr, 10);
    unsigned long actual = GetACP();
    std::printf("ANSI code page %lu, expected %lu\n", actual, expected);
    return actual == expected ? 0 : 1;
}
