// UTF-8 output: with --utf8 into a file or a pipe, the code page 932 listing
// as `iconv -f CP932 -t UTF-8` gives it with LF line ends and U+FFFD where
// iconv would stop; on a terminal on its own when the locale names UTF-8,
// each stream deciding for itself; and the output stream's conversion at the
// edges of its buffer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/pseudo_terminal.h"
#include "output/output.h"
#include "song_builder/rcp_builder.h"

extern char** environ;

namespace {

const std::string fffd = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Every CR LF made LF.
std::string lf(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

bool has_iconv_cp932() {
    return iconv_cp932_to_utf8("\x82\xA0") == std::optional<std::string>("\xE3\x81\x82");  // あ
}

// A folder holding the demo song as DEMO.RCP.
std::string demo_dir() {
    std::string dir = make_temp_dir();
    write_file(dir + "/DEMO.RCP", read_file(std::string(VORN_SOURCE_DIR) + "/examples/DEMO.RCP"));
    return dir;
}

// The sanitizers read their options from the environment; a child given an
// environment of its own keeps them.
std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
    std::vector<std::string> environment = settings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string text = *variable;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0 || text.rfind("UBSAN_OPTIONS=", 0) == 0)
            environment.push_back(text);
    }
    return environment;
}

}  // namespace

// ---- --utf8 into files and pipes.

TEST(Utf8Output, DemoSongAsIconvConvertsTheCodePage932Listing) {
    if (!has_iconv_cp932()) GTEST_SKIP() << "no iconv with a CP932 converter here";
    std::string dir = demo_dir();
    for (const std::vector<std::string>& switches :
         {std::vector<std::string>{}, {"/D"}, {"/S", "/T1"}, {"/M2-3"}}) {
        std::vector<std::string> args = switches;
        args.push_back("DEMO.RCP");
        RunResult cp932 = run_vorn(args, dir);
        args.push_back("--utf8");
        RunResult utf8 = run_vorn(args, dir);
        ASSERT_EQ(cp932.status, 0);
        std::optional<std::string> converted = iconv_cp932_to_utf8(cp932.out);
        ASSERT_TRUE(converted.has_value());
        EXPECT_EQ(utf8.status, 0);
        EXPECT_EQ(utf8.err, "");
        EXPECT_EQ(utf8.out, lf(*converted));
        EXPECT_EQ(utf8.out.find('\r'), std::string::npos);
    }
}

TEST(Utf8Output, ThroughAPipe) {
    if (!has_iconv_cp932()) GTEST_SKIP() << "no iconv with a CP932 converter here";
    std::string dir = demo_dir();
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    int err_fd = anonymous_file();
    StartedProgram program = start_vorn({"--utf8", "DEMO.RCP", "MISSING.RCP"}, dir, pipe_fds[1], err_fd);
    close(pipe_fds[1]);
    std::string piped = read_all(pipe_fds[0]);
    close(pipe_fds[0]);
    ProgramEnd end = wait_vorn(program);
    lseek(err_fd, 0, SEEK_SET);
    std::string err = read_all(err_fd);
    close(err_fd);
    EXPECT_EQ(end.status, 1);
    std::optional<std::string> converted = iconv_cp932_to_utf8(run_vorn({"DEMO.RCP"}, dir).out);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(piped, lf(*converted));
    // --utf8 sets the message stream too.
    std::optional<std::string> message = iconv_cp932_to_utf8(not_found("MISSING.RCP"));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(err, lf(*message));
}

namespace {

// A song whose texts hold the unassigned pair 0x85 0x40, once in the title,
// the memo and a track comment, and in the title a first byte whose next
// byte cannot be its second byte (0x81 before "0"). Its file name is not
// UTF-8 and so is shown as its bytes: "SJIS", the first byte 0x95 alone, ".RCP".
const std::string odd_name = "SJIS\x95.RCP";

Bytes odd_song() {
    SongBuilder song;
    song.title("PAIR\x85\x40LONE\x81" "0END");
    song.memo(0, "MEMO \x85\x40 LINE");
    TrackBuilder& track = song.add_track();
    track.comment = "TRACK \x85\x40";
    for (int i = 0; i < 200; ++i) track.note(static_cast<std::uint8_t>(48 + i % 24), 24, 20, 90);
    track.measure_end().end();
    song.add_track().note(60, 48, 40, 100).measure_end().end();
    song.track_count(2);
    return song.bytes();
}

}  // namespace

