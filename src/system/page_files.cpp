#include "system/page_files.h"

#include <chrono>
#include <new>
#include <random>

namespace {

constexpr std::string_view temporary_prefix = ".vorn-";
constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t temporary_digits = 16;

std::string temporary_name(std::uint64_t number) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string name(temporary_prefix);
    for (int shift = 60; shift >= 0; shift -= 4) name += hex[(number >> shift) & 0xF];
    name += temporary_suffix;
    return name;
}

}  // namespace

void start_temporary_names(TemporaryNames& names) {
    // Two runs at once never share a folder (it is locked), so the base
    // only has to make the names of an earlier run unlikely; a name that
    // exists is passed over in any case.
    std::uint64_t base = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        base ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // The clock alone then.
    }
    names.base = base;
    names.next = 0;
}

bool is_temporary_name(std::string_view name) {
    if (name.size() != temporary_prefix.size() + temporary_digits + temporary_suffix.size()) return false;
    if (!name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix)) return false;
    for (char c : name.substr(temporary_prefix.size(), temporary_digits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool write_temporary_file(const std::string& folder, TemporaryNames& names, std::string_view text,
                          std::string& path) {
    // Names that exist are a few left by a run that was ended, or planted:
    // a few more tries pass them over.
    for (int tries = 0; tries < 64; ++tries) {
        path = folder + temporary_name(names.base + names.next++);
        NewFile made = write_new_file(path, text);
        if (made == NewFile::written) return true;
        if (made == NewFile::failed) break;
    }
    path.clear();
    return false;
}

TemporaryFiles::~TemporaryFiles() { remove_temporary_files(*this); }

void remove_temporary_files(TemporaryFiles& files) {
    for (const std::string& path : files.paths) {
        if (path.empty()) continue;
        // Removing what is left matters more than a lack of memory on the way.
        try {
            remove_file(path);
        } catch (const std::bad_alloc&) {
        }
    }
    files.paths.clear();
}
