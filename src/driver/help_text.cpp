#include "driver/help_text.h"

#include "vorn_version.h"

void write_help_text(OutStream& out) {
    // Plain ASCII, so that it reads the same in code page 932 and in UTF-8;
    // no line is wider than 79 columns.
    static constexpr char help[] =
        "Usage: vorn [switches] FILE...\n"
        "Print a plain-text listing of RCP song files (.RCP, .R36): the song header,\n"
        "every track header and one line per event. Song files are only read.\n"
        "\n"
        "FILE is a file name or a pattern with * and ?. Quote a pattern ('*.RCP') to\n"
        "have vorn expand it: it then finds the regular files of that folder whose\n"
        "names end in .RCP or .R36 in any case, leaves out hidden files and lists\n"
        "them sorted by name. An extension other than .RCP or .R36 is searched as\n"
        ".*, so 'vorn SONG' lists SONG.RCP and SONG.R36. Each FILE is listed in\n"
        "turn with its own search.\n"
        "\n"
        "Switches begin with / or -; only the letter counts, in either case, and\n"
        "they hold for every FILE wherever they stand:\n"
        "  /Tn       list only the n-th track block of each file (1 to 36);\n"
        "            /T or /T0 lists the song header only\n"
        "  /Mn1-n2   list only measures n1 to n2: /M5 is measure 5, /M5- from 5\n"
        "            to the end, /M-12 from 1 to 12\n"
        "  /S        channel notation for S-MPU interfaces (ports A and B)\n"
        "  /D        an extra column with the raw bytes of every event and the\n"
        "            offset of each measure in its track block\n"
        "  /H, /?    the usage text in Japanese on standard error (quote '/?')\n"
        "\n"
        "Long options, anywhere among the arguments:\n"
        "  --help     this text, and nothing listed\n"
        "  --version  the version, and nothing listed\n"
        "  --utf8     write both streams in UTF-8 with LF line ends\n"
        "  --json     JSON Lines in place of the listing: one object a line for\n"
        "             each file, song, track and event, in UTF-8\n"
        "Any other argument that begins with -- is passed over.\n"
        "\n"
        "Encoding: written to a file or a pipe, the listing and the messages are\n"
        "code page 932 (Shift_JIS), the encoding of the songs' own texts, with CR LF\n"
        "line ends. On a terminal whose locale is UTF-8, or with --utf8, they are\n"
        "UTF-8 with LF line ends.\n"
        "\n"
        "Exit status: 0 when every FILE found at least one .RCP or .R36 file, or\n"
        "after /H, /?, --help or --version; 1 when no FILE was given, a FILE found\n"
        "none, or the listing could not be written.\n"
        "\n"
        "The manual: man vorn\n";
    out_write(out, help, sizeof help - 1);
}

void write_version_text(OutStream& out) {
    out_text(out, "vorn ");
    out_text(out, vorn_version);
    out_text(out, "\n");
}
