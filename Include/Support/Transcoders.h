// The code-unit transcoders between the encodings the tools handle without ICU.
#pragma once

#include "Support/Buf.h"

#include <cstdint>

// Code-unit transcoders between UTF-8 (0), UTF-16LE (1), UTF-16BE (2),
// UTF-32LE (3), UTF-32BE (4), Latin-1 (5) and Windows-1252 (6). Each reads
// the source BUF from start, appends to the target BUF at end and returns:
const std::int32_t SICONV_OK = 0;           // the whole source was consumed
const std::int32_t SICONV_INVALID = -1;     // invalid input at the source's start
const std::int32_t SICONV_INCOMPLETE = -2;  // the source ends inside a character
const std::int32_t SICONV_NO_ROOM = -3;     // the target has no room for the next character

typedef std::int32_t (*siconv_proc_t)(BUF* io_source, BUF* io_target);

// The transcoder of a pair, or null.
siconv_proc_t siconv_proc(std::uint32_t in_source, std::uint32_t in_target);

// Target bytes that in_count source bytes can take; -1 for an index above 6.
std::int32_t siconv_size(std::uint32_t in_source, std::uint32_t in_target, std::int32_t in_count);

std::int32_t utf8_utf16(BUF* io_source, BUF* io_target);
std::int32_t utf8_utf16be(BUF* io_source, BUF* io_target);
std::int32_t utf8_utf32(BUF* io_source, BUF* io_target);
std::int32_t utf8_utf32be(BUF* io_source, BUF* io_target);
std::int32_t utf8_latin1(BUF* io_source, BUF* io_target);
std::int32_t utf8_cp1252(BUF* io_source, BUF* io_target);
std::int32_t utf16_utf8(BUF* io_source, BUF* io_target);
std::int32_t utf16_latin1(BUF* io_source, BUF* io_target);
std::int32_t utf16_cp1252(BUF* io_source, BUF* io_target);
std::int32_t utf16be_utf8(BUF* io_source, BUF* io_target);
std::int32_t utf16be_latin1(BUF* io_source, BUF* io_target);
std::int32_t utf16be_cp1252(BUF* io_source, BUF* io_target);
std::int32_t utf32_utf8(BUF* io_source, BUF* io_target);
std::int32_t utf32be_utf8(BUF* io_source, BUF* io_target);
std::int32_t latin1_utf8(BUF* io_source, BUF* io_target);
std::int32_t latin1_utf16(BUF* io_source, BUF* io_target);
std::int32_t latin1_utf16be(BUF* io_source, BUF* io_target);
std::int32_t latin1_utf32(BUF* io_source, BUF* io_target);
std::int32_t latin1_utf32be(BUF* io_source, BUF* io_target);
std::int32_t latin1_cp1252(BUF* io_source, BUF* io_target);
std::int32_t cp1252_utf8(BUF* io_source, BUF* io_target);
std::int32_t cp1252_utf16(BUF* io_source, BUF* io_target);
std::int32_t cp1252_utf16be(BUF* io_source, BUF* io_target);
std::int32_t cp1252_latin1(BUF* io_source, BUF* io_target);

// Runs a little-endian transcoder over a big-endian source.
std::int32_t from_BE(BUF* io_source, BUF* io_target, std::int32_t (*in_swap)(BUF*, BUF*),
                     siconv_proc_t in_proc);

// Copy whole units byte-reversed; the source's start does not move.
std::int32_t utf16_bswapto(BUF* io_source, BUF* io_target);
std::int32_t utf32_bswapto(BUF* io_source, BUF* io_target);

// Fast decimal text to double. With io_length: at most that many characters
// are read and the consumed count (or -1) is written back.
double atod(const char* in_text, std::int32_t* io_length);

// The symbolic name of an error number ("" for 0, "Eunknown" when unknown).
const char* errname(std::int32_t in_errorNumber);
