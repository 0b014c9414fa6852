/*
 * Converts text between the program's byte encodings and UTF-16 by calling the system twice: once
 * without a buffer to learn the length, once to fill a string of just that length. Empty text and
 * a failed measurement both give an empty string.
 */
#include "system/wide_text_windows.h"

#include <windows.h>

#include <climits>
#include <cwchar>

namespace {

constexpr UINT code_page_932 = 932;

// The system's conversion functions take their lengths as int.
int clamp_length(std::size_t length) {
    return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

std::wstring widen(UINT code_page, const char* text, std::size_t length) {
    int count = clamp_length(length);
    if (count == 0) return {};
    // With an explicit count no terminator is needed or counted: the two UTF-8 bytes C3 A9 give
    // `needed` = 1.
    int needed = MultiByteToWideChar(code_page, 0, text, count, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(code_page, 0, text, count, result.data(), needed);
    return result;
}

}  // namespace

std::wstring utf8_to_wide(const std::string& text) { return widen(CP_UTF8, text.data(), text.size()); }

std::wstring cp932_to_wide(const char* text, std::size_t length) {
    return widen(code_page_932, text, length);
}

std::string wide_to_utf8(const wchar_t* text) {
    int count = clamp_length(std::wcslen(text));
    if (count == 0) return {};
    int needed = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string result(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, count, result.data(), needed, nullptr, nullptr);
    return result;
}