TEST(Utf8Output, UnmappedBytesBecomeTheReplacementCharacterAndTheListingGoesOn) {
    if (!has_iconv_cp932()) GTEST_SKIP() << "no iconv with a CP932 converter here";
    std::string dir = make_temp_dir();
    write_file(dir + "/" + odd_name, odd_song());
    RunResult cp932 = run_vorn({odd_name}, dir);
    ASSERT_EQ(cp932.status, 0);
    ASSERT_EQ(cp932.err, "");
    // The title is cleaned first: the lone first byte and the byte after it are blanked.
    ASSERT_EQ(count_of(cp932.out, "\r\nTITLE:PAIR\x85\x40LONE  END\r\n"), 1u);
    ASSERT_EQ(count_of(cp932.out, "\x85\x40"), 3u);
    ASSERT_EQ(count_of(cp932.out, "\x95"), 1u);
    EXPECT_FALSE(iconv_cp932_to_utf8(cp932.out).has_value()) << "iconv took the listing whole";

    // The expected text: iconv's for every other byte, U+FFFD for the pair
    // and for the lone 0x95, each marked by a byte the listing never holds.
    const char mark = '\x01';
    ASSERT_EQ(cp932.out.find(mark), std::string::npos);
    std::string marked;
    for (std::size_t i = 0; i < cp932.out.size(); ++i) {
        if (cp932.out.compare(i, 2, "\x85\x40") == 0) {
            marked += mark;
            ++i;
        } else if (cp932.out[i] == '\x95') {
            marked += mark;
        } else {
            marked += cp932.out[i];
        }
    }
    std::optional<std::string> converted = iconv_cp932_to_utf8(marked);
    ASSERT_TRUE(converted.has_value());
    std::string expected;
    for (char c : lf(*converted)) {
        if (c == mark)
            expected += fffd;
        else
            expected += c;
    }

    RunResult utf8 = run_vorn({"--utf8", odd_name}, dir);
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.err, "");
    EXPECT_EQ(utf8.out, expected);
    EXPECT_EQ(count_of(utf8.out, fffd), 4u);
    // The name keeps its width of 12 code page 932 bytes: 9, then 3 spaces.
    EXPECT_NE(utf8.out.find("\nFILE NAME :SJIS" + fffd + ".RCP   "), std::string::npos);
    EXPECT_EQ(count_of(utf8.out, ";***  Truck End  ***"), 2u);
}

// ---- On a terminal.

namespace {

struct TerminalRun {
    std::string terminal;  // what the terminal received
    std::string file;      // what the other stream's file received
    int status = -1;
};

// Runs the program with one stream on a terminal and the other in a file,
// in the environment `settings` and nothing else.
TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::string& dir,
                            const std::vector<std::string>& settings, bool listing_on_terminal) {
    Terminal terminal;
    int file_fd = anonymous_file();
    ChildSetup setup;
    setup.environment = environment_with(settings);
    StartedProgram program = listing_on_terminal ? start_vorn(args, dir, terminal.slave, file_fd, setup)
                                                 : start_vorn(args, dir, file_fd, terminal.slave, setup);
    TerminalRun run;
    run.terminal = terminal.read_until_closed();
    run.status = wait_vorn(program).status;
    lseek(file_fd, 0, SEEK_SET);
    run.file = read_all(file_fd);
    close(file_fd);
    return run;
}

std::string show(const std::vector<std::string>& settings) {
    std::string text = "environment:";
    for (const std::string& s : settings) {
        text += ' ';
        text += s;
    }
    return text;
}

}  // namespace

