#pragma once

// The three standard streams as the program found them. A parent may start
// it with one of them closed (`vorn A.RCP >&-`); the next file it opened would
// then take that stream's place, and the listing would go into a song, or a
// song would be read as standard input.
struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool errors = false;
};

// Says which standard streams were closed at the start, and puts in the
// place of each a stream that refuses what is asked of it (no read from
// standard input, no write to the outputs), so that no file or folder the
// run opens takes its place. Called first, before anything is opened.
ClosedStreams guard_standard_streams();
