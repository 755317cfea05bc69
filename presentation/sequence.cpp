/*
 * Runs the show from start to finish and hides its picture changes behind the palette: the logo is
 * copied in while the screen is white, the banners are drawn while it is black. Two palette
 * buffers carry this, one holding the colours to return to, the other changed by the effects and
 * sent to the DAC. Every way out of this code sets text mode first.
 */
#include "presentation/sequence.h"

#include <cstring>

#include "base/pc.h"
#include "assets/logo_screen.h"
#include "flic/result_text.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/video_memory.h"
#include "presentation/animation_stage.h"
#include "presentation/banner.h"
#include "presentation/palette.h"
#include "presentation/texts.h"

namespace {

// Never returns null, so callers use the block unchecked.
void* allocate_or_fail(uint32_t bytes) {
  void* block = dos_far_alloc(bytes);
  if (block == nullptr) fail_out_of_memory();
  return block;
}

// Expects a black DAC, so the line is drawn unseen and appears only with the fade. It ends faded
// out, which lets the caller clear the screen unnoticed.
void show_banner(uint8_t* glyph_strip, const char* text, const PaletteBuffer& saved,
                 PaletteBuffer& work) {
  draw_banner_line(glyph_strip, BANNER_ROW, text);
  fade_palette_in(saved, work);
  delay_ms(BANNER_HOLD_MS);
  fade_palette_out(work);
}

void print_credits() {
  dos_printf("%s", CREDIT_LINE_1);
  dos_printf("%s", CREDIT_LINE_2);
  dos_printf("%s", CREDIT_LINE_3);
  dos_printf("%s", CREDIT_LINE_4);
}

}  // namespace

// Text mode is set first because memory can also run out in stage 2, with mode 13h on.
void fail_out_of_memory() {
  bios_set_video_mode(VIDEO_MODE_TEXT);
  dos_printf("%s", OUT_OF_MEMORY_TEXT);
  dos_exit(1);
}

int presentation_main(int argc, char** argv) {
  const char* program_path = argc > 0 ? argv[0] : "";

  // Stage 1: the logo in text mode.
  dos_printf("%s", LOADING_TEXT);
  auto* saved_palette = static_cast<PaletteBuffer*>(allocate_or_fail(sizeof(PaletteBuffer)));
  auto* work_palette = static_cast<PaletteBuffer*>(allocate_or_fail(sizeof(PaletteBuffer)));
  auto* glyph_strip = static_cast<uint8_t*>(allocate_or_fail(GLYPH_STRIP_BYTES));
  // Both start equal: the flash overwrites the work copy, and the fade from white needs the
  // untouched one as its target.
  read_dac_palette(*saved_palette);
  read_dac_palette(*work_palette);
  flash_palette_to_white(*work_palette);
  std::memcpy(video_memory_b800(), LOGO_SCREEN, sizeof LOGO_SCREEN);
  fade_palette_from_white(*saved_palette, *work_palette);
  dos_printf("%s", STATUS_LINE_1);
  dos_printf("%s", STATUS_LINE_2);
  dos_printf("%s", KEY_PROMPT);
  dos_read_char_no_echo();
  fade_palette_out(*work_palette);

  // Stage 2: the animation.
  bios_set_video_mode(VIDEO_MODE_13H);
  // Read before the animation can load colours of its own; the banners fade in to this palette.
  read_dac_palette(*saved_palette);
  ResultCode run_result = run_animation_stage(program_path);

  // Stage 3: the banners, whatever the animation did.
  bios_set_video_mode(VIDEO_MODE_13H);
  std::memset(work_palette->values, 0, sizeof work_palette->values);
  write_dac_palette(*work_palette);
  show_banner(glyph_strip, FIRST_BANNER, *saved_palette, *work_palette);
  // Both banners use BANNER_ROW, so the first one's pixels must go before the second is drawn.
  std::memset(video_memory_a000(), 0, 64000);
  show_banner(glyph_strip, SECOND_BANNER, *saved_palette, *work_palette);
  dos_far_free(saved_palette);
  dos_far_free(work_palette);

  // Stage 4: back to text mode, the credits or what went wrong.
  bios_set_video_mode(VIDEO_MODE_TEXT);
  // A key press (-10) counts as a normal end and leads to the credits. Other negative codes print
  // the failure line, still with exit status 0.
  if (run_result < 0 && run_result != RESULT_KEY_PRESSED) {
    dos_printf(FAILURE_LINE, program_path, result_text(run_result));
    dos_exit(0);
  }
  print_credits();
  return 0;
}
