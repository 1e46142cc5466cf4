// Runs the built JobFilter the way the scheduler does (argument vector with the queue name as
// argv[0], PPD, TMPDIR, CONTENT_TYPE, the driver configuration) against the test fixtures.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace filtertest {

namespace fs = std::filesystem;

// VQ_SOURCE_DIR must be defined by the build as a string literal, since it is joined with the
// literal after it at compile time.
inline const std::string kFixtures = VQ_SOURCE_DIR "/tests/fixtures/filter";
inline const std::string kKeys = VQ_SOURCE_DIR "/tests/fixtures/keys";
// Ends in a dot, so that Tk can append the short key name directly.
inline const std::string kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

// Binary mode keeps every byte, which the stream comparisons rely on. A file that cannot be opened
// reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces existing content. The stream is closed on return, so the file is complete before a
// child process opens it.
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A private folder removed with its scope.
class TempDir {
 public:
  TempDir() {
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/vqfXXXXXX";
    path_ = ::mkdtemp(name);
  }
  // The overload with an error code does not throw, as a destructor must not. Pass the object by
  // reference: a copy would remove the folder at the end of its own scope.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct PpdSpec {
  std::string encoding = "SJIS";
  std::string pageSizeCommand = "True";
  bool withCupsFilter = true;
};

inline std::string MakePpd(const TempDir& dir, const PpdSpec& spec = {}) {
  std::string text = ReadFile(kFixtures + "/test-printer.ppd");
  auto replace = [&](const std::string& from, const std::string& to) {
    // Replaces the first match only. If the text is missing from the fixture, find returns npos
    // and replace throws, so a changed fixture does not go unnoticed.
    text.replace(text.find(from), from.size(), to);
  };
  replace("@ENCODING@", spec.encoding);
  replace("@PAGESIZECMD@", spec.pageSizeCommand);
  // Has to match the fixture's line exactly, including its line feed.
  if (!spec.withCupsFilter) replace("*cupsFilter: \"application/pdf 0 JobFilter\"\n", "");
  const std::string path = dir / "printer.ppd";
  WriteFile(path, text);
  return path;
}

struct Job {
  std::string user = "alice";
  std::string title = "Report";
  std::string copies = "1";
  std::string options;
  bool fileArgument = true;  // argv[6]; otherwise the document arrives on standard input
  std::string document = kFixtures + "/two-pages.pdf";
  PpdSpec ppd;
  bool noPpd = false;
  std::string configExtra;                 // more configuration lines
  std::map<std::string, std::string> env;  // more or other environment (FAKECONV_MODE, ...)
  bool closeStdout = false;                // the reader of standard output is gone
  bool pipeStdout = false;                 // standard output is a pipe, as the scheduler gives
  std::string signalWhenExists;  // send SIGTERM once this file exists (the filter is busy)
};

// The defaults also describe a run that never started, as when no pipe could be made: status -1
// and no output. A status of 127 means that the filter could not be executed.
struct JobRun {
  int status = -1;  // exit status, or -1 when killed
  std::string out;
  std::string err;
  std::string tmpdir;
};

inline std::string FilterPath() { return JOBFILTER_PATH; }

// Options "k=v" pairs joined by spaces, ticket keys given by their short name.
inline std::string Opt(const std::string& key, const std::string& value) {
  // Nothing is quoted or escaped, so the caller must pass the value as it should stand in the
  // option string.
  return key + "=" + value;
}
inline std::string Tk(const std::string& name, const std::string& value) {
  return kTicket + name + "=" + value;
}

inline JobRun RunFilter(const TempDir& dir, const Job& job) {
  JobRun run;
  run.tmpdir = dir.path();
  const std::string ppdPath = job.noPpd ? dir / "missing.ppd" : MakePpd(dir, job.ppd);
  const std::string conf = dir / "pdfdriver.conf";
  // The extra lines come last, after the standard settings.
  WriteFile(conf, "conversion_tables = " + kFixtures + "/test.convs\n" +
                      "converter_dir = " + kFixtures + "/bin/\n" +
                      "printer_public_key_file = " + kKeys + "/printer-test-public.pem\n" +
                      "job_copy_flag_path = " + dir.path() + "/no-such-flag\n" + job.configExtra);
  // This map is the filter's entire environment; nothing is inherited from the test process.
  // Entries from the job replace those of the same name.
  std::map<std::string, std::string> vars = {{"PPD", ppdPath},
                                             {"TMPDIR", dir.path()},
                                             {"CONTENT_TYPE", "application/pdf"},
                                             {"VELMORA_PDFDRIVER_CONF", conf},
                                             {"PATH", "/usr/bin:/bin"},
                                             {"LANG", "C"}};
  for (const auto& [k, v] : job.env) vars[k] = v;
  std::vector<std::string> env;
  for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
  std::vector<std::string> args = {"testqueue", "42", job.user, job.title, job.copies, job.options};
  if (job.fileArgument) args.push_back(job.document);

  const std::string outPath = dir / "stdout.bin";
  const std::string errPath = dir / "stderr.txt";
  int outPipe[2] = {-1, -1};
  if ((job.closeStdout || job.pipeStdout) && ::pipe(outPipe) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The document is opened as standard input only when it is not passed by name; otherwise the
    // filter reads an empty input.
    const int in =
        job.fileArgument ? ::open("/dev/null", O_RDONLY) : ::open(job.document.c_str(), O_RDONLY);
    ::dup2(in, 0);
    if (job.closeStdout || job.pipeStdout) {
      ::close(outPipe[0]);
      ::dup2(outPipe[1], 1);
    } else {
      ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    }
    ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // These hold pointers into args and env, which therefore must stay unchanged until execve.
    // Both lists have to end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(FilterPath().c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // Closing both ends here leaves the pipe without a reader, so the filter's writes fail.
  if (job.closeStdout) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
  }
  if (job.pipeStdout) {
    // Read while the filter writes: a full pipe would stop it.
    ::close(outPipe[1]);
    char block[65536];
    for (;;) {
      // Returns 0 only once every write end is closed, which is why the parent closes its own
      // before the loop.
      const ssize_t n = ::read(outPipe[0], block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      run.out.append(block, static_cast<std::size_t>(n));
    }
    ::close(outPipe[0]);
  }
  if (!job.signalWhenExists.empty()) {
    // Waits at most 1000 times 10 ms, about ten seconds, and then sends the signal even if the
    // file never appeared.
    for (int i = 0; i < 1000 && !fs::exists(job.signalWhenExists); ++i) ::usleep(10000);
    ::kill(pid, SIGTERM);
  }
  int status = 0;
  // Reaps the child in every case; an interrupted wait is repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // With closeStdout no such file was created, so the output is empty.
  if (!job.pipeStdout) run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

inline std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

}  // namespace filtertest
