#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// An open file, read as raw bytes, closed when its owner goes.
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading; empty when it cannot be opened.
InputFile open_input(const std::string& path);
