# The fuzz targets and the longest input each is given (-max_len), for run_smoke.sh and
# run_campaign.sh. Sourced, not run. The lengths stay small enough that one input of the
# largest size still decodes far below the 1 s limit, and large enough for what the target
# parses: a flic with a few frames, a PNG with a few chunks, an image with a symbol table.
declare -A FUZZ_MAX_LEN=(
  [fuzz_flic_file]=16384
  [fuzz_frame_body]=8192
  [fuzz_flic_reader]=16384
  [fuzz_pack]=16384
  [fuzz_png]=4096
  [fuzz_key_option]=64
  [fuzz_gif]=4096
  [fuzz_video]=16384
  [fuzz_video_stream]=4096
  [fuzz_command_line]=512
  [fuzz_terminal_input]=256
)
# Flags some targets need besides the common ones: the command-line parser prints a usage line
# for nearly every input, which only fills the logs (libFuzzer keeps its own and the
# sanitizers' reports on a copy of standard error).
declare -A FUZZ_FLAGS=(
  [fuzz_command_line]=-close_fd_mask=3
)
# In the order they are built and run.
FUZZ_TARGETS=(fuzz_flic_file fuzz_frame_body fuzz_flic_reader fuzz_pack fuzz_png fuzz_key_option fuzz_gif fuzz_video fuzz_video_stream
              fuzz_command_line fuzz_terminal_input)
