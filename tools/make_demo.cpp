// Writes the demo song that the README lists: make_demo examples/DEMO.RCP
#include <cstdio>

#include "song_builder/rcp_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUTPUT.RCP\n");
        return 2;
    }
    write_file(argv[1], demo_song());
    return 0;
}
