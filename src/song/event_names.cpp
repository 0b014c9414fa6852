/*
 * Turns event codes, controller numbers and step times into the short texts of event lines. Lists
 * of named codes are spread at compile time into full tables, and the step texts are made the same
 * way, so a lookup at run time is one index with at most a range check before it.
 */
#include "song/event_names.h"

namespace {

struct NamedCode {
    std::uint8_t code;
    const char* name;
};

constexpr NamedCode named_events[] = {
    {0x90, "UsrExc0"},  {0x91, "UsrExc1"}, {0x92, "UsrExc2"}, {0x93, "UsrExc3"},
    {0x94, "UsrExc4"},  {0x95, "UsrExc5"}, {0x96, "UsrExc6"}, {0x97, "UsrExc7"},
    {0x98, "Exclusv"},  {0xC0, "DX.PARA"}, {0xC1, "DX7FUNC"}, {0xC2, "DX.PERF"},
    {0xC3, "TX.FUNC"},  {0xC5, "FB-01 S"}, {0xC6, "FB-01 P"}, {0xC7, "TX81Z V"},
    {0xC8, "TX81Z A"},  {0xC9, "TX81Z P"}, {0xCA, "TX81Z S"}, {0xCB, "TX81Z E"},
    {0xCC, "DX7-2 R"},  {0xCD, "DX7-2 A"}, {0xCE, "DX7-2 P"}, {0xCF, "TX802 P"},
    {0xDC, "MKS-7"},    {0xDD, "RolBase"}, {0xDE, "RolPara"}, {0xDF, "RolDev#"},
    {0xE2, "BankPrg"},  {0xE5, "KeyScan"}, {0xE6, "MIDI CH."}, {0xE7, "TEMPO"},
    {0xEA, "AFTER C."}, {0xEB, "CONTROL"}, {0xEC, "PROGRAM"}, {0xED, "AFTER K."},
    {0xEE, "PITCH"},
};

constexpr NamedCode named_controllers[] = {
    {0, "PG.BANK"},   {1, "MODULAT"},   {5, "PORTA T"},   {6, "DATA(M)"},  {7, "VOLUME"},
    {10, "PANPOT"},   {11, "EXPRESS"},  {32, "PG.BANK"},  {38, "DATA(L)"}, {64, "PEDAL"},
    {65, "PORTAM"},   {66, "SOSTEN"},   {67, "SOFT"},     {84, "LEGART"},  {91, "REVERB"},
    {93, "CHORUS"},   {98, "NRPN(L)"},  {99, "NRPN(M)"},  {100, "RPN (L)"}, {101, "RPN (M)"},
};

struct NameTables {
    const char* events[128];
    const char* controllers[128];
};

constexpr NameTables build_tables() {
    NameTables tables{};
    // Each slot starts as an empty string, so that an unnamed code yields "" and not a null
    // pointer.
    for (const char*& name : tables.events) name = "";
    for (const char*& name : tables.controllers) name = "";
    // 0xE7 goes to slot 0xE7 - 0x80 = 103. A listed code below 0x80 would index out of bounds,
    // which does not compile in a constant expression.
    for (const NamedCode& entry : named_events) tables.events[entry.code - 0x80] = entry.name;
    for (const NamedCode& entry : named_controllers) tables.controllers[entry.code] = entry.name;
    return tables;
}

constexpr NameTables name_tables = build_tables();

}  // namespace

const char* event_name(std::uint8_t code) {
    // Notes have no slot; without this test their index would be negative.
    if (code < 0x80) return "";
    return name_tables.events[code - 0x80];
}

const char* controller_name(unsigned number) {
    if (number >= 128) return "";
    return name_tables.controllers[number];
}

namespace {

struct StepTexts {
    StepText texts[256];
};

// Every step's text, made at compile time: the step as "%3i", or three spaces for 0.
constexpr StepTexts make_step_texts() {
    StepTexts made{};
    for (int step = 0; step < 256; ++step) {
        char* text = made.texts[step].text;
        // Leading zeros become spaces but inner ones stay: 7 gives two spaces and "7", while 105
        // gives "105", its middle digit being 105 / 10 % 10 = 0. text[3] keeps its initial zero
        // and ends the string.
        text[0] = step >= 100 ? static_cast<char>('0' + step / 100) : ' ';
        text[1] = step >= 10 ? static_cast<char>('0' + step / 10 % 10) : ' ';
        text[2] = step >= 1 ? static_cast<char>('0' + step % 10) : ' ';
    }
    return made;
}

constexpr StepTexts step_texts = make_step_texts();

}  // namespace

StepText step_text(std::uint8_t step) { return step_texts.texts[step]; }
