#pragma once
// One contact read from a vCard file, as the file reader hands it to the
// import into the store. Held in memory only. Numbers are 8-bit text in the
// ANSI code page; the other fields UTF-16. Every field ends with a zero.

struct PbImportCard {
  char16_t Name[33] = {};
  char Mobile[66] = {};
  char Home[66] = {};
  char16_t Group[21] = {};
  char Office[66] = {};
  char16_t Email[65] = {};
  char16_t Note[129] = {};
};
