#include "driver/song_pages.h"

#include <cstring>

#include "driver/help_text.h"
#include "system/names.h"
#include "system/page_files.h"

namespace {

// The room of a lister's page that it keeps for the next: the pages of an
// archive's songs fit in it; a larger one's room goes with it, so that the
// threads together hold no more than one such page each while they make it.
constexpr std::size_t lister_page_room = std::size_t{4} << 20;

// A page is a regular file that this program wrote: it carries the mark near
// its start. Anything else at a page's name (a link, a fifo, a folder, a
// file of the user's) is foreign.
enum class PageState { absent, ours, foreign };
struct PageLook {
    PageState state = PageState::absent;
    FileIdentity identity;
    bool empty = false;
};
PageLook look_at_page(const std::string& path) {
    char start[512];
    std::size_t got = 0;
    PageLook look;
    FileStart read = read_file_start(path, start, sizeof start, got, look.identity);
    if (read == FileStart::absent) return look;
    look.empty = read == FileStart::read && got == 0;
    bool marked = read == FileStart::read &&
                  std::string_view(start, got).find(html_generator_mark) != std::string_view::npos;
    look.state = marked ? PageState::ours : PageState::foreign;
    return look;
}

void page_error(Run& run, PageRun& pages, const char* before, const std::string& path, const char* after) {
    write_named_error(run.errors, before, path, after);
    out_flush(run.errors);
    pages.failed = true;
    // Nothing of the run is put in place.
    remove_temporary_files(pages.written);
}

void refuse_foreign(Run& run, PageRun& pages, const std::string& path) {
    page_error(run, pages, "vorn: '", path, "' is no page of vorn; it is left as it is\n");
}

// The number of a page's file name (four digits at least, as
// page_file_name writes it), or 0 for any other name.
int page_number_of(const std::string& name) {
    constexpr std::string_view extension = ".html";
    if (name.size() < 4 + extension.size() || name.size() > 9 + extension.size() ||
        !std::string_view(name).ends_with(extension))
        return 0;
    int number = 0;
    for (std::size_t at = 0; at + extension.size() < name.size(); ++at) {
        if (name[at] < '0' || name[at] > '9') return 0;
        number = number * 10 + (name[at] - '0');
    }
    return number > 0 && page_file_name(number) == name ? number : 0;
}

// Files of the temporary names that an ended run left: its own (with the
// mark) and those it made but had not yet written.
void remove_left_temporaries(const std::string& folder) {
    std::vector<std::string> names;
    folder_names(folder, names);
    for (const std::string& name : names) {
        if (!is_temporary_name(name)) continue;
        PageLook look = look_at_page(folder + name);
        if (look.state == PageState::ours || look.empty) remove_file(folder + name);
    }
}

// Puts the page written at `temporary` in place as `path`, when what is
// there may still be replaced: looked at once more, just before the rename.
bool put_in_place(Run& run, PageRun& pages, const std::string& temporary, const std::string& path) {
    PageLook look = look_at_page(path);
    if (look.state == PageState::foreign) {
        refuse_foreign(run, pages, path);
        return false;
    }
    bool replace = look.state == PageState::ours;
    if ((replace && !is_same_file(path, look.identity)) || !move_file(temporary, path, replace)) {
        page_error(run, pages, "vorn: cannot write '", path, "'\n");
        return false;
    }
    return true;
}

}  // namespace

bool write_temporary_page(PageRun& pages, const HtmlPage& page, std::string& temporary) {
    TemporaryNames& names = pages.run_pages != nullptr ? pages.run_pages->names : pages.names;
    return write_temporary_file(pages.folder, names, page.text, temporary);
}

bool begin_pages(Run& run, PageRun& pages) {
    const std::string& folder = run.options.html_folder;
    FolderResult made = make_page_folder(folder);
    if (made == FolderResult::not_a_folder) {
        page_error(run, pages, "vorn: '", folder, "' is not a folder\n");
        return false;
    }
    if (made == FolderResult::cannot_make) {
        page_error(run, pages, "vorn: cannot make the folder '", folder, "'\n");
        return false;
    }
    pages.folder = folder;
    if (pages.folder.back() != '/' && pages.folder.back() != folder_separator) pages.folder += folder_separator;
    LockResult locked = lock_folder(pages.folder, pages.lock);
    if (locked == LockResult::busy) {
        page_error(run, pages, "vorn: another run of vorn is writing into '", folder, "'\n");
        return false;
    }
    if (locked == LockResult::failed) {
        page_error(run, pages, "vorn: cannot lock the folder '", folder, "'\n");
        return false;
    }
    start_temporary_names(pages.names);
    remove_left_temporaries(pages.folder);
    // The catalogue is checked first, so that a folder of other files is left before any page is written.
    const std::string index = pages.folder + "index.html";
    if (look_at_page(index).state == PageState::foreign) {
        refuse_foreign(run, pages, index);
        return false;
    }
    return true;
}

void begin_song_page(PageRun& pages, const SongHeader& header, const FindEntry& entry, const char* shown_path) {
    pages.song = std::make_unique<SongPage>();
    pages.song->header = header;
    pages.song->shown_name = entry.shown_name;
    pages.song->shown_path = shown_path;
}

void add_track_lane(PageRun& pages, const ListingSwitches& switches, const LoadedTrack& track) {
    RollLane lane = begin_lane(track);
    walk_track(lane, switches, track);
    add_lane(*pages.song, std::move(lane));
}

