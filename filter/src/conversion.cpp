#include "conversion.h"

#include <vector>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <regex.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "output.h"
#include "print_options.h"

namespace jobfilter {
namespace {

constexpr const char* RegexPattern =
    "([a-z]+/[a-zA-Z_0-9!#$&.+-^*]+)[ \t\f\r\n]+([a-z]+/[a-zA-Z_0-9!#$&.+-^*]+)[ \t\f\r\n]+"
    "([0-9]+)+[ \t\f\r\n]+([^ \t\f\r\n]+)";

constexpr std::size_t kGroupMax = 63;
constexpr std::size_t kProgramMax = 15;
constexpr std::size_t kSourceTypeMax = 31;
constexpr std::size_t kCupsFilterMax = 127;
constexpr int kCostLimit = 1000;

// A compiled POSIX pattern, freed with its scope.
class Regex {
 public:
  explicit Regex(const char* pattern)
      : ok_(::regcomp(&re_, pattern, REG_EXTENDED | REG_NEWLINE) == 0) {}
  ~Regex() {
    if (ok_) ::regfree(&re_);
  }
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  bool ok() const { return ok_; }
  const regex_t* get() const { return &re_; }

 private:
  regex_t re_{};
  bool ok_;
};

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Group(const char* text, const regmatch_t& m) {
  if (m.rm_so < 0) return {};
  return std::string(text + m.rm_so, static_cast<std::size_t>(m.rm_eo - m.rm_so));
}

}  // namespace

std::string BestFilter(const std::string& tablePath, const std::string& source,
                       const std::string& target) {
  std::unique_ptr<std::FILE, FileCloser> table(std::fopen(tablePath.c_str(), "r"));
  if (!table) return {};
  const Regex line(RegexPattern);
  if (!line.ok()) return {};
  char piece[128];
  bool lineStart = true;
  bool comment = false;
  while (std::fgets(piece, sizeof piece, table.get()) != nullptr) {
    // A line that CUPS reads as a comment is not a converter, however long it is.
    if (lineStart) {
      const char* first = piece + std::strspn(piece, " \t");
      comment = *first == '#';
    }
    lineStart = std::strchr(piece, '\n') != nullptr;
    if (comment) continue;
    regmatch_t m[5];
    if (::regexec(line.get(), piece, 5, m, 0) != 0) continue;
    const std::string from = Group(piece, m[1]);
    const std::string to = Group(piece, m[2]);
    const std::string cost = Group(piece, m[3]);
    const std::string program = Group(piece, m[4]);
    // Longer groups or program names cannot be taken whole; a cut name would run another program.
    if (from.size() > kGroupMax || to.size() > kGroupMax || cost.size() > kGroupMax ||
        program.size() > kProgramMax)
      continue;
    if (from == source && to == target && std::atoi(cost.c_str()) < kCostLimit) return program;
  }
  return {};
}

std::string ChooseFilter(const std::string& source, const vq::config::DriverConfig& config) {
  if (source.empty()) {
    Utlfputs("get srcFormat error\n", stderr);
    return {};
  }
  std::string program;
  for (const auto& table : config.conversionTables) {
    program = BestFilter(table, source, kTargetType);
    if (!program.empty()) break;
  }
  // The folder alone is then "the converter", and starting it fails: say why for the administrator.
  if (program.empty())
    Utlfputs(
        "ERROR: no conversion table names a converter from " + source + " to " + kTargetType + "\n",
        stderr);
  return config.converterDir + program;
}

int RemoveOrientation(const char* options, std::string& newOptions) {
  if (options == nullptr) return 0;
  // What the pattern ".*(orientation-requested=[0-9]+)" finds, newline-sensitive: the last option
  // on the first line that has one. Found by plain search, as the pattern costs quadratic time.
  constexpr std::string_view kName = "orientation-requested=";
  const std::string_view all(options);
  std::size_t lineStart = 0;
  while (lineStart <= all.size()) {
    const std::size_t lineEnd = std::min(all.find('\n', lineStart), all.size());
    const std::string_view line = all.substr(lineStart, lineEnd - lineStart);
    std::size_t start = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t at = line.find(kName); at != std::string_view::npos;
         at = line.find(kName, at + 1)) {
      std::size_t digits = at + kName.size();
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits == at + kName.size()) continue;
      start = lineStart + at;
      end = lineStart + digits;
    }
    if (start != std::string_view::npos) {
      if (end < all.size()) ++end;  // the one character after the option
      newOptions = std::string(all.substr(0, start)) + std::string(all.substr(end));
      return 1;
    }
    lineStart = lineEnd + 1;
  }
  return 0;
}

