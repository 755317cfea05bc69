// job_shell [--keep-ignored] DIR PROGRAM [ARG]...: runs PROGRAM as the foreground job of its terminal, the way a
// shell with job control does, and reports on it through files in DIR, so that a test can stop
// and continue it:
//   DIR/job.pid      the job's process id
//   DIR/stops        one line "stopped SIG" each time the job stops
//   DIR/job.status   the job's exit status (128 + signal when a signal ended it)
// Each line written to the FIFO DIR/control continues the stopped job: "fg" gives it the
// terminal first, "bg" leaves the terminal with this shell. Unlike a shell, it never touches
// the terminal's settings, so what a test sees while the job is stopped is the job's doing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool write_file(const std::string& path, const std::string& text, const char* mode) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) return false;
  bool ok = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && ok;
}

// The next command from the control FIFO; empty at its end.
std::string next_command(const std::string& fifo) {
  FILE* file = std::fopen(fifo.c_str(), "r");
  if (file == nullptr) return std::string();
  char line[32] = {};
  if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
  std::fclose(file);
  std::string command(line);
  while (!command.empty() && (command.back() == '\n' || command.back() == ' ')) command.pop_back();
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  bool keep_ignored = argc > 1 && std::strcmp(argv[1], "--keep-ignored") == 0;
  if (keep_ignored) {
    argc--;
    argv++;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: job_shell [--keep-ignored] DIR PROGRAM [ARG]...\n");
    return 2;
  }
  std::string dir = argv[1];
  std::string fifo = dir + "/control";
  if (mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "job_shell: cannot make %s: %s\n", fifo.c_str(), std::strerror(errno));
    return 1;
  }
  // A shell takes the terminal back from its jobs while it is not in the foreground itself. Its
  // jobs get the default actions, or with --keep-ignored the dispositions it was started with
  // (as bash keeps a signal ignored that was ignored when it started).
  struct sigaction job_ttou {}, job_ttin {}, job_tstp {};
  sigaction(SIGTTOU, nullptr, &job_ttou);
  sigaction(SIGTTIN, nullptr, &job_ttin);
  sigaction(SIGTSTP, nullptr, &job_tstp);
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  pid_t job = fork();
  if (job < 0) {
    std::perror("job_shell: fork");
    return 1;
  }
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    if (!keep_ignored) {
      job_ttou.sa_handler = job_ttin.sa_handler = job_tstp.sa_handler = SIG_DFL;
    }
    sigaction(SIGTTOU, &job_ttou, nullptr);
    sigaction(SIGTTIN, &job_ttin, nullptr);
    sigaction(SIGTSTP, &job_tstp, nullptr);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "job_shell: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  if (!write_file(dir + "/job.pid", std::to_string(job) + "\n", "w")) return 1;
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      std::perror("job_shell: waitpid");
      return 1;
    }
    if (WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      write_file(dir + "/stops", std::string("stopped ") + sigabbrev_np(WSTOPSIG(status)) + "\n", "a");
      std::string command = next_command(fifo);
      if (command == "fg") tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      continue;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    write_file(dir + "/job.status", std::to_string(code) + "\n", "w");
    return 0;
  }
}
