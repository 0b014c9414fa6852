#pragma once

#include <string_view>

// Whether a directory entry's name matches a search pattern. Both are split
// at their last "." (no "." means an empty extension); base name is matched
// with base name and extension with extension. "*" matches any run of
// characters, none included; "?" exactly one character; every other
// character itself, ASCII letters in either case. A character is one UTF-8
// sequence in a text that is valid UTF-8 (a kana followed by U+3099 or
// U+309A taken as its composed form), else a Shift_JIS pair or one byte.
// Pattern and name are each read by their own kind, and characters compared
// by their code page 932 form (name_character_code): a UTF-8 character that
// code page 932 holds equals the Shift_JIS pair or byte of that form.
bool name_matches(std::string_view pattern, std::string_view name);