TEST(Utf8Output, TerminalWithAUtf8LocaleGetsUtf8) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    std::string dir = demo_dir();
    const std::string cp932 = run_vorn({"DEMO.RCP"}, dir).out;
    const std::string utf8 = run_vorn({"--utf8", "DEMO.RCP"}, dir).out;
    ASSERT_NE(cp932, utf8);
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> args;
        bool utf8;
    };
    const std::vector<std::string> demo = {"DEMO.RCP"};
    const Case cases[] = {
        {{"LANG=C.UTF-8"}, demo, true},
        {{"LANG=ja_JP.UTF-8"}, demo, true},
        {{"LANG=en_US.utf8"}, demo, true},
        {{"LANG=C"}, demo, false},
        {{"LANG=ja_JP.SJIS"}, demo, false},
        {{}, demo, false},
        // LC_ALL first, then LC_CTYPE, then LANG; an empty one is passed over.
        {{"LC_ALL=C.UTF-8", "LANG=C"}, demo, true},
        {{"LC_ALL=C", "LANG=C.UTF-8"}, demo, false},
        {{"LC_ALL=C", "LC_CTYPE=C.UTF-8"}, demo, false},
        {{"LC_CTYPE=C.UTF-8", "LANG=C"}, demo, true},
        {{"LC_CTYPE=C", "LANG=C.UTF-8"}, demo, false},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, demo, true},
        // A locale that is not installed here is judged by its name; "UTF-8"
        // alone is how macOS sets LC_CTYPE.
        {{"LANG=en_US.UTF-8"}, demo, true},
        {{"LC_CTYPE=UTF-8"}, demo, true},
        {{"LC_CTYPE=utf8", "LANG=C"}, demo, true},
        {{"LANG=ja_JP.eucJP"}, demo, false},
        {{"LC_ALL=UTF-8x"}, demo, false},
        // There too an empty one is passed over, and the first set one decides.
        {{"LC_ALL=", "LANG=en_US.UTF-8"}, demo, true},
        {{"LC_CTYPE=", "LANG=en_US.UTF-8"}, demo, true},
        {{"LC_ALL=", "LC_CTYPE=ja_JP.eucJP", "LANG=en_US.UTF-8"}, demo, false},
        // --utf8 whatever the locale; --cp932 on a terminal too; the later of the two holds.
        {{"LANG=C"}, {"--utf8", "DEMO.RCP"}, true},
        {{"LANG=C.UTF-8"}, {"--cp932", "DEMO.RCP"}, false},
        {{"LANG=C.UTF-8"}, {"--utf8", "--cp932", "DEMO.RCP"}, false},
        {{"LANG=C"}, {"--cp932", "--utf8", "DEMO.RCP"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.settings));
        TerminalRun run = run_on_terminal(c.args, dir, c.settings, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.file, "");
        EXPECT_TRUE(run.terminal == (c.utf8 ? utf8 : cp932))
            << "got " << run.terminal.size() << " bytes, first line " << testing::PrintToString(run.terminal.substr(0, 40));
    }
}

// An installed locale is what the C library says it is: two made here with
// localedef whose names say nothing of their character sets, one of UTF-8
// and one of EUC-JP.
TEST(Utf8Output, InstalledLocaleIsJudgedByTheCLibrary) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    const std::string locales = make_temp_dir();
    auto make = [&](const char* charmap, const char* name) {
        std::string command = std::string("localedef -i ja_JP -f ") + charmap + " '" + locales + "/" + name +
                              "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    if (!make("UTF-8", "xx_XX") || !make("EUC-JP", "yy_YY"))
        GTEST_SKIP() << "localedef cannot make locales from ja_JP here";
    std::string dir = demo_dir();
    const std::string cp932 = run_vorn({"DEMO.RCP"}, dir).out;
    const std::string utf8 = run_vorn({"--utf8", "DEMO.RCP"}, dir).out;
    const std::string path = "LOCPATH=" + locales;
    struct Case {
        std::vector<std::string> settings;
        bool utf8;
    };
    const Case cases[] = {
        {{path, "LC_ALL=xx_XX"}, true},
        {{path, "LANG=xx_XX"}, true},
        {{path, "LC_CTYPE=xx_XX", "LANG=C"}, true},
        {{path, "LC_ALL=yy_YY"}, false},
        {{path, "LC_CTYPE=yy_YY", "LANG=C.UTF-8"}, false},
        {{"LC_ALL=xx_XX"}, false},  // without LOCPATH it is not installed, and its name says nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.settings));
        TerminalRun run = run_on_terminal({"DEMO.RCP"}, dir, c.settings, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.terminal == (c.utf8 ? utf8 : cp932))
            << "got " << run.terminal.size() << " bytes, first line " << testing::PrintToString(run.terminal.substr(0, 40));
    }
}

