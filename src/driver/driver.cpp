#include "driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/help_text.h"
#include "driver/list_on_threads.h"
#include "driver/messages.h"
#include "driver/parse_options.h"
#include "driver/song_pages.h"
#include "render/song_header_listing.h"
#include "render/song_json.h"
#include "render/track_header.h"
#include "render/track_json.h"
#include "song/measure_table.h"
#include "system/input_file.h"
#include "system/names.h"
#include "system/standard_input.h"
#include "system/terminal.h"
#include "text/sjis.h"
#include "walk/walk_track.h"

namespace {

// The listing could not be written, or a page: nothing more is listed.
bool run_stopped(const Run& run) { return run.listing.failed || (run.pages != nullptr && run.pages->failed); }

bool is_rcp_extension(const std::string& extension) {
    return extension == ".RCP" || extension == ".R36";
}

// Reads a track body and has it listed. False when the file cannot be
// listed further; the message has been given.
bool load_track(Run& run, InputFile& file, const char* shown_path, std::string_view opened_path,
                const SongHeader& song, const TrackHeader& header, int block_index, std::uint16_t length) {
    std::unique_ptr<std::uint8_t[]> body(new (std::nothrow) std::uint8_t[length]);
    if (body == nullptr) {
        report_no_memory(run);
        return false;
    }
    if (!read_input(file, body.get(), length)) {
        report_cannot_read(run, shown_path, opened_path);
        return false;
    }
    MeasureTable measures;
    if (!allocate_measure_table(measures, measure_capacity(length))) {
        report_no_memory(run);
        return false;
    }
    fill_measure_table(body.get(), length, measures);
    LoadedTrack track{block_index + 1, header, song_byte(song, song_key_offset), body.get(),
                      length, measures};
    OutStream& out = run.listing;
    const ListingSwitches& switches = run.options.listing;
    switch (run.output) {
        case OutputKind::text: {
            TrackListing text_lines{out, switches, track.body};
            walk_track(text_lines, switches, track);
            break;
        }
        case OutputKind::json: {
            JsonEvents json_objects = json_events(out, track.track_number, track.body);
            walk_track(json_objects, switches, track);
            break;
        }
        case OutputKind::pages:
            add_track_lane(*run.pages, switches, track);
            break;
    }
    return true;
}

// The largest song there can be: the header and 36 blocks of the largest size.
constexpr std::size_t largest_song_size = song_header_size + 36 * std::size_t{65535};

bool has_wildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Searches the folder `prefix` for `name_pattern` and lists the song files
// found. False when no song file was found.
bool list_found(Run& run, const std::string& prefix, const std::string& name_pattern) {
    bool found = false;
    DirSearch search;
    FindEntry entry;
    for (bool more = find_first(search, prefix, name_pattern, entry); more; more = find_next(search, entry)) {
        if (!is_rcp_name(entry.name)) continue;
        found = true;
        list_file(run, prefix, entry);
        if (run_stopped(run)) return true;
    }
    // Like any allocation of the run that fails, this ends the run.
    if (search.out_of_memory) throw std::bad_alloc();
    return found;
}

void hand_split_song(Run& run, InputFile&& file, std::string&& shown_path, const FindEntry& entry,
                     std::string&& opened_path);

// Lists the song file `entry` of the folder the walk is in; the FILE NAME
// line shows its path below the walk's top.
void list_walk_file(Run& run, TreeWalk& walk, FindEntry& entry) {
    const bool splits = run.listers != nullptr && splits_song(run, entry.size);
    // A lister opens it by its path, as it opens the files of a folder that
    // a pattern names, and the walk goes on meanwhile; where no path reaches
    // it, it is opened here, through the walk's folders.
    std::string path = run.listers != nullptr && !splits ? walk_file_path(walk, entry) : std::string();
    InputFile file;
    if (path.empty()) {
        file = open_walk_file(walk, entry, run.input_buffer);
        // The threads may hold the descriptors that the one-thread run would have.
        if (!file.open && file.no_descriptors && give_back_descriptors(run))
            file = open_walk_file(walk, entry, run.input_buffer);
    }
    entry.name = walk.below + entry.name;
    entry.shown_name = shown_name(walk.below) + entry.shown_name;
    std::string shown_path = shown_name(walk.top) + entry.shown_name;
    std::string opened_path = walk.top + entry.name;
    if (!path.empty()) {
        FileJob job{JobKind::open_by_path, std::move(shown_path), std::move(opened_path), std::move(entry)};
        job.open_path = std::move(path);
        hand_job(run, std::move(job));
        return;
    }
    if (splits) {
        hand_split_song(run, std::move(file), std::move(shown_path), entry, std::move(opened_path));
        return;
    }
    if (run.listers != nullptr) {
        // Opened here: the walk's folder may be gone from reach by the time
        // a lister takes it.
        hand_job(run, {JobKind::opened, std::move(shown_path), std::move(opened_path), std::move(entry),
                       std::move(file)});
        return;
    }
    list_open_file(run, file, shown_path.c_str(), entry, opened_path);
}

// The folder the walk is in, with a final separator, as the messages show
// it and as it is opened.
bool is_current_folder(const TreeWalk& walk) { return walk.top.empty() && walk.below.empty(); }
std::string shown_folder(const TreeWalk& walk) {
    if (is_current_folder(walk)) return std::string(".") + folder_separator;
    return shown_name(walk.top) + shown_name(walk.below);
}
std::string opened_folder(const TreeWalk& walk) {
    if (is_current_folder(walk)) return std::string(".") + folder_separator;
    return walk.top + walk.below;
}

// Lists the song files matching `name_pattern` in the folder `prefix` and in
// every folder below it, each folder's own files before its subfolders; one
// not-found message when there is none. A folder that cannot be read is
// named, and the walk goes on without it; a song named in full
// (`named_file`, or "") that it holds is still listed first, as a folder
// that may be searched but not read gives it. False when no song file was
// found or a folder could not be read.
bool list_tree(Run& run, const std::string& prefix, const std::string& name_pattern,
               const std::string& named_file) {
    bool found = false;
    bool all_read = true;
    TreeWalk walk;
    start_walk(walk, prefix, name_pattern, named_file);
    while (next_folder(walk)) {
        if (walk.unreadable && walk.no_descriptors && give_back_descriptors(run) && !read_folder_again(walk)) break;
        FindEntry entry;
        while (find_next(walk.search, entry)) {
            if (!is_rcp_name(entry.name)) continue;
            found = true;
            list_walk_file(run, walk, entry);
            if (run_stopped(run)) return true;
        }
        if (walk.unreadable) {
            report_cannot_read(run, shown_folder(walk).c_str(), opened_folder(walk));
            all_read = false;
        }
    }
    if (!found) report_not_found(run, shown_name(prefix + name_pattern).c_str());
    return found && all_read;
}

// Lists the songs of `folder` (ending in a separator), under --recursive its
// tree; false when none was found or a folder could not be read.
bool list_folder(Run& run, const std::string& folder) {
    constexpr const char* every_name = "*.*";
    if (run.options.recursive) return list_tree(run, folder, every_name, "");
    if (list_found(run, folder, every_name)) return true;
    report_not_found(run, shown_name(folder + every_name).c_str());
    return false;
}

// Lists what one file argument names; false when it finds no song file, or
// when a folder of its tree could not be read.
bool list_argument(Run& run, const std::string& argument) {
    if (argument == "-") {
        if (run.listers != nullptr)
            hand_job(run, {JobKind::standard_input});
        else
            list_standard_input(run);
        return true;
    }
    SplitPath split = split_path(argument);
    const std::string prefix = split.drive + split.directory;
    const std::string name = split.base_name + split.extension;
    // "FOLDER/": the songs of that folder; under --recursive a folder's name
    // alone names its tree too.
    if (name.empty() && !prefix.empty()) return list_folder(run, prefix);
    if (run.options.recursive && !has_wildcard(name) && is_directory(argument))
        return list_folder(run, argument + folder_separator);
    const std::string pattern = split.base_name + (is_rcp_extension(split.extension) ? split.extension : ".*");
    if (run.options.recursive)
        return list_tree(run, prefix, pattern, is_plain_name(name) && is_rcp_name(name) ? name : "");
    // A song named in full is looked up, not searched for: a shell's
    // expansion of thousands of names then costs no directory read each.
    if (!has_wildcard(name) && is_rcp_name(name)) {
        FindEntry entry;
        if (find_named_file(prefix, name, entry)) {
            list_file(run, prefix, entry);
            return true;
        }
    }
    if (list_found(run, prefix, pattern)) return true;
    // A folder's name alone lists its songs when no song file takes that name.
    if (!has_wildcard(name) && is_directory(argument)) return list_folder(run, argument + folder_separator);
    report_not_found(run, shown_name(prefix + pattern).c_str());
    return false;
}

// Lists every file argument in turn; false when one of them found no song
// file or memory ran out, which ends the run.
bool list_each_argument(Run& run) {
    bool all_found = true;
    try {
        for (const std::string& argument : run.options.paths) {
            if (!list_argument(run, argument)) all_found = false;
            if (run_stopped(run)) break;
        }
    } catch (const std::bad_alloc&) {
        report_no_memory(run);
        return false;
    }
    return all_found;
}

// The same, on several threads where the run has them: the walk over the
// arguments hands the files over, and their listings follow in order.
bool list_arguments(Run& run) {
    std::unique_ptr<Listers> listers = open_listers(run);
    bool all_found = list_each_argument(run);
    if (listers != nullptr) close_listers(run, *listers);
    return all_found;
}

// --html: the songs' pages in place of the listing, and the catalogue last.
int list_to_pages(Run& run) {
    PageRun pages;
    run.pages = &pages;
    bool done = false;
    // Memory that runs out here is told while the pages are still the run's.
    try {
        done = begin_pages(run, pages);
        if (done) {
            std::unique_ptr<Listers> listers = open_listers(run);
            done = list_each_argument(run);
            if (listers != nullptr) close_listers(run, *listers);
        }
        if (!finish_pages(run, pages)) done = false;
    } catch (const std::bad_alloc&) {
        report_no_memory(run);
        done = false;
    }
    run.pages = nullptr;
    return done && !run.out_of_memory ? 0 : 1;
}

// Everything the run does once its buffers are had; the exit status.
int run_command(Run& run, const CommandLine& command) {
    use_options(run, command.options);
    if (!command.unknown_option.empty()) {
        write_unknown_option(run.errors, command.unknown_option);
        return 2;
    }
    if (!command.bad_jobs.empty()) {
        write_bad_jobs(run.errors, command.bad_jobs);
        return 2;
    }
    if (command.option_error != nullptr && !command.show_help && !command.show_version && !command.show_usage) {
        out_plain(run.errors, command.option_error, std::strlen(command.option_error));
        return 2;
    }
    if (command.show_help) {
        write_help_text(run.listing);
    } else if (command.show_version) {
        write_version_text(run.listing);
    } else if (command.show_usage) {
        print_usage(run.listing, run.errors);
        // A text that ends the run and cannot be written is a failure.
        if (run.errors.failed) return 1;
    } else if (run.options.paths.empty()) {
        report_no_file(run);
        print_usage(run.listing, run.errors);
        return 1;
    } else if (run.options.html) {
        return list_to_pages(run);
    } else if (run.closed.output) {
        // Nothing could be listed: no song or folder is opened for it.
        run.listing.failed = true;
        return 1;
    } else if (!list_arguments(run) || run.listing.failed) {
        return 1;
    }
    return 0;
}

}  // namespace

