#pragma once
// The subcommands of flictool. Each takes its arguments with its own name as argv[0] and returns
// the process exit status.

struct FlictoolCommand {
  const char* name;
  const char* summary;
  int (*run)(int argc, char** argv);
};

int flictool_info(int argc, char** argv);
int flictool_frames(int argc, char** argv);
int flictool_encode(int argc, char** argv);
int flictool_pack(int argc, char** argv);
int flictool_pack_web(int argc, char** argv);
int flictool_capture(int argc, char** argv);
int flictool_play(int argc, char** argv);
int flictool_sample(int argc, char** argv);
