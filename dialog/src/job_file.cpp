#include "vq/dialog/job_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "vq/fdio.h"

namespace vq::dialog {
namespace {

namespace fs = std::filesystem;
using vq::fdio::UniqueFd;
using vq::fdio::WriteAll;

// A private folder for one filter run (its TMPDIR), removed with everything the filter left.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-print-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// The filter's reason for failing: its last "ERROR:" line, else its last line.
std::string FilterMessage(const std::string& err) {
  std::string last, lastError;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (!line.empty()) last = line;
    if (line.rfind("ERROR: ", 0) == 0) lastError = line.substr(7);
    at = end + 1;
  }
  return lastError.empty() ? last : lastError;
}

// The environment cupsd gives a filter, reduced to what a filter reads, plus the driver's own
// configuration file when the user names one.
std::vector<std::string> FilterEnvironment(const FilterJob& job, const std::string& tmpdir,
                                           const std::string& contentType) {
  std::map<std::string, std::string> vars = {
      {"PPD", job.ppd},
      {"TMPDIR", tmpdir},
      {"CONTENT_TYPE", contentType},
      {"FINAL_CONTENT_TYPE", "printer/" + job.queue},
      {"PRINTER", job.queue},
      {"CHARSET", "utf-8"},
      {"PATH", "/usr/bin:/bin"},
  };
  for (const char* name : {"LANG", "HOME", "VELMORA_PDFDRIVER_CONF"})
    if (const char* value = std::getenv(name)) vars[name] = value;
  std::vector<std::string> env;
  for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
  return env;
}

// A descriptor, open for reading at its start, of an anonymous in-memory file holding `text`:
// no name in the file system, nothing another user can read, and no pipe that a filter failing
// before it reads could leave the dialog blocked on. Never 0 to 2 nor kOptionsDescriptor itself,
// so that the child's dup2 always makes a descriptor that survives exec.
int OptionsDescriptor(const std::string& text, std::string& error) {
  UniqueFd memory(::memfd_create("velmora-job-options", MFD_CLOEXEC));
  UniqueFd fd(memory.get() < 0 ? -1
                               : ::fcntl(memory.get(), F_DUPFD_CLOEXEC, kOptionsDescriptor + 1));
  const bool ok = fd.get() >= 0 && WriteAll(fd.get(), text) && ::lseek(fd.get(), 0, SEEK_SET) == 0;
  if (!ok) {
    error = std::string("cannot hand the options to the filter: ") + std::strerror(errno);
    return -1;
  }
  return fd.release();
}

// One run of the filter over `document`, its standard output appended to `out`.
bool RunFilter(const FilterJob& job, const std::string& document, int out, std::string& error) {
  const std::string contentType = DocumentType(document, error);
  if (contentType.empty()) return false;
  ScratchFolder tmp;
  if (tmp.path().empty()) {
    error = std::string("no temporary folder for the filter: ") + std::strerror(errno);
    return false;
  }
  const std::string errPath = tmp.path() + "/stderr";

  std::string copies = "1";
  OptionList options;
  for (const auto& [name, value] : job.options) {
    if (name == "copies")
      copies = value;
    else
      options.emplace_back(name, value);
  }
  // The options, the passcode among them, reach the filter through a descriptor of its own: on
  // its command line every user could read them in /proc.
  UniqueFd optionsFd(OptionsDescriptor(EncodeFilterOptions(options), error));
  if (optionsFd.get() < 0) return false;
  std::vector<std::string> args = {job.queue, "1", job.user, job.title, copies, "", document};
  std::vector<std::string> env = FilterEnvironment(job, tmp.path(), contentType);
  env.push_back(std::string(kOptionsDescriptorVariable) + "=" + std::to_string(kOptionsDescriptor));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, optionsFd.get(), kOptionsDescriptor);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, job.filter.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot run " + job.filter + ": " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  const std::string why = FilterMessage(ReadFile(errPath, 1 << 16));
  error = "JobFilter " +
          (WIFEXITED(status) ? "failed with status " + std::to_string(WEXITSTATUS(status))
                             : "was stopped by signal " + std::to_string(WTERMSIG(status))) +
          (why.empty() ? "" : ": " + why);
  return false;
}

}  // namespace

std::string DefaultJobFilter() {
  if (const char* path = std::getenv(kJobFilterVariable); path && *path) return path;
  return VQ_JOBFILTER_INSTALLED;
}

std::string DocumentType(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read \"" + path + "\": " + std::strerror(errno);
    return {};
  }
  const std::string head = ReadFile(path, 4096);
  if (head.rfind("%PDF-", 0) == 0) return "application/pdf";
  if (head.rfind("%!", 0) == 0) return "application/postscript";
  // Text: no NUL and no control characters but the usual layout ones (UTF-8 passes).
  bool text = !head.empty();
  for (unsigned char c : head)
    text = text && (c >= 0x20 || c == '\n' || c == '\r' || c == '\t' || c == '\f');
  if (text) return "text/plain";
  error = "\"" + fs::path(path).filename().string() +
          "\" is not a PDF, PostScript or text document; print it to a queue instead";
  return {};
}

std::string EncodeFilterOptions(const OptionList& options) {
  std::string text;
  for (const auto& [name, value] : options) {
    if (!text.empty()) text += ' ';
    text += name + '=';
    for (char c : value) {
      if (std::strchr(" \t\n\\'\"", c)) text += '\\';
      text += c;
    }
  }
  return text;
}

bool WriteJobStream(const FilterJob& job, const std::string& output, std::string& error) {
  if (job.documents.empty()) {
    error = "no document to convert";
    return false;
  }
  // A file of our own beside the chosen one, renamed over it once the stream is complete.
  std::string temp = output + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot write in the folder of \"" + output + "\": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd.get(), 0600);
  bool ok = true;
  for (const auto& document : job.documents) {
    ok = RunFilter(job, document, fd.get(), error);
    if (!ok) break;
  }
  if (ok && (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)) {
    error = "cannot write \"" + output + "\": " + std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), output.c_str()) != 0) {
    error = "cannot replace \"" + output + "\": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string_view> PdfOfJobStream(std::string_view stream) {
  constexpr std::string_view kLanguage = "@PJL ENTER LANGUAGE=PDF\n";
  constexpr std::string_view kTicketEnd = "</PwgPrintJobTicket>\n";
  constexpr std::string_view kUel = "\x1b%-12345X";
  const std::size_t language = stream.find(kLanguage);
  if (language == std::string_view::npos) return std::nullopt;
  const std::size_t ticketEnd = stream.find(kTicketEnd, language);
  if (ticketEnd == std::string_view::npos) return std::nullopt;
  const std::size_t begin = ticketEnd + kTicketEnd.size();
  const std::size_t end = stream.rfind(kUel);
  if (end == std::string_view::npos || end <= begin ||
      stream.substr(begin, 5) != std::string_view("%PDF-"))
    return std::nullopt;
  return stream.substr(begin, end - begin);
}

}  // namespace vq::dialog
