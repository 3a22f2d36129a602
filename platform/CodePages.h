#pragma once
// The single-byte code pages the program reads and writes. Windows-1252 is the one code page
// of the viewer: display, case folding and the clipboard all use it. Code page 437 names the
// members of archives that do not declare UTF-8. No Qt here: format readers use these too.
// UTF-8 is judged here too, by one set of rules for every reader of outside text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 byte to Unicode. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
char16_t Cp1252ToUnicode(std::uint8_t byte);

// Unicode to Windows-1252; false (and '?') for a character the code page does not have.
bool UnicodeToCp1252(char32_t ch, std::uint8_t& byte);

// Code page 437 byte to Unicode (0x00-0x7F are ASCII).
char16_t Cp437ToUnicode(std::uint8_t byte);

// Whole texts to UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Cp437ToUtf8(std::string_view bytes);

// Upper case of one Windows-1252 byte by the code page's own letters (a-z, the accented
// letters 0xE0-0xFE but 0xF7, and the pairs 0x9A/0x8A, 0x9C/0x8C, 0x9E/0x8E, 0xFF/0x9F).
// Independent of the C locale.
std::uint8_t CharUpper1252(std::uint8_t byte);
// The same mapping as a table of 256 bytes, for loops that map every byte they look at.
const std::uint8_t* CharUpper1252Table();

// The Win32 names the viewer's search routines are written against.
char CharUpperA(char ch);
void CharUpperBuffA(char* text, std::size_t length);

// UTF-8 as the program takes it (RFC 3629): each character in its shortest form, no surrogates
// (U+D800-U+DFFF), nothing above U+10FFFF. A byte-order mark is an ordinary character to these
// functions; a caller that drops one does so itself.

// Whether the bytes are UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

// For bytes that may have been cut from a longer text: the length of what precedes a character
// the end cuts off (a valid lead byte and the continuation bytes that made it in), or of all the
// bytes when none is cut; std::string_view::npos when they are not UTF-8 apart from that cut.
// IsUtf8(bytes) is exactly Utf8WholeLength(bytes) == bytes.size().
std::size_t Utf8WholeLength(std::string_view bytes);

// The bytes as valid UTF-8: each ill-formed part becomes U+FFFD (a byte that cannot lead, or a
// lead with the continuation bytes after it). With cutAtEnd, a character cut off at the end, as
// Utf8WholeLength sees it, is dropped instead.
std::string CleanUtf8(std::string_view bytes, bool cutAtEnd);

// Text whose bytes do not say their code page, such as archive member names: Unix tools store
// UTF-8 there, older ones a single-byte code page. Read as UTF-8 when the bytes are UTF-8 and
// hold a byte above 127, else in the given code page (ASCII reads alike either way). With
// cutAtEnd the bytes were cut from a longer text: a character the cut splits does not make
// them single-byte text, and it is dropped.
enum class TSingleByteCodePage { Cp1252, Cp437 };
std::string UndeclaredTextToUtf8(std::string_view bytes, TSingleByteCodePage fallback, bool cutAtEnd = false);