bool finish_song_page(Run& run, PageRun& pages) {
    if (pages.song == nullptr) return true;
    std::unique_ptr<SongPage> song = std::move(pages.song);
    int number = pages.pages + 1;
    // One buffer for every page: it keeps the room the largest one took.
    pages.page.text.clear();
    write_song_page(pages.page, *song);
    if (pages.run_pages != nullptr) {
        // The name was looked at before the threads began; the page's number
        // and the message of a page that cannot be written wait for its place.
        std::string temporary;
        bool written = write_temporary_page(pages, pages.page, temporary);
        // Each lister keeps its room only for pages of the common size.
        if (pages.page.text.capacity() > lister_page_room) std::string().swap(pages.page.text);
        if (!written) {
            pages.failed = true;
            return false;
        }
        pages.written.paths.push_back(std::move(temporary));
        pages.rows.push_back(catalogue_row(*song, -1));
        return true;
    }
    // A name that cannot be replaced ends the run before more is written.
    const std::string path = pages.folder + page_file_name(number);
    if (look_at_page(path).state == PageState::foreign) {
        refuse_foreign(run, pages, path);
        return false;
    }
    std::string temporary;
    if (!write_temporary_page(pages, pages.page, temporary)) {
        page_error(run, pages, "vorn: cannot write '", path, "'\n");
        return false;
    }
    pages.written.paths.push_back(std::move(temporary));
    pages.pages = number;
    pages.rows.push_back(catalogue_row(*song, number));
    return true;
}

void take_page_message(PageRun& pages, const MessageParts& message) {
    std::string text = std::string(message.before) + (message.name != nullptr ? message.name : "") + message.after;
    if (pages.song != nullptr) {
        if (!pages.song->message.empty()) pages.song->message += ' ';
        pages.song->message += text;
        return;
    }
    // A file that was met but could not be listed; a pattern that found none is no file.
    if (std::strcmp(message.kind, "cannot_read") != 0 && std::strcmp(message.kind, "foreign") != 0) return;
    CatalogueRow row;
    row.shown_name = message.name;
    row.message = std::move(text);
    pages.rows.push_back(std::move(row));
}

bool holds_foreign_page(const PageRun& pages) {
    std::vector<std::string> names;
    folder_names(pages.folder, names);
    for (const std::string& name : names)
        if (page_number_of(name) > 0 && look_at_page(pages.folder + name).state == PageState::foreign) return true;
    return false;
}

bool give_page_piece(PageRun& lister_pages, PagePiece* piece) {
    // A piece laid out again makes its page again too.
    if (piece == nullptr) remove_temporary_files(lister_pages.written);
    PagePiece dropped;
    PagePiece& given = piece != nullptr ? *piece : dropped;
    given.rows = std::move(lister_pages.rows);
    lister_pages.rows.clear();
    given.written.paths = std::move(lister_pages.written.paths);
    lister_pages.written.paths.clear();
    given.cannot_write = lister_pages.failed;
    lister_pages.failed = false;
    lister_pages.song.reset();
    return given.cannot_write;
}

void take_page_pieces(Run& run, PageRun& pages, std::deque<PagePiece>& pieces) {
    // The rows of the run's own thread follow those of the pieces handed before them.
    std::vector<CatalogueRow> own = std::move(pages.rows);
    pages.rows.clear();
    for (PagePiece& piece : pieces) {
        std::size_t next_file = 0;
        for (CatalogueRow& row : piece.rows) {
            if (row.page_number == -1) {
                row.page_number = ++pages.pages;
                pages.written.paths.push_back(std::move(piece.written.paths[next_file]));
                piece.written.paths[next_file++].clear();
            }
            pages.rows.push_back(std::move(row));
        }
        if (piece.cannot_write) {
            page_error(run, pages, "vorn: cannot write '", pages.folder + page_file_name(pages.pages + 1), "'\n");
            return;
        }
    }
    for (CatalogueRow& row : own) pages.rows.push_back(std::move(row));
}

bool finish_pages(Run& run, PageRun& pages) {
    if (pages.failed) return false;
    pages.page.text.clear();
    write_catalogue(pages.page, pages.rows);
    const std::string index = pages.folder + "index.html";
    std::string temporary;
    if (!write_temporary_page(pages, pages.page, temporary)) {
        page_error(run, pages, "vorn: cannot write '", index, "'\n");
        return false;
    }
    pages.written.paths.push_back(std::move(temporary));
    // The final names, in the order of the files written: the pages, then the catalogue.
    std::vector<std::string> finals;
    finals.reserve(pages.written.paths.size());
    for (int number = 1; number <= pages.pages; ++number) finals.push_back(pages.folder + page_file_name(number));
    finals.push_back(index);
    // Every name once more before the first rename, so that one that has
    // come to be foreign leaves the earlier run's pages all as they were.
    for (const std::string& path : finals) {
        if (look_at_page(path).state == PageState::foreign) {
            refuse_foreign(run, pages, path);
            return false;
        }
    }
    for (std::size_t at = 0; at < finals.size(); ++at) {
        std::string& written = pages.written.paths[at];
        if (!put_in_place(run, pages, written, finals[at])) return false;
        // In place: no longer the run's to remove.
        written.clear();
    }
    pages.written.paths.clear();
    // An earlier run's pages past this run's last would show songs that are
    // not in the catalogue, wherever they stand; a file of such a name that
    // is not ours stays.
    std::vector<std::string> names;
    folder_names(pages.folder, names);
    for (const std::string& name : names) {
        if (page_number_of(name) <= pages.pages) continue;
        if (look_at_page(pages.folder + name).state == PageState::ours) remove_file(pages.folder + name);
    }
    return true;
}
