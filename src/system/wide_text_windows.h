#pragma once

// UTF-8, the form of names and arguments inside the program on Windows, and
// UTF-16, the system's own; only the *_windows.cpp files of this folder use these.

#include <cstddef>
#include <string>

// Exact both ways for valid text; what is not valid becomes U+FFFD.
std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const wchar_t* text);
// Code page 932 text as characters, for a console.
std::wstring cp932_to_wide(const char* text, std::size_t length);