// The program's own texts are no listing: on a terminal, UTF-8 or not, they
// are the same plain bytes with LF line ends as in a file.
TEST(Utf8Output, HelpVersionAndUnknownOptionOnATerminalAreThePlainText) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    std::string dir = demo_dir();
    const std::string help = run_vorn({"--help"}, dir).out;
    ASSERT_EQ(help.find('\r'), std::string::npos);
    const std::string unknown = "vorn: unknown option '--utf-8' (vorn --help lists the options)\n";
    for (const char* locale : {"LANG=C.UTF-8", "LANG=C"}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(run_on_terminal({"--help"}, dir, {locale}, true).terminal, help);
        EXPECT_EQ(run_on_terminal({"--version"}, dir, {locale}, true).terminal,
                  run_vorn({"--version"}, dir).out);
        TerminalRun error = run_on_terminal({"--utf-8"}, dir, {locale}, false);
        EXPECT_EQ(error.status, 2);
        EXPECT_EQ(error.terminal, unknown);
        EXPECT_EQ(error.file, "");
    }
}

TEST(Utf8Output, EachStreamDecidesForItself) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    std::string dir = demo_dir();
    const std::string cp932 = run_vorn({"DEMO.RCP"}, dir).out;
    const std::string utf8 = run_vorn({"--utf8", "DEMO.RCP"}, dir).out;
    const std::string nai = "\xE7\x84\xA1\xE3\x81\x84.RCP";  // 無い.RCP
    const std::vector<std::string> args = {"DEMO.RCP", nai};
    // "\nＲＣＰファイル[無い.RCP]が見つかりません。\n" in code page 932 and in UTF-8.
    const std::string message_cp932 = not_found("\x96\xB3\x82\xA2.RCP");
    const std::string message_utf8 =
        "\n\xEF\xBC\xB2\xEF\xBC\xA3\xEF\xBC\xB0\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB[" + nai +
        "]\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\n";

    // The listing into a file stays code page 932; the message on the terminal is UTF-8.
    TerminalRun errors_on_terminal = run_on_terminal(args, dir, {"LANG=C.UTF-8"}, false);
    EXPECT_EQ(errors_on_terminal.status, 1);
    EXPECT_TRUE(errors_on_terminal.file == cp932);
    EXPECT_EQ(errors_on_terminal.terminal, message_utf8);

    TerminalRun listing_on_terminal = run_on_terminal(args, dir, {"LANG=C.UTF-8"}, true);
    EXPECT_EQ(listing_on_terminal.status, 1);
    EXPECT_TRUE(listing_on_terminal.terminal == utf8);
    EXPECT_EQ(listing_on_terminal.file, message_cp932);

    TerminalRun c_locale = run_on_terminal(args, dir, {"LANG=C"}, false);
    EXPECT_TRUE(c_locale.file == cp932);
    EXPECT_EQ(c_locale.terminal, message_cp932);
}

// ---- Texts from the song and names on a terminal.

namespace {

// A song whose texts hold, after the first control byte (which the cleaning
// blanks), every other control byte, CR, LF, TAB, 0x7F and bytes that begin
// no character of code page 932.
Bytes song_of_control_texts() {
    SongBuilder song;
    song.track_count(1);
    song.title("\x01" "A\x1B[2J\x1B]0;x\x07" "\nB\rC\tD\x7F" "\x80\xA0\xFD\xFE\xFF" "\x82\xA0\xB1\x81");
    std::string memo = "\x01";
    for (char c = 0x02; c <= 0x1B; ++c) memo += c;
    song.memo(0, memo + "Z");
    song.memo(1, "\x01\x1C\x1D\x1E\x1F\x7F\x81\x1F\x82\xA0\x80\xE0");
    song.text(0x1C6, 16, "\x01\x1B[31mRED\x1B[0m\x9B");  // the control file name
    song.rhythm(0, "\x01\r\n\t\x7F\xFD" "ab", 60, 10);
    song.user_exclusive(0, "\x01\x1B[H\x1B[2J\n\xA0\xFF", {0x41, 0x10, 0xF7});
    TrackBuilder& track = song.add_track();
    track.comment = "\x01\t\t\r\n\x7F\x9B" "2J\x82\xA0";
    track.comment_event("\x01\x1B[2K\rX\n\xFE").end();
    return song.bytes();
}

std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

// Whether `text` holds only whole characters of code page 932 and no
// control byte but the line ends (CR LF, or LF alone when `lf`).
bool only_characters_and_line_ends(const std::string& text, bool lf) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = bytes[i];
        if (c == '\n' && lf) continue;
        if (c == '\r' && !lf && i + 1 < text.size() && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead || i + 1 == text.size()) return false;
        unsigned char trail = bytes[i + 1];
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
        ++i;
    }
    return true;
}

}  // namespace

