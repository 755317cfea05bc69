#include "presentation/animation_stage.h"

#include "flic/animation_slot.h"
#include "flic/players.h"
#include "platform/dos.h"
#include "presentation/sequence.h"

namespace {

// Reads the whole executable once before playback reads frames from it; the data are not used.
// The open is not checked: a failed open fails the end-of-file test at once.
void preread_executable(const char* path) {
  void* buffer = dos_far_alloc(PREREAD_CHUNK_BYTES);
  if (buffer == nullptr) fail_out_of_memory();
  int16_t handle = dos_open_read_only(path);
  while (dos_eof(handle) == 0) {
    if (dos_read(handle, buffer, static_cast<uint16_t>(PREREAD_CHUNK_BYTES)) < 0) break;
  }
  dos_close(handle);
  dos_far_free(buffer);
}

// Takes the second byte of an extended key from the prompt and whatever was typed since.
void empty_keyboard() {
  while (dos_input_status() != 0) dos_read_char_no_echo();
}

// The show reads its file and empties the keyboard with the devices already open, before the
// animation is opened.
void prepare_for_animation(const char* program_path) {
  preread_executable(program_path);
  empty_keyboard();
}

}  // namespace

ResultCode run_animation_stage(const char* program_path) {
  return play_flic_on_devices(program_path, animation_offset(), FlicLoop::ONCE, prepare_for_animation);
}