// Found names keep their case on these systems, so the test on them ignores it.
bool is_rcp_name(const std::string& name) {
    std::string extension = split_path(name).extension;
    for (char& c : extension) c = ascii_upper(c);
    return is_rcp_extension(extension);
}

void use_options(Run& run, const Options& options) {
    run.options = options;
    // The command line refuses --json with --html.
    if (options.html)
        run.output = OutputKind::pages;
    else if (options.json)
        run.output = OutputKind::json;
    else
        run.output = OutputKind::text;
}

std::unique_ptr<Run> make_run() {
    // The output streams keep buffers of their own; a second one in the C
    // library would split each of their writes in two.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // The C++ library makes its nothrow new of the throwing one: where memory
    // is so short that the library could not set aside the room for its
    // exceptions at startup, a failed new ends in terminate. malloc fails
    // without a throw; it is asked first.
    void* probe = std::malloc(out_buffer_size);
    if (probe == nullptr) return nullptr;
    std::free(probe);
    std::unique_ptr<Run> run(new (std::nothrow) Run);
    if (run == nullptr || !out_open(run->listing, stdout) || !out_open(run->errors, stderr) ||
        !make_input_buffer(run->input_buffer))
        return nullptr;
    return run;
}

int vorn_main(Run& run, int argc, const char* const* argv) {
    int status = 0;
    try {
        CommandLine command = parse_options(argc, argv);
        run.started = std::time(nullptr);
        // Each stream decides for itself; --utf8 sets both, and so does
        // --cp932, whose exact bytes go to a console too. JSON Lines are
        // UTF-8 with LF line ends on every stream; a console shows their
        // characters.
        const Options& options = command.options;
        if (options.json)
            out_use_utf8_text(run.listing);
        else if (options.cp932)
            out_use_bytes(run.listing);
        if (options.cp932) out_use_bytes(run.errors);
        bool utf8_listing = !options.json && (options.utf8 || (!options.cp932 && is_utf8_terminal(stdout)));
        bool utf8_errors = options.utf8 || (!options.cp932 && is_utf8_terminal(stderr));
        if ((utf8_listing && !out_use_utf8(run.listing)) || (utf8_errors && !out_use_utf8(run.errors))) {
            if (options.json) report_no_memory_on_listing(run);
            report_no_memory_unbuffered();
            return 1;
        }
        status = run_command(run, command);
    } catch (const std::bad_alloc&) {
        report_no_memory(run);
    }
    if (run.out_of_memory) status = 1;
    if (!out_finish(run.listing)) {
        report_write_failure(run);
        status = 1;
    }
    // A lost message makes a run that went well a failure; an error of the
    // command line keeps its own status.
    if (!out_finish(run.errors) && status == 0) status = 1;
    return status;
}