TEST(TerminalText, NoByteOfASongsTextActsAsAControl) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    std::string dir = make_temp_dir();
    write_file(dir + "/CONTROLS.RCP", song_of_control_texts());
    // Each text's line as a terminal shows it, with the line ends around it
    // ("\n" stands for the line end), and as a terminal given UTF-8 shows it.
    struct Shown {
        const char* text;
        std::string cp932;
        std::string utf8;
    };
    const Shown shown[] = {
        {"title", "\nTITLE: A?[2J?]0;x??B?C?D??????\x82\xA0\xB1?\n",
         "\nTITLE: A?[2J?]0;x??B?C?D?" + repeated(fffd, 5) + "\xE3\x81\x82\xEF\xBD\xB1" + fffd + "\n"},
        {"memo 1", "\n| " + std::string(26, '?') + "Z|\n", "\n| " + std::string(26, '?') + "Z|\n"},
        {"memo 2", "\n| ???????\x82\xA0??" + std::string(16, ' ') + "|\n",
         "\n| ?????" + fffd + "?\xE3\x81\x82" + fffd + fffd + std::string(16, ' ') + "|\n"},
        {"control file", "\nCONTROL FILE: ?[31mRED?[0m?\n", "\nCONTROL FILE: ?[31mRED?[0m" + fffd + "\n"},
        {"rhythm name", "\n ?????ab       C 4  60  10\n", "\n ????" + fffd + "ab       C 4  60  10\n"},
        {"exclusive name", "\n0: ?[H?[2J???\n  F0", "\n0: ?[H?[2J?" + fffd + fffd + "\n  F0"},
        {"track comment", "\nMEMO | ??????2J\x82\xA0" + std::string(25, ' ') + "|\n",
         "\nMEMO | ?????" + fffd + "2J\xE3\x81\x82" + std::string(25, ' ') + "|\n"},
        {"comment event", "; ?[2K?X??" + std::string(11, ' ') + "\n", "; ?[2K?X?" + fffd + std::string(11, ' ') + "\n"},
    };
    // A file gets the bytes as stored after the cleaning, each LF as CR LF.
    const RunResult file = run_vorn({"CONTROLS.RCP"}, dir);
    ASSERT_EQ(file.status, 0);
    EXPECT_NE(file.out.find("\r\nTITLE: A\x1B[2J\x1B]0;x\x07\r\nB\rC\tD\x7F\x80\xA0\xFD\xFE\xFF\x82\xA0\xB1\x81\r\n"),
              std::string::npos);
    EXPECT_NE(file.out.find("\r\nMEMO | \t\t\r\r\n\x7F\x9B" "2J\x82\xA0" + std::string(25, ' ') + "|\r\n"),
              std::string::npos);
    // The texts above hold six LFs, each a line end in the file and none on a terminal.
    const std::size_t file_lines = count_of(file.out, "\r\n");

    struct Mode {
        std::vector<std::string> settings;
        std::vector<std::string> args;
        bool utf8;
    };
    const Mode modes[] = {
        {{"LANG=C"}, {"CONTROLS.RCP"}, false},
        {{"LANG=C.UTF-8"}, {"--cp932", "CONTROLS.RCP"}, false},
        {{"LANG=C.UTF-8"}, {"CONTROLS.RCP"}, true},
        {{"LANG=C"}, {"--utf8", "CONTROLS.RCP"}, true},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(show(mode.settings) + " " + mode.args[0]);
        TerminalRun run = run_on_terminal(mode.args, dir, mode.settings, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.file, "");
        for (const Shown& text : shown) {
            std::string expected = mode.utf8 ? text.utf8 : crlf(text.cp932);
            EXPECT_NE(run.terminal.find(expected), std::string::npos)
                << text.text << ": " << testing::PrintToString(expected);
        }
        if (mode.utf8) {
            for (char c : run.terminal) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
        } else {
            EXPECT_TRUE(only_characters_and_line_ends(run.terminal, false));
        }
        EXPECT_EQ(count_of(run.terminal, mode.utf8 ? "\n" : "\r\n") + 6, file_lines);
    }
}

