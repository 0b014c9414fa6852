#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "system/input_file.h"

// One directory entry found by a search.
struct FindEntry {
    std::string name;        // as stored: what is opened
    std::string shown_name;  // as the listing shows it, in code page 932
    std::uint32_t size = 0;
    std::uint16_t date = 0;  // packed DOS date of the last write
    std::uint16_t time = 0;  // packed DOS time of the last write
};

// A directory search by a wildcard pattern: every regular, not hidden file
// of the directory whose name matches, sorted by the name it shows as.
struct DirSearch {
    std::vector<FindEntry> entries;
    std::size_t next = 0;
    bool out_of_memory = false;  // the search ran out of memory and found nothing
    // The most entries the search may hold; past it the search fails as when
    // memory runs out, so that a test can take that path.
    std::size_t entry_limit = std::numeric_limits<std::size_t>::max();
    // When set, the same read also gathers the folder's subfolders: not
    // hidden, and no symbolic link, so that no walk through them can loop.
    bool want_folders = false;
    std::vector<std::string> folders;  // their names, sorted as the entries are
};

// `directory` is the prefix to search in ("" for the current directory);
// `name_pattern` the base name and extension with "*" and "?". A directory
// that cannot be read finds nothing, but a pattern without "*" or "?" is
// then looked up by its name.
bool find_first(DirSearch& search, const std::string& directory, const std::string& name_pattern,
                FindEntry& entry);
bool find_next(DirSearch& search, FindEntry& entry);

// The regular file `directory` + `name`, found by one lookup that follows
// symbolic links, with no directory read; a hidden name is found too. False
// when there is no such regular file.
bool find_named_file(const std::string& directory, const std::string& name, FindEntry& entry);
// Whether `path` names a directory, a symbolic link to one included.
bool is_directory(const std::string& path);

// A walk through a folder and every folder below it, depth first: each
// folder's files that match, then its subfolders in the order of their shown
// names; hidden folders and symbolic links to folders are not entered. Each
// folder is reached from its parent, so no path of the system's longest
// length bounds the depth; a few folders of the path stay open. A folder
// that cannot be read, or whose entries cannot be looked at (readable, not
// searchable), has no files and no subfolders, but a name in full is looked
// up in it directly, as a folder that may be searched and not read allows.

// One folder on the path from the top of the walk to the folder it is in.
struct WalkLevel {
    std::string name;                  // as stored; "" for the top
    std::vector<std::string> folders;  // its subfolders still to walk, the next one last
    FileHandle handle;                 // the open folder (POSIX), or none while closed
    std::uint64_t device = 0;          // which folder was opened (POSIX), to know it again
    std::uint64_t inode = 0;
};

struct TreeWalk {
    std::string top;           // "" for the current folder, else ending in a separator
    std::string name_pattern;  // as for find_first
    std::string named_file;    // a name in full to look up where a folder cannot be read, or ""
    std::vector<WalkLevel> levels;  // the top first, the folder the walk is in last
    std::string below;         // that folder below the top, each name followed by a separator
    DirSearch search;          // its files that match, sorted
    bool unreadable = false;   // it could not be read: no files but named_file, if it is there
    bool no_descriptors = false;  // unreadable for want of a descriptor to spare: it may be read again
    bool over = false;         // every folder has been walked
    std::string system_top;    // on Windows the top's full path in the \\?\ form, made by the walk
};

// Sets up the walk of `top` for files matching `name_pattern`; `named_file`
// as TreeWalk has it.
void start_walk(TreeWalk& walk, const std::string& top, const std::string& name_pattern,
                const std::string& named_file);
// Moves to the next folder of the walk and reads it; false when the walk is
// over. Throws std::bad_alloc when memory runs out.
bool next_folder(TreeWalk& walk);
// Reads the folder the walk is in once more, after a read that found no
// descriptor to spare; as next_folder, true with walk.unreadable set when
// it cannot be read.
bool read_folder_again(TreeWalk& walk);
// Opens a file that walk.search found, as open_input does.
InputFile open_walk_file(TreeWalk& walk, const FindEntry& entry, InputBuffer& buffer);
// The path by which open_input opens that file from anywhere while the walk
// goes on, or "" when only the walk's open folders reach it (a path longer
// than the system takes).
std::string walk_file_path(const TreeWalk& walk, const FindEntry& entry);

// Local time packed as DOS packs it, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
void pack_dos_time(std::time_t when, std::uint16_t& date, std::uint16_t& time);

// The parts of a search that each system has in a file of its own.

// Adds every regular, not hidden entry of the directory ("" for the current
// one) whose name matches; a directory that cannot be read adds the file of a
// plain name, if it is one. False when memory or the entry limit ran out.
bool read_directory(DirSearch& search, const std::string& directory, const std::string& name_pattern);
// How the read of one folder of a walk ended.
enum class FolderRead { done, unreadable, missing, no_memory, no_descriptors };
// Reads the folder walk.levels.back() into walk.search, which wants its
// subfolders; `missing` when there is no such folder, `unreadable` too when
// its entries cannot be looked at.
FolderRead read_walk_folder(TreeWalk& walk);
// Adds walk.named_file of the folder walk.levels.back(), which could not be
// read, when it is a regular file there; false when the entry limit ran out.
bool add_walk_named_file(TreeWalk& walk);
// Before the walk goes back up to walk.levels[to] for its next subfolder:
// makes ready what reaching it again needs.
void climb_walk(TreeWalk& walk, std::size_t to);
// `when` broken down in local time; false when the system cannot.
bool local_time(std::time_t when, std::tm& local);

// Shared by the systems' parts.

// A name to look up directly: no "*" or "?", and not hidden.
bool is_plain_name(const std::string& pattern);
// Adds the entry `name`, its size clamped, its last write packed; false when
// the entry limit is reached.
bool add_found(DirSearch& search, const std::string& name, std::uint64_t size, std::time_t last_write);
// `entry` for the file `name`, its size clamped, its last write packed.
void fill_entry(FindEntry& entry, const std::string& name, std::uint64_t size, std::time_t last_write);
// Adds a subfolder's name when the search wants them; false when the entry
// limit is reached.
bool add_folder(DirSearch& search, const std::string& name);
