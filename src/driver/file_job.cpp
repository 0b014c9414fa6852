/*
 * Carries out one unit of listing work: the job's kind picks how its input is had, and files
 * opened either way then share one listing step. It also decides which songs are large enough to
 * be cut into track blocks.
 */
#include "driver/file_job.h"

#include "driver/driver.h"

bool splits_song(const Run& run, std::uint32_t size) {
    return run.output != OutputKind::pages && run.options.all_tracks && size >= split_song_size;
}

bool list_file_job(Run& run, FileJob& job, bool& no_descriptor) {
    no_descriptor = false;
    switch (job.kind) {
        case JobKind::block_piece:
            return list_block_piece(run, job.piece);
        case JobKind::standard_input:
            list_standard_input(run);
            return true;
        case JobKind::open_by_path:
            job.file = open_input(job.open_path.empty() ? job.opened_path : job.open_path, run.input_buffer);
            no_descriptor = job.file.no_descriptors;
            break;
        case JobKind::opened:
            // Opened where the walk was: read through this run's buffer, from its start.
            if (job.file.open) rewind_input(job.file, run.input_buffer);
            break;
    }
    // A file that found no descriptor gets no message here: list_job first tries to put the job
    // back, and calls list_opened itself when it cannot.
    if (!no_descriptor) list_opened(run, job.file, job.shown_path.c_str(), job.entry, job.opened_path);
    return true;
}