TEST(TerminalText, NamesShowOnlyWholeCharactersOnATerminalOfCodePage932) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    // A name that is not UTF-8 is taken for Shift_JIS: 0x9B before "." begins
    // no character, and a terminal of code page 932 would take it with the
    // "." (an 8-bit terminal as CSI).
    std::string dir = make_temp_dir();
    const Bytes song = song_of_control_texts();
    write_file(dir + "/ABCDEFG\x9B.RCP", song);
    std::string size = std::to_string(song.size());
    size = std::string(8 - size.size(), ' ') + size;
    const std::vector<std::string> args = {"ABCDEFG\x9B.RCP", "B\x9B.RCP"};

    TerminalRun listing = run_on_terminal(args, dir, {"LANG=C"}, true);
    EXPECT_EQ(listing.status, 1);
    EXPECT_NE(listing.terminal.find("\r\nFILE NAME :ABCDEFG?.RCP" + size + "byte  "), std::string::npos);
    EXPECT_EQ(listing.file, not_found("B\x9B.RCP"));

    TerminalRun errors = run_on_terminal(args, dir, {"LANG=C"}, false);
    EXPECT_EQ(errors.terminal, not_found("B?.RCP"));
    EXPECT_NE(errors.file.find("\r\nFILE NAME :ABCDEFG\x9B.RCP" + size + "byte  "), std::string::npos);

    TerminalRun utf8 = run_on_terminal(args, dir, {"LANG=C.UTF-8"}, true);
    EXPECT_NE(utf8.terminal.find("\nFILE NAME :ABCDEFG" + fffd + ".RCP" + size + "byte  "), std::string::npos);
}

// 0xC2 0x9B is a half-width kana before a pair in code page 932, and CSI to a
// terminal that decodes UTF-8 whatever the locale says: a terminal given
// code page 932 shows the 0xC2 as "?", the pair after it stays; a file keeps
// every byte.
TEST(TerminalText, HalfWidthKanaBeforeAC1SecondByteShowsAsQuestionMarkOnATerminal) {
    SKIP_WITHOUT_PSEUDO_TERMINAL();
    std::string dir = make_temp_dir();
    SongBuilder song;
    song.title("\xC2\x9B\x48").track_count(1);
    // Cleaning blanks the 0xA0 and leaves the 0x80 after it.
    song.memo(0, "\xC2\x9F\x40\xC2\xA0\xC2\x48\xC2\x80");
    TrackBuilder& track = song.add_track();
    // A pair whose second byte is the 0xC2: both its bytes go.
    track.comment = "\x81\xC2\x9B\x48";
    track.end();
    const Bytes bytes = song.bytes();
    write_file(dir + "/\x83\x73\xC2\x9B\x48.RCP", bytes);
    const std::string name = "\x83\x73\xC2\x9B\x48.RCP";
    struct Shown {
        std::string terminal;
        std::string file;
    };
    // 0xC2 before a space or "H" stays; 0xC2 0x80 is two "?", the 0xC2's
    // and the lone 0x80's.
    const Shown shown[] = {
        {"\r\nTITLE:?\x9B\x48\r\n", "\r\nTITLE:\xC2\x9B\x48\r\n"},
        {"\r\n|?\x9F\x40\xC2 \xC2\x48??" + std::string(19, ' ') + "|\r\n",
         "\r\n|\xC2\x9F\x40\xC2 \xC2\x48\xC2\x80" + std::string(19, ' ') + "|\r\n"},
        {"MEMO |??\x9B\x48" + std::string(32, ' ') + "|\r\n", "MEMO |\x81\xC2\x9B\x48" + std::string(32, ' ') + "|\r\n"},
        {"\r\nFILE NAME :\x83\x73?\x9B\x48.RCP ", "\r\nFILE NAME :\x83\x73\xC2\x9B\x48.RCP "},
    };
    const RunResult file = run_vorn({name}, dir);
    ASSERT_EQ(file.status, 0);
    for (const Shown& text : shown)
        EXPECT_NE(file.out.find(text.file), std::string::npos) << testing::PrintToString(text.file);
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"LANG=C"}, std::vector<std::string>{"LANG=C.UTF-8", "--cp932"}}) {
        SCOPED_TRACE(settings[0]);
        std::vector<std::string> args(settings.begin() + 1, settings.end());
        args.push_back(name);
        const TerminalRun run = run_on_terminal(args, dir, {settings[0]}, true);
        EXPECT_EQ(run.status, 0);
        for (const Shown& text : shown)
            EXPECT_NE(run.terminal.find(text.terminal), std::string::npos) << testing::PrintToString(text.terminal);
        // Every line keeps its width: one "?" a byte.
        EXPECT_EQ(run.terminal.size(), file.out.size());
        // The messages: a name not found shows the same way.
        args.back() = "\xC2\x9B\x48\x83.RCP";
        const TerminalRun errors = run_on_terminal(args, dir, {settings[0]}, false);
        EXPECT_EQ(errors.terminal, not_found("?\x9B\x48?.RCP"));
    }
}

