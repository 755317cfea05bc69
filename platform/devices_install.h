#pragma once
// How the device models join a new machine, and the services they share inside the platform.
#include "platform/machine.h"

void install_machine_devices(Machine& machine);
void power_on_screen(Machine& machine);
void close_all_dos_files(Machine& machine);
// What DOS does at a program's exit: every memory block it still holds goes back.
void release_program_memory(Machine& machine);

// Device models.
void install_vga_ports(Machine& machine);
void install_timer_ports(Machine& machine);
void install_pic_ports(Machine& machine);
void install_sound_blaster_ports(Machine& machine);

// VGA internals shared by the BIOS and the renderer.
void vga_set_mode(Machine& machine, uint8_t mode);
bool vga_in_retrace(const Machine& machine);

// Timer internals.
void pit_reload(Machine& machine);

// Interrupts: delivers a pending IRQ 0 when the flag and the 8259 allow.
void deliver_interrupts(Machine& machine);
void pic_raise_irq0(Machine& machine);
void pic_end_of_interrupt(Machine& machine);
void bios_timer_interrupt();

// Keyboard: blocks until a key is in the BIOS buffer (script, front-end or real wait).
void wait_for_key(Machine& machine);
// A poll that found no key: in a tight loop the machine idles briefly instead of spinning.
void idle_after_empty_poll(Machine& machine);

// DOS internals.
int32_t dos_time_of_day_ms(const Machine& machine);
void dos_console_write(Machine& machine, const char* bytes, size_t size);

// Scheduler internals.
MachineTime machine_next_event(const Machine& machine);