int PrepFormat(const JobArguments& job, const vq::config::DriverConfig& config,
               std::string& converterPath, std::string& newOptions) {
  const char* ppdPath = std::getenv("PPD");
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdPath ? ppdOpenFile(ppdPath) : nullptr);
  if (!ppd) {
    std::fputs("ppdOpenFile return NULL\n", stderr);
    return -1;
  }
  std::string cupsFilter;
  if (ppd_attr_t* attr = ppdFindAttr_ALT(ppd.get(), "cupsFilter"); attr && attr->value)
    cupsFilter = std::string(attr->value).substr(0, kCupsFilterMax);
  ppd.reset();

  const std::size_t start = cupsFilter.find_first_not_of(' ');
  std::string source;
  if (start != std::string::npos)
    source = cupsFilter.substr(start, cupsFilter.find(' ', start) - start);
  // A type longer than its field cannot be matched faithfully; treat it as no type.
  if (source.size() > kSourceTypeMax) source.clear();

  converterPath = ChooseFilter(source, config);
  if (converterPath.empty() || ::access(converterPath.c_str(), F_OK) != 0) {
    Utlfputs("access bestFilterPath error\n", stderr);
    return -1;
  }
  return RemoveOrientation(job.options.c_str(), newOptions);
}

void ExecuteFilter(const std::string& converterPath, const JobArguments& job,
                   const std::string& newOptions, int mode) {
  // execv takes writable strings: the child's own copies.
  std::string text[] = {job.program,
                        job.jobId,
                        job.user,
                        job.title,
                        job.copies,
                        mode == 1 ? newOptions : job.options,
                        job.file.value_or("")};
  char* args[8] = {text[0].data(), text[1].data(), text[2].data(), text[3].data(),
                   text[4].data(), text[5].data(), nullptr,        nullptr};
  if (job.file) args[6] = text[6].data();
  ::execv(converterPath.c_str(), args);
}

SavedFile SaveToTempFile(int fd) {
  SavedFile saved;
  char name[1024] = {};
  int out = cupsTempFd(name, sizeof name);
  if (out < 0) {
    // Sending the job without its document would report a lost job as printed.
    const char* tmpdir = std::getenv("TMPDIR");
    Utlfputs(std::string("ERROR: cannot create a temporary file for the converted document in ") +
                 (tmpdir && *tmpdir ? tmpdir : "/tmp") + ": " + std::strerror(errno) + "\n",
             stderr);
    saved.complete = false;
  }
  // Large reads keep a several-hundred-megabyte document from costing a system call per kilobyte.
  std::vector<char> block(kStreamBufferSize);
  char* const buffer = block.data();
  for (;;) {
    const ssize_t n = ::read(fd, buffer, block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t done = 0;
    while (out >= 0 && done < n) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // Keep draining so the converter can finish, but never send a truncated document.
        Utlfputs("ERROR: cannot write the converted document to a temporary file\n", stderr);
        saved.complete = false;
        ::close(out);
        ::unlink(name);
        out = -1;
        break;
      }
      done += w;
    }
  }
  if (out < 0) return saved;
  if (::close(out) != 0) {
    Utlfputs("ERROR: cannot write the converted document to a temporary file\n", stderr);
    saved.complete = false;
    ::unlink(name);
    return saved;
  }
  saved.path = name;
  return saved;
}

}  // namespace jobfilter