// ---- The output stream's conversion at the edges of its buffer.

namespace {

// An output stream writing into memory, in UTF-8 mode unless told otherwise.
struct MemoryStream {
    MemoryFile memory;
    OutStream out;
    explicit MemoryStream(bool utf8 = true) {
        if (!out_open(out, memory.file) || (utf8 && !out_use_utf8(out))) throw std::runtime_error("out_open");
    }
    // What the sink holds so far.
    std::string sunk() { return whole_text(memory); }
    // Puts bytes into the buffer as they are, no LF made CR LF; when they do
    // not fit, taking a line sends the buffer out first.
    void put_raw(const std::string& bytes) {
        if (out_buffer_size - out.used < bytes.size()) out_line(out);
        ASSERT_LE(bytes.size(), out_buffer_size - out.used);
        std::memcpy(out.buffer.get() + out.used, bytes.data(), bytes.size());
        out.used += bytes.size();
    }
    // Fills the buffer up to its last `left` bytes with "A".
    void fill_leaving(std::size_t left) { put_raw(std::string(out_buffer_size - out.used - left, 'A')); }
};

}  // namespace

TEST(Utf8OutStream, FirstByteAtTheEndOfTheBufferJoinsItsSecondByteAcrossTheDrain) {
    MemoryStream stream;
    stream.fill_leaving(1);
    stream.put_raw("\x82");  // the first byte of あ, the buffer's last byte
    ASSERT_EQ(stream.out.used, out_buffer_size);
    EXPECT_EQ(stream.sunk(), "");
    out_write(stream.out, "\xA0 end\n", 6);  // no room: the buffer goes out first
    EXPECT_EQ(stream.sunk(), std::string(out_buffer_size - 1, 'A')) << "the first byte waits";
    ASSERT_TRUE(out_finish(stream.out));
    EXPECT_EQ(stream.sunk(), std::string(out_buffer_size - 1, 'A') + "\xE3\x81\x82 end\n");  // あ
}

TEST(Utf8OutStream, PairsAcrossThePiecesOfOneDrain) {
    // A full buffer goes out in pieces of 64 KiB: a pair cut at each boundary
    // between them, 亜 (0x88 0x9F) and 表 (0x95 0x5C) by turns.
    constexpr std::size_t piece = 1 << 16;
    std::string text(out_buffer_size, 'B');
    std::string expected;
    for (std::size_t boundary = piece; boundary < out_buffer_size; boundary += piece) {
        bool ah = (boundary / piece) % 2 == 1;
        text[boundary - 1] = ah ? '\x88' : '\x95';
        text[boundary] = ah ? '\x9F' : '\x5C';
        expected += std::string(piece - (boundary == piece ? 1 : 2), 'B');
        expected += ah ? "\xE4\xBA\x9C" : "\xE8\xA1\xA8";
    }
    expected += std::string(piece - 1, 'B');
    MemoryStream stream;
    stream.put_raw(text);
    ASSERT_TRUE(out_finish(stream.out));
    EXPECT_TRUE(stream.sunk() == expected);
    EXPECT_EQ(count_of(stream.sunk(), fffd), 0u);
}

TEST(Utf8OutStream, FirstByteStillWaitingAtTheEndBecomesTheReplacementCharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::string utf8;
    };
    const Case cases[] = {
        {"a first byte last", "AB\x82", "AB" + fffd},
        {"a first byte before a line end", "AB\x82\n", "AB" + fffd + "\n"},
        {"a first byte before a CR", "AB\x82\r", "AB" + fffd + "\r"},
        {"an unassigned pair", "A\x85\x40Z", "A" + fffd + "Z"},
        {"a first byte before a byte that is no second byte", "A\x81\x30Z", "A" + fffd + "0Z"},
    };
    for (const Case& c : cases) {
        MemoryStream stream;
        out_write(stream.out, c.text.data(), c.text.size());
        ASSERT_TRUE(out_finish(stream.out));
        EXPECT_EQ(stream.sunk(), c.utf8) << c.what;
    }
    // And after a drain: the first byte alone in the last piece.
    MemoryStream stream;
    stream.fill_leaving(0);
    out_write(stream.out, "\x82", 1);
    ASSERT_TRUE(out_finish(stream.out));
    EXPECT_EQ(stream.sunk(), std::string(out_buffer_size, 'A') + fffd);
}

