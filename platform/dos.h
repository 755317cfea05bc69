#pragma once
// The MS-DOS services the program calls, reached as a DOS C library would reach them.
#include <cstdint>

#include "platform/interrupts.h"

// Formatted output to standard output, through the console's ANSI driver; flushed on return.
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Function 08h: one character without echo; extended keys come as 0, then the scan code.
// The break key ends the program.
uint8_t dos_read_char_no_echo();
// Function 0Bh: nonzero while a character is waiting.
uint8_t dos_input_status();

// Function 3Dh, access code 0, binary: a handle of 0 or more, or a negative value with the
// error number set.
int16_t dos_open_read_only(const char* path);
// Function 3Fh: bytes read (fewer at end of file), or -1 with the error number set.
int32_t dos_read(int16_t handle, void* destination, uint16_t count);
// Function 42h from the start: the new position, or -1.
int32_t dos_seek(int16_t handle, uint32_t position);
// 1 at end of file, 0 before it, -1 on error (a handle that is not open).
int dos_eof(int16_t handle);
// Function 3Eh: 0, or -1 for a handle that is not open.
int dos_close(int16_t handle);

// The standard text of the current error number ("No such file or directory" ...). The text
// lives in one message buffer that the next request overwrites.
const char* dos_error_text();

// Far heap (below 64 KB) and large blocks (functions 48h/49h, zero-filled). Null when memory is
// exhausted.
void* dos_far_alloc(uint32_t bytes);
void dos_far_free(void* block);
void* dos_alloc_block(uint32_t bytes);
void dos_free_block(void* block);

// Milliseconds since program start from the DOS date and time of day; steps of about 55 ms.
int32_t dos_elapsed_ms();
// The program's busy wait on that clock, as the C library's delay() was: it reads the clock
// until `milliseconds` have passed, so it ends on the clock's next step after them.
void delay_ms(int32_t milliseconds);

// Functions 35h and 25h.
InterruptHandler dos_get_vector(uint8_t number);
void dos_set_vector(uint8_t number, InterruptHandler handler);

[[noreturn]] void dos_exit(int status);
