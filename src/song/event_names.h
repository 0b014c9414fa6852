#pragma once

#include <cstdint>

// The names and the step text that event lines show.

// Entry of the event-name table for codes 0x80-0xFF; "" for unnamed codes and notes.
const char* event_name(std::uint8_t code);
// Entry of the controller-name table for 0-127; "" for unnamed and out-of-table numbers.
const char* controller_name(unsigned number);

struct StepText {
    char text[4];
};
// The step as "%3i", or three spaces for 0.
StepText step_text(std::uint8_t step);