TEST(Utf8OutStream, LineEndsAreLfAndEveryCrOfTheTextStays) {
    struct Case {
        const char* what;
        std::string text;
        std::string utf8;
    };
    const Case cases[] = {
        {"CR LF in the text", "A\r\nB", "A\r\nB"},
        {"CR CR LF", "A\r\r\nB", "A\r\r\nB"},
        {"a CR that ends the text", "A\nB\r", "A\nB\r"},
        {"a first byte before a line end", "\x82\nB", fffd + "\nB"},
        {"a pair before CR LF", "\x82\xA0\r\n", "\xE3\x81\x82\r\n"},  // あ
    };
    for (const Case& c : cases) {
        MemoryStream stream;
        out_write(stream.out, c.text.data(), c.text.size());
        ASSERT_TRUE(out_finish(stream.out));
        EXPECT_EQ(stream.sunk(), c.utf8) << c.what;
    }
}

TEST(Utf8OutStream, ManyLinesThroughManyDrains) {
    // Every LF is written as the line end, LF alone in UTF-8 mode, wherever
    // the drains fall.
    MemoryStream stream;
    std::string expected;
    for (int i = 0; expected.size() < 3 * out_buffer_size; ++i) {
        std::string line = "line " + std::to_string(i) + " \x83\x73\x83\x41\x83\x6D\n";  // ピアノ
        out_write(stream.out, line.data(), line.size());
        expected += "line " + std::to_string(i) + " \xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E\n";
    }
    ASSERT_TRUE(out_finish(stream.out));
    ASSERT_GT(expected.size(), 2 * out_buffer_size);
    EXPECT_TRUE(stream.sunk() == expected);
}

TEST(OutStream, ALongNameForATerminalIsJudgedInWholeCharacters) {
    // A name goes out in pieces of 128 bytes; the pair 0x82 0xA0 (あ) at
    // bytes 127-128 must not be cut, or both its bytes would be judged alone.
    MemoryStream stream(false);
    out_use_terminal(stream.out);
    const std::string name = std::string(127, 'A') + "\x82\xA0" + std::string(127, 'B') + "\x9B\x1B";
    out_outside_text(stream.out, name.data(), name.size());
    ASSERT_TRUE(out_finish(stream.out));
    EXPECT_EQ(stream.sunk(), std::string(127, 'A') + "\x82\xA0" + std::string(127, 'B') + "??");
}

TEST(OutStream, ALongNameForATerminalKeeps0xC2WithTheByteAfterIt) {
    // 0xC2 as byte 128 of a piece, 0x9B as the first of the next: judged
    // together, or the 0xC2 would go out whole before a CSI's second byte.
    struct Case {
        std::string before;  // then 0xC2 0x9B 0x48
        std::string shown;
    };
    const Case cases[] = {
        {std::string(127, 'A'), std::string(127, 'A') + "?"},
        // The 0xC2 as the second byte of a pair: the pair goes whole.
        {std::string(126, 'A') + "\x81", std::string(126, 'A') + "??"},
    };
    for (const Case& c : cases) {
        MemoryStream stream(false);
        out_use_terminal(stream.out);
        const std::string name = c.before + "\xC2\x9B\x48" + std::string(130, 'B');
        out_outside_text(stream.out, name.data(), name.size());
        ASSERT_TRUE(out_finish(stream.out));
        EXPECT_EQ(stream.sunk(), c.shown + "\x9B\x48" + std::string(130, 'B'));
    }
}

TEST(OutStream, LineFeedsThatPassTheRoomLeftInTheBuffer) {
    // 300 LFs with 300 bytes of room left: made line ends, they take 600 (or,
    // in UTF-8 mode, 300 with nothing after them), so the buffer goes out
    // first, whole, and the line ends follow.
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "code page 932");
        MemoryStream stream(utf8);
        stream.fill_leaving(300);
        const std::string line_feeds(300, '\n');
        out_write(stream.out, line_feeds.data(), line_feeds.size());
        out_write(stream.out, "end", 3);
        ASSERT_TRUE(out_finish(stream.out));
        std::string line_ends;
        for (int i = 0; i < 300; ++i) line_ends += utf8 ? "\n" : "\r\n";
        EXPECT_TRUE(stream.sunk() == std::string(out_buffer_size - 300, 'A') + line_ends + "end");
    }
}
