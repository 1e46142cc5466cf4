/*
 * Runs the filter in a child process and captures its output as a file. MakeJobStream opens the
 * stream file, sets up one pipe for the options and one for messages, and gets the process from
 * the kept helper or by spawning the program itself. Either way it ends up with a wait status,
 * from which it decides the result. RunJobStreamHelper is the child's side: it reads the options
 * to end of file, rebuilds the filter's arguments and returns the filter's status as its own. The
 * parent must therefore write, close, drain the messages and then wait, in that order.
 */
#include "job_stream.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "job_filter.h"
#include "stream_server.h"
#include "vq/fdio.h"

extern char** environ;

namespace printerapp {
namespace {

using vq::fdio::WriteAll;

constexpr std::size_t kMaxMessages = 200;
constexpr std::size_t kMaxMessageLength = 1024;

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  // Close-on-exec keeps these ends out of programs started meanwhile; a stray copy of a write end
  // would keep the reader from ever seeing end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

}  // namespace

// What every helper gets whatever the job: a plain path and locale, and the sanitizer and CUPS
// folder settings of a test or developer run.
std::vector<std::string> HelperEnvironment() {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "CUPS_SERVERROOT",
                           "CUPS_DATADIR", "CUPS_SERVERBIN"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

namespace {

// The environment the scheduler would give the filter, and nothing of the application's own.
std::vector<std::string> ChildEnvironment(const StreamRequest& r) {
  std::vector<std::string> env = {
      "PPD=" + r.ppdPath,
      "CONTENT_TYPE=" + r.contentType,
      "FINAL_CONTENT_TYPE=application/vnd.cups-pdf",
      "PRINTER=" + r.queueName,
      "TMPDIR=" + r.workDir,
  };
  // The request's own configuration wins; the application's variable is passed on only when the
  // request names none.
  if (!r.configPath.empty()) {
    env.push_back("VELMORA_PDFDRIVER_CONF=" + r.configPath);
  } else if (const char* conf = std::getenv("VELMORA_PDFDRIVER_CONF")) {
    env.push_back(std::string("VELMORA_PDFDRIVER_CONF=") + conf);
  }
  const std::vector<std::string> base = HelperEnvironment();
  env.insert(env.end(), base.begin(), base.end());
  return env;
}

}  // namespace

// The pointers hold only while the strings are neither changed nor destroyed, so the caller keeps
// the vector alive until the exec or spawn call has returned.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

namespace {

// Reads until the last write end closes. Past kMaxMessages, lines are still read but dropped, so a
// chatty child never blocks on a full pipe.
void CollectMessages(int fd, std::vector<std::string>& messages) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      if (messages.size() < kMaxMessages)
        messages.push_back(pending.substr(0, std::min(end, kMaxMessageLength)));
      pending.erase(0, end + 1);
    }
    // Bounds an unfinished line: one of 5000 characters without a newline is cut to its first
    // 1024, and what follows up to the newline is cut off again when the line is stored.
    if (pending.size() > kMaxMessageLength) pending.resize(kMaxMessageLength);
  }
  if (!pending.empty() && messages.size() < kMaxMessages) messages.push_back(pending);
}

// Searches backwards for the latest ERROR: line and strips the prefix: "ERROR: bad page" gives
// "bad page". Without such a line the last message serves; a bare "ERROR:" gives an empty string,
// which the caller replaces with a general text.
std::string LastError(const std::vector<std::string>& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    if (it->rfind("ERROR:", 0) == 0) {
      const std::size_t text = it->find_first_not_of(' ', 6);
      return text == std::string::npos ? std::string() : it->substr(text);
    }
  return messages.empty() ? std::string() : messages.back();
}

}  // namespace

StreamResult MakeJobStream(const StreamRequest& r) {
  StreamResult result;
  result.streamPath = r.workDir + "/job.stream";
  // O_EXCL makes an existing job.stream an error, so a work folder serves one stream only.
  Fd out(::open(result.streamPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                0600));
  if (out.get() < 0) {
    result.error = "cannot create the job stream file: " + std::string(std::strerror(errno));
    return result;
  }
  Fd inRead, inWrite, errRead, errWrite;
  if (!MakePipe(inRead, inWrite) || !MakePipe(errRead, errWrite)) {
    result.error = "cannot create pipes for the filter: " + std::string(std::strerror(errno));
    return result;
  }

  // Eight entries, in the order RunJobStreamHelper checks and indexes; change both together. The
  // options are left out here because they travel through the pipe.
  std::vector<std::string> args = {"velmora-printer-app",         kJobStreamHelperArg, r.queueName,
                                   std::to_string(r.jobId),       r.job->user,         r.job->title,
                                   std::to_string(r.job->copies), r.documentPath};
  std::vector<std::string> env = ChildEnvironment(r);
  // The kept helper forks the job's process; without it (or once it is gone) the program is
  // started for this job alone.
  Fd statusSocket;
  if (r.server) statusSocket = r.server->Submit(args, env, inRead.get(), out.get(), errWrite.get());
  pid_t pid = -1;
  if (statusSocket.get() < 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 lose close-on-exec, so they survive the exec while the
    // originals close.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const int spawnError =
        ::posix_spawn(&pid, r.helperPath.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (spawnError != 0) {
      result.error = "cannot start the filter: " + std::string(std::strerror(spawnError));
      return result;
    }
  }
  // The child holds its own copies by now. Keeping errWrite open here would make CollectMessages
  // wait forever for end of file.
  inRead.reset();
  errWrite.reset();
  out.reset();

  // The options go through the pipe; the filter reads them all before it starts.
  const bool sent = WriteAll(inWrite.get(), r.job->options);
  // Closing the pipe is what ends the helper's read loop; until then the filter does not start.
  inWrite.reset();
  CollectMessages(errRead.get(), result.messages);
  int status = 0;
  if (statusSocket.get() >= 0) {
    ssize_t n;
    while ((n = ::read(statusSocket.get(), &status, sizeof status)) < 0 && errno == EINTR) {
    }
    // A short read means the kept helper went away without reporting; -1 marks that, as it does
    // for a process that never ran.
    if (n != sizeof status) status = -1;
  } else {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Tested before `sent`, since a process that never ran takes no options either and the start
  // failure is the real cause.
  if (status == -1) {
    result.error = "the filter could not be started";
  } else if (!sent) {
    result.error = "the filter did not take the job options";
  } else if (WIFSIGNALED(status)) {
    result.error = "the filter was killed by signal " + std::to_string(WTERMSIG(status));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string why = LastError(result.messages);
    result.error = why.empty() ? "the filter failed" : why;
  } else {
    result.ok = true;
  }
  return result;
}

int RunJobStreamHelper(int argc, char* argv[]) {
  if (argc != 8) {
    std::fputs("ERROR: the job stream helper is started by velmora-printer-app only\n", stderr);
    return 1;
  }
  std::string options;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    options.append(buffer, static_cast<std::size_t>(n));
  }
  // The last chunk read may still hold part of a passcode.
  OPENSSL_cleanse(buffer, sizeof buffer);
  // The filter's command line, as the scheduler gives it: queue, job, user, title, copies,
  // options, file.
  char* filterArgv[] = {argv[2], argv[3],        argv[4], argv[5],
                        argv[6], options.data(), argv[7], nullptr};
  // Runs only after the last append, because options.data() must not move while the filter uses
  // it. A nonzero status becomes the exit code that MakeJobStream reports as failure.
  const int status = jobfilter::RunJobFilter(7, filterArgv);
  OPENSSL_cleanse(options.data(), options.size());
  return status;
}

}  // namespace printerapp