void list_standard_input(Run& run) {
    StandardInput input;
    if (run.closed.input || !read_standard_input(input, largest_song_size) || input.is_output) {
        report_cannot_read(run, "-", "-");
        return;
    }
    FindEntry entry;
    entry.name = "-";
    entry.shown_name = "-";
    entry.size = static_cast<std::uint32_t>(input.bytes.size());
    // A pipe has no time of its own: the moment it was listed stands for it.
    pack_dos_time(input.regular_file ? input.last_write : run.started, entry.date, entry.time);
    InputFile file = open_memory_input(input.bytes.data(), input.bytes.size());
    list_open_file(run, file, "-", entry, "-");
}

void list_file(Run& run, const std::string& directory_prefix, const FindEntry& entry) {
    std::string shown_path = shown_name(directory_prefix) + entry.shown_name;
    std::string opened_path = directory_prefix + entry.name;
    if (run.listers != nullptr && !splits_song(run, entry.size)) {
        hand_job(run, {JobKind::open_by_path, std::move(shown_path), std::move(opened_path), entry});
        return;
    }
    InputFile file = open_input(opened_path, run.input_buffer);
    if (run.listers == nullptr) {
        list_opened(run, file, shown_path.c_str(), entry, opened_path);
        return;
    }
    // The threads may hold the descriptors that the one-thread run would have.
    if (!file.open && file.no_descriptors && give_back_descriptors(run))
        file = open_input(opened_path, run.input_buffer);
    hand_split_song(run, std::move(file), std::move(shown_path), entry, std::move(opened_path));
}

