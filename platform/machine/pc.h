// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/pc.h: the manual of the virtual PC: every machine and DOS service a program may
// call.
//
// The programs and the kit are written against this header only, as DOS code was written against
// the BIOS, DOS and the adapter's ports. All calls run on the program's thread. Time passes only
// where a DOS program would spend it: in the waits below, in key polls that find nothing, and in
// port traffic to the VGA (1 us an access). Screen positions are 1-based (column, row).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Ports
//
//   0x3C6  DAC pixel mask (read/write)
//   0x3C7  DAC read index (write); DAC state (read: 0 = write mode, 3 = read mode)
//   0x3C8  DAC write index (read/write)
//   0x3C9  DAC data: three transfers (red, green, blue) per entry, low 6 bits kept, the index
//          advancing by itself after the third
//   0x3DA  CRT input status 1: bit 3 vertical retrace, bit 0 display disabled; a program that
//          spins on bit 3 sees it change on the mode's refresh schedule (70.086 Hz in mode 3,
//          59.94 Hz in mode 0x26)
//   0x60   keyboard controller data: the most recent make (< 0x80) or break (>= 0x80) scan code
// Every access to 0x3C6-0x3C9 and 0x3DA costs 1 us of clock. Other ports read 0xFF and ignore
// writes.
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

// ---------------------------------------------------------------------------------------------
// Processor
//
// Interrupts held off around a retrace wait, as the PC programs do. The music runs on the audio
// thread here, so holding them off defers nothing; the calls are kept for the programs' shape.
void disable_interrupts();
void enable_interrupts();

// ---------------------------------------------------------------------------------------------
// Colour text memory (segment 0xB800)
//
// 80 columns by text_rows() rows (25 in mode 3, 60 in mode 0x26), 160 bytes a row, each cell a
// CP437 character byte followed by its attribute (bits 0-3 foreground, 4-6 background, 7 blink).
// Programs may write the memory directly; the hosts show it at every refresh.
uint8_t* text_memory();
int text_rows();

// Copies (right - left + 1) cells per row from source, row after row without gaps, into screen
// rows top..bottom, columns left..right (1-based, inclusive). Rectangles outside the screen are
// clipped.
void put_cells(int left, int top, int right, int bottom, const uint8_t* source);

// ---------------------------------------------------------------------------------------------
// Video BIOS (interrupt 0x10)

// Function 0: mode 3 (80x25) or 0x26 (80x60). Clears the screen to blanks in colour 7, homes the
// cursor, gives it the default underline shape, puts back the standard character set, the
// default DAC and the pixel mask 0xFF. Other modes are taken as mode 3.
void bios_set_video_mode(uint8_t mode);

// Function 1: cursor shape, start and end scan line. Bit 5 of start (0x20) turns the cursor off.
void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line);

// Function 0x1100: loads count glyphs of bytes_per_glyph rows each, from first_code on, into
// character-set block 0. Every cell changes look at once; the screen geometry stays as it is.
// Only block 0 exists here; other blocks are ignored.
void bios_load_user_font(const uint8_t* glyphs, int bytes_per_glyph, int block, int count,
                         int first_code);

// ---------------------------------------------------------------------------------------------
// Console (text output at the cursor with current colours)
//
// The current colours at program start are those of the cell under the cursor, blink bit off.
void console_goto(int col, int row);
int console_col();
int console_row();
void console_set_color(int foreground);       // 0-15; background unchanged
void console_set_background(int background);  // 0-7; foreground unchanged
uint8_t console_attribute();                  // the current attribute byte
// Writes one character in the current colours and moves the cursor, with the console's control
// codes: 7 rings the bell (cursor stays), 8 moves one column left (not past column 1, no cell
// changed), 10 moves one row down in the same column, 13 moves to column 1; every other code is
// drawn as its glyph. Past column 80 the cursor wraps to column 1 of the next row; past the
// bottom row the screen scrolls up one row, the new row blank in the current colours.
void console_put_char(uint8_t c);
void console_write(const char* text);  // each byte through console_put_char, up to the 0
void console_clear();                  // every cell a blank in the current colours; cursor home
void console_hide_cursor();
void console_normal_cursor();  // the underline cursor

// ---------------------------------------------------------------------------------------------
// Keyboard
//
// BIOS queue of keystrokes, each an ASCII code and a scan code (interrupt 0x16).
bool bios_key_waiting();   // function 1: is a keystroke waiting? does not take it
uint16_t bios_read_key();  // function 0: takes one, scan << 8 | ascii; waits for one
// DOS console (interrupt 0x21). The status test honours the break key: when the next keystroke is
// Ctrl-C or Ctrl-Break, it is taken and the program ends at once with status 130.
bool dos_key_waiting();  // function 0x0B
// Function 7: one key without echo, waiting for one. An extended key (ASCII 0 or 0xE0 in the
// queue) gives 0, then its scan code on the next call. No break check: Ctrl-C reads as 3.
uint8_t dos_read_key();

// ---------------------------------------------------------------------------------------------
// Timing. Each wait ends at an absolute deadline: the last deadline plus the wait, so a long
// sequence of waits does not drift.
void delay_ms(unsigned ms);
void bios_wait_us(uint32_t us);  // interrupt 0x15 function 0x86
void bios_cancel_event_wait();   // interrupt 0x15 function 0x83, subfunction 1
// The machine clock in microseconds since the program started (for tools and tests).
uint64_t clock_us();

// ---------------------------------------------------------------------------------------------
// PC speaker
void speaker_tone(unsigned hz);  // a square wave of hz until the next call; 0 is silence
void speaker_off();

// ---------------------------------------------------------------------------------------------
// FM music: an HSC-Tracker module player on the AdLib chip, ticking 18.2 times a second beside
// the program from music_start until music_stop.
void music_options(bool poll, bool second);
void music_start(const uint8_t* module);  // the module's first byte (size follows); null: silence
void music_fade();                        // lower every voice over the next 63 ticks
void music_stop();                        // the sound ramped down over 5 ms, the chip silenced
void music_release();                     // nothing to free: the module is the program's

// ---------------------------------------------------------------------------------------------
// DOS: standard output, files, exit

// Writes to standard output (handle 1). When standard output is the screen, the bytes go through
// the console's control codes at the cursor and each cell keeps its attribute; when it is
// redirected, they go to the file or pipe. False when the write failed; dos_error_text() says why.
bool dos_write_stdout(const void* bytes, size_t count);
// Writes one line to standard error: a message for the user outside the DOS screen.
void dos_write_stderr(const char* line);

// Files in the current directory. Handles are small non-negative numbers; -1 is a failure.
int dos_create(const char* name);                  // function 0x3C: create or empty
int dos_create_temp(char* name_out, size_t size);  // function 0x5A: a new file of a unique name
bool dos_write(int handle, const void* bytes, size_t count);  // false unless all were written
bool dos_close(int handle);  // false when the data could not be kept (flushed)
bool dos_rename(const char* from, const char* to);  // replaces an existing `to`
bool dos_delete(const char* name);
// The system's reason for the last failed DOS call, as a short sentence.
const char* dos_error_text();

// Ends the program at once with the status (interrupt 0x21 function 0x4C).
[[noreturn]] void dos_exit(int status);
