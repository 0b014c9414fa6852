/*
 * Supplies the wording for Windows command lines: one function points each SystemHelp field at a
 * string literal, which outlives the returned struct.
 */
#include "system/system_help.h"

SystemHelp system_help() {
    SystemHelp help;
    help.program = "vorn.exe";
    help.patterns = "  PATTERN    a name with * and ?, which vorn.exe expands: the normal,\n"
                    "             read-only and archived files of that folder whose names end\n"
                    "             in .RCP or .R36 in any case, sorted by name. Any other\n"
                    "             extension is searched as .*: vorn.exe SONG lists SONG.RCP and\n"
                    "             SONG.R36. Put a name with spaces in double quotes:\n"
                    "             vorn.exe \"My Songs\\*.RCP\"\n"
                    "  FOLDER\\    the songs of a folder, as FOLDER\\* finds them; vorn.exe songs\n";
    help.standard_input = "             vorn.exe - < SONG.RCP\n";
    help.help_switch = "  /H, /?    the usage text in Japanese on standard error\n";
    help.recursive_example = "               vorn.exe --recursive music\\*.RCP\n";
    help.cp932_where = "               to a console too; of --utf8 and --cp932 the later holds\n";
    // The three backslashes are one escaped backslash, then the line feed.
    help.html_example = "               vorn.exe --html pages SONGS\\\n";
    help.encoding = "line ends; with --utf8 they are UTF-8 with LF line ends. A console shows\n"
                    "the Japanese text whatever its code page.\n";
    help.manual = "The manual: vorn.html beside vorn.exe\n";
    return help;
}
