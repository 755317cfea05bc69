#pragma once
// The PC the program was written for: its port numbers, the commands it sends them, its BIOS
// video modes and the sizes of their screens. The program writes these ports and the virtual PC
// answers on them, so both read their numbers here.
#include <cstdint>

// VGA: the DAC (a read index, a write index and a data port that steps through red, green and
// blue) and input status 1.
constexpr uint16_t VGA_DAC_READ_INDEX = 0x3C7;
constexpr uint16_t VGA_DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t VGA_DAC_DATA = 0x3C9;
constexpr uint16_t VGA_INPUT_STATUS = 0x3DA;
constexpr uint8_t VGA_STATUS_RETRACE = 0x08;           // bit 3: vertical retrace in progress
constexpr uint8_t VGA_STATUS_DISPLAY_DISABLED = 0x01;  // bit 0: beam in a blanking interval

// 8253 timer: channel 0's data port and the command port, with the commands the program sends.
constexpr uint16_t PIT_CHANNEL0_PORT = 0x40;
constexpr uint16_t PIT_COMMAND_PORT = 0x43;
constexpr uint8_t PIT_CHANNEL0_LATCH = 0x00;  // latch channel 0's count
constexpr uint8_t PIT_CHANNEL0_MODE2 = 0x34;  // low then high byte, rate generator
constexpr uint8_t PIT_CHANNEL0_MODE3 = 0x36;  // low then high byte, square wave (the BIOS's)
constexpr uint32_t PIT_INPUT_HZ = 1193180;    // the timer's input clock

// 8259 interrupt controller: command and mask ports, and the commands sent to the first.
constexpr uint16_t PIC_COMMAND_PORT = 0x20;
constexpr uint16_t PIC_MASK_PORT = 0x21;
constexpr uint8_t PIC_NON_SPECIFIC_EOI = 0x20;

// The interrupt vector of IRQ 0, the timer.
constexpr uint8_t TIMER_VECTOR = 0x08;

// Sound Blaster DSP: ports as offsets from the card's base, and the DSP's commands.
constexpr uint16_t SOUND_BLASTER_DEFAULT_BASE = 0x220;
constexpr uint16_t DSP_RESET_OFFSET = 0x06;
constexpr uint16_t DSP_READ_OFFSET = 0x0A;
constexpr uint16_t DSP_WRITE_OFFSET = 0x0C;
constexpr uint16_t DSP_STATUS_OFFSET = 0x0E;
constexpr uint16_t DSP_PORT_SPAN = 0x0F;  // the last offset of the card's ports
constexpr uint8_t DSP_READY = 0xAA;       // the answer after a reset
constexpr uint8_t DSP_DIRECT_DAC = 0x10;
constexpr uint8_t DSP_SPEAKER_ON = 0xD1;
constexpr uint8_t DSP_SPEAKER_OFF = 0xD3;
constexpr uint8_t DSP_SPEAKER_STATUS = 0xD8;
constexpr uint8_t DSP_VERSION = 0xE1;

// BIOS video modes and their screens.
constexpr uint8_t VIDEO_MODE_TEXT = 0x03;  // 80x25 colour text
constexpr uint8_t VIDEO_MODE_13H = 0x13;   // 320x200, 256 colours, one byte a pixel at A000h
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int MODE_13H_WIDTH = 320;
constexpr int MODE_13H_HEIGHT = 200;
constexpr int MODE_13H_PIXELS = MODE_13H_WIDTH * MODE_13H_HEIGHT;
