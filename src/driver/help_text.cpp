/*
 * Builds the program's own texts and writes them to the stream the caller passes: help, version
 * and one-line complaints about the command line. The help is pieced together in memory from
 * wording common to all systems and the parts that system_help() supplies, then written in one
 * call. Text typed by the user goes through shown_name before it reaches a stream.
 */
#include "driver/help_text.h"

#include <cstring>
#include <string>

#include "driver/parse_options.h"
#include "system/names.h"
#include "system/system_help.h"
#include "vorn_version.h"

void write_help_text(OutStream& out) {
    // One text for every system; the paragraphs where the systems differ
    // (quoting, folders, the console, the manual) are the system's own.
    const SystemHelp own = system_help();
    // The order of the appends is the order on the screen. Several shared literals stop in the
    // middle of a sentence or at a colon, and the system's part that follows has to carry on from
    // there, so neither side can be reworded alone.
    std::string help;
    help.append("Usage: ").append(own.program).append(" [switches] [--] FILE...\n");
    help.append("Print a plain-text listing of RCP song files (.RCP, .R36): the song header,\n"
                "every track header and one line per event. Song files are only read.\n"
                "\n"
                "FILE is one of:\n"
                "  SONG.RCP   a name in full, with .RCP or .R36 in any case: that file alone\n");
    // This part must leave its last sentence open: the next literal goes on with "too, when no
    // songs.RCP ..." and is already indented to the column of the descriptions.
    help.append(own.patterns);
    help.append("             too, when no songs.RCP or songs.R36 lies beside the folder\n"
                "  -          one song read from standard input, listed as -:\n");
    help.append(own.standard_input);
    help.append("Each FILE is listed in turn with its own search.\n"
                "\n"
                "Switches begin with / or -; only the letter counts, in either case, and\n"
                "they hold for every FILE wherever they stand:\n"
                "  /Tn       list only the n-th track block of each file (1 to 36);\n"
                "            /T or /T0 lists the song header only\n"
                "  /Mn1-n2   list only measures n1 to n2: /M5 is measure 5, /M5- from 5\n"
                "            to the end, /M-12 from 1 to 12\n"
                "  /S        channel notation for S-MPU interfaces (ports A and B)\n"
                "  /D        an extra column with the raw bytes of every event and the\n"
                "            offset of each measure in its track block\n");
    // The next literal begins with the newline that makes the blank line before the long options,
    // so this part has to end its own last line.
    help.append(own.help_switch);
    help.append("\n"
                "Long options, anywhere among the arguments:\n"
                "  --recursive  search each FILE's folder and all its subfolders for the\n"
                "               same names; hidden folders and links to folders are not\n"
                "               entered. FILE NAME shows the path below the FILE's folder:\n");
    help.append(own.recursive_example);
    help.append("  --utf8       write both streams in UTF-8 with LF line ends\n"
                "  --cp932      write both streams in code page 932 with CR LF line ends,\n");
    // Finishes the sentence on --cp932, which the literal above leaves at a comma.
    help.append(own.cp932_where);
    help.append("  --json       JSON Lines in place of the listing: one object a line for\n"
                "               each file, song, track and event, in UTF-8\n"
                "  --html DIR   in place of the listing, DIR/index.html, a catalogue of every\n"
                "               file, and one page per song (DIR/0001.html...) with its\n"
                "               header and a piano roll of its tracks:\n");
    help.append(own.html_example);
    // The limits of --jobs, 1 to 256 and at most 8 by default, are typed out in this literal,
    // whereas write_bad_jobs prints max_jobs. A change to the constants does not reach this text.
    help.append("               DIR is made when missing; earlier pages of vorn in it are\n"
                "               replaced, other files are never overwritten\n"
                "  --jobs N     list the files on N threads at once (1 to 256): this one\n"
                "               finds and writes them in the same order, N-1 lay them out\n"
                "               (a large song a track at a time, --html a page at a time);\n"
                "               default: a thread a processor the process may use, at\n"
                "               most 8; fewer where memory or files run short\n"
                "  --help       this text, and nothing listed\n"
                "  --version    the version, and nothing listed\n"
                "  --           every later argument is a FILE, even one that begins with\n");
    // With "vorn" as own.program the line ends in "vorn -- -X.RCP".
    help.append("               - or /: ").append(own.program).append(" -- -X.RCP\n");
    help.append("\n"
                "Encoding: written to a file or a pipe, the listing and the messages are\n"
                "code page 932 (Shift_JIS), the encoding of the songs' own texts, with CR LF\n");
    help.append(own.encoding);
    help.append("\n"
                "Exit status: 0 when every FILE found at least one .RCP or .R36 file, or\n"
                "after /H, /?, --help or --version; 1 when no FILE was given, a FILE found\n"
                "none, or the listing, a page or a message could not be written; 2 for a long\n");
    // The program's name falls inside the sentence on exit status 2, so that sentence is spread
    // over three appends.
    help.append("option that ").append(own.program).append(" does not know, an option without its value, a bad\n");
    help.append("--jobs, or --json with --html, and nothing is listed.\n"
                "\n");
    // Nothing is appended after this part, so the line end that closes the whole help has to come
    // from it.
    help.append(own.manual);
    out_plain(out, help.data(), help.size());
}

void write_version_text(OutStream& out) {
    // The first literal is made a std::string so that + joins text; a version of 1.2.3 gives "vorn
    // 1.2.3" and a newline.
    std::string text = std::string("vorn ") + vorn_version + "\n";
    out_plain(out, text.data(), text.size());
}

// Both `before` and `after` must be null-terminated, as strlen measures them, and no line end is
// added to what `after` holds. The name goes out by out_outside_text, apart from the program's own
// words.
void write_named_error(OutStream& out, const char* before, const std::string& name, const char* after) {
    // The name is shown as a name is: on a terminal no byte of it acts as a control.
    const std::string shown = shown_name(name);
    out_plain(out, before, std::strlen(before));
    out_outside_text(out, shown.data(), shown.size());
    out_plain(out, after, std::strlen(after));
}

void write_unknown_option(OutStream& out, const std::string& argument) {
    // For --foo the line reads: vorn: unknown option '--foo' (vorn --help lists the options).
    write_named_error(out, "vorn: unknown option '", argument, "' (vorn --help lists the options)\n");
}

void write_bad_jobs(OutStream& out, const std::string& typed) {
    // With `typed` as "--jobs 300" the line starts "vorn: '--jobs 300': --jobs takes a number from
    // 1 to", and the upper limit follows from max_jobs, the one place here where it is not typed
    // out.
    std::string text = "vorn: '" + shown_name(typed) + "': --jobs takes a number from 1 to " +
                       std::to_string(max_jobs) + " (vorn --help lists the options)\n";
    out_plain(out, text.data(), text.size());
}