void list_opened(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry,
                 std::string_view opened_path) {
    if (!file.open) {
        report_cannot_read(run, shown_path, opened_path);
        return;
    }
    list_open_file(run, file, shown_path, entry, opened_path);
}

namespace {

// What the block rule makes of the next track block, whose header it has read.
enum class BlockRead { listed, ended, damaged };

// Reads the header of block `block_index` and moves `block_offset` past the
// block: every song holds at least 18 blocks, whatever its count says, and
// one that ends after them has simply no more; no valid block is shorter
// than its own header.
BlockRead read_block_header(InputFile& file, std::uint16_t block_index, TrackHeader& header,
                            std::uint32_t& block_offset) {
    if (!read_input(file, header.raw, sizeof header.raw))
        return block_index < 18 ? BlockRead::damaged : BlockRead::ended;
    std::uint16_t size = block_size(header);
    if (size < track_header_size) return BlockRead::damaged;
    block_offset += size;
    return BlockRead::listed;
}

// Lists the track of one selected block whose header has been read; the
// file is then at the block's end. False when the file cannot be listed
// further; the message has been given.
bool list_track_block(Run& run, InputFile& file, const char* shown_path, std::string_view opened_path,
                      const SongHeader& song, const TrackHeader& header, std::uint16_t block_index,
                      std::uint32_t block_end) {
    const ListingSwitches& switches = run.options.listing;
    // Under /M the walk writes the track's header where its range begins;
    // a page draws its lanes alone.
    if (!switches.measure_range) {
        switch (run.output) {
            case OutputKind::text:
                write_track_header(run.listing, switches, header, block_index + 1);
                break;
            case OutputKind::json:
                write_track_json(run.listing, header, block_index + 1);
                break;
            case OutputKind::pages:
                break;
        }
    }
    std::uint16_t length = body_length(header);
    // A body of one record at most holds nothing but its end: no event
    // lines, not even the end line, are written for it.
    if (length <= 4) {
        seek_input(file, block_end);
        return true;
    }
    return load_track(run, file, shown_path, opened_path, song, header, block_index, length);
}

// The pieces of a split song as the walk hands them: a block is handed once
// the next one is known, so that the last one knows it is the last.
struct SongPieces {
    std::shared_ptr<SplitSong> song;
    BlockPiece waiting;  // read and not yet handed, when `has_waiting`
    bool has_waiting = false;
    bool handed_any = false;
};

void hand_waiting_piece(Run& run, SongPieces& pieces, bool last) {
    if (!pieces.has_waiting) return;
    FileJob job;
    job.kind = JobKind::block_piece;
    job.piece = std::move(pieces.waiting);
    if (last)
        job.hold = pieces.handed_any ? FileHold::last_piece : FileHold::whole;
    else
        job.hold = pieces.handed_any ? FileHold::none : FileHold::first_piece;
    pieces.has_waiting = false;
    pieces.handed_any = true;
    hand_job(run, std::move(job));
}

// Lists a song, or with `pieces` lists its header and hands each of its
// track blocks over as a piece of its own, with the same messages in the
// same places.
void list_song(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry,
               std::string_view opened_path, SongPieces* pieces) {
    const Options& options = run.options;
    if (opened_path.empty()) opened_path = shown_path;
    SongHeader song;
    if (!read_input(file, song.raw, sizeof song.raw)) {
        report_cannot_read(run, shown_path, opened_path);
        return;
    }
    if (!has_rcp_signature(song)) {
        report_foreign_file(run, shown_path, opened_path);
        return;
    }
    switch (run.output) {
        case OutputKind::text:
            list_song_header(run.listing, song, entry, options.listing);
            break;
        case OutputKind::json:
            write_file_json(run.listing, shown_path, opened_path, entry);
            write_song_json(run.listing, song, options.listing);
            break;
        case OutputKind::pages:
            begin_song_page(*run.pages, song, entry, shown_path);
            break;
    }

    std::uint16_t track_count = track_block_count(song);
    if (!options.all_tracks && options.track == 0) return;
    if (pieces != nullptr) pieces->song->header = song;
    std::uint32_t block_offset = song_header_size;
    TrackHeader header;
    for (std::uint16_t block_index = 0; block_index < track_count; ++block_index) {
        if (input_at_end(file) || run_stopped(run)) break;
        const std::uint32_t block_start = block_offset;
        BlockRead read = read_block_header(file, block_index, header, block_offset);
        if (read == BlockRead::damaged) {
            // The message follows the block before, which a piece lists.
            if (pieces != nullptr && pieces->has_waiting)
                pieces->waiting.damaged_after = true;
            else
                report_cannot_read(run, shown_path, opened_path);
        }
        if (read != BlockRead::listed) break;
        if (options.track != 0 && options.track != block_index + 1) {
            seek_input(file, block_offset);
            continue;
        }
        if (pieces != nullptr) {
            hand_waiting_piece(run, *pieces, false);
            pieces->waiting = {pieces->song, block_start, block_size(header), block_index, false};
            pieces->has_waiting = true;
            seek_input(file, block_offset);
        } else if (!list_track_block(run, file, shown_path, opened_path, song, header, block_index, block_offset)) {
            return;
        }
        // /Tn lists its one block.
        if (!options.all_tracks) break;
    }
    if (pieces != nullptr) hand_waiting_piece(run, *pieces, true);
}

// Hands an open song over to the listers in pieces: its header is listed
// here, each block is a piece. Where the room for the pieces' record cannot
// be had it is handed whole.
void hand_split_song(Run& run, InputFile&& file, std::string&& shown_path, const FindEntry& entry,
                     std::string&& opened_path) {
    SongPieces pieces;
    try {
        pieces.song = std::make_shared<SplitSong>();
    } catch (const std::bad_alloc&) {
        hand_job(run, {JobKind::opened, std::move(shown_path), std::move(opened_path), entry, std::move(file)});
        return;
    }
    SplitSong& song = *pieces.song;
    song.file = std::move(file);
    song.shown_path = std::move(shown_path);
    song.opened_path = std::move(opened_path);
    if (!song.file.open) {
        report_cannot_read(run, song.shown_path.c_str(), song.opened_path);
        return;
    }
    list_song(run, song.file, song.shown_path.c_str(), entry, song.opened_path, &pieces);
}

}  // namespace

void list_open_file(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry,
                    std::string_view opened_path) {
    list_song(run, file, shown_path, entry, opened_path, nullptr);
    // A damaged song's page shows what was read before the damage.
    if (run.output == OutputKind::pages) finish_song_page(run, *run.pages);
}

bool list_block_piece(Run& run, const BlockPiece& piece) {
    const SplitSong& song = *piece.song;
    const char* shown_path = song.shown_path.c_str();
    std::uint8_t* bytes = run.input_buffer.bytes.get();
    InputFile block = open_memory_input(bytes, read_range(song.file.handle, piece.start, bytes, piece.size));
    TrackHeader header;
    // Short only where the file changed since the walk read it.
    if (!read_input(block, header.raw, sizeof header.raw)) {
        report_cannot_read(run, shown_path, song.opened_path);
        return false;
    }
    if (!list_track_block(run, block, shown_path, song.opened_path, song.header, header, piece.index, piece.size))
        return false;
    if (piece.damaged_after) report_cannot_read(run, shown_path, song.opened_path);
    return true;
}
