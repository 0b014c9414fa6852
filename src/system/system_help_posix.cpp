/*
 * Supplies the POSIX wording for the parts of --help that differ by system. One function fills a
 * SystemHelp with string literals, so the views it returns stay valid for the whole run and the
 * call allocates nothing.
 */
#include "system/system_help.h"

SystemHelp system_help() {
    SystemHelp help;
    help.program = "vorn";
    help.patterns = "  'PATTERN'  a name with * and ?, quoted so that vorn expands it: the\n"
                    "             regular files of that folder whose names end in .RCP or .R36\n"
                    "             in any case, hidden ones left out, sorted by name. Any other\n"
                    "             extension is searched as .*: 'vorn SONG' lists SONG.RCP and\n"
                    "             SONG.R36. Unquoted, the shell expands it, and each name is\n"
                    "             listed in full.\n"
                    "  FOLDER/    the songs of a folder, as 'FOLDER/*' finds them; 'vorn songs'\n";
    help.standard_input = "             unzip -p SONGS.ZIP A.RCP | vorn -\n";
    // The shell treats an unquoted /? as a pattern: with a folder /a present it would pass /a
    // instead of the switch.
    help.help_switch = "  /H, /?    the usage text in Japanese on standard error (quote '/?')\n"
                       "An argument that begins with / and holds another / is a path\n"
                       "(/home/me/SONG.RCP), not a switch.\n";
    help.recursive_example = "               vorn --recursive 'music/*.RCP'\n";
    help.cp932_where = "               on a terminal too; of --utf8 and --cp932 the later holds\n";
    help.html_example = "               vorn --html pages SONGS/\n";
    // Starts in mid-sentence because it ends a paragraph begun elsewhere, so its first words must
    // still follow on from that text.
    help.encoding = "line ends. On a terminal whose locale's character set is UTF-8, or with\n"
                    "--utf8, they are UTF-8 with LF line ends. Names typed in UTF-8 find names\n"
                    "stored in Shift_JIS.\n";
    help.manual = "The manual: man vorn\n";
    return help;
}
