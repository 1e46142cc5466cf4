// Owners for the libcups resources the dialog holds: a parsed PPD, a destination list, an option
// list and a temporary file the scheduler handed out. Each frees its resource exactly once.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <memory>
#include <string>
#include <utility>

namespace vq::dialog {

// libcups marks its PPD API deprecated; the dialog needs it for the queues' PPD options.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
#pragma GCC diagnostic pop
using PpdHandle = std::unique_ptr<ppd_file_t, PpdCloser>;

// A cups_dest_t array with its count.
class DestArray {
 public:
  DestArray() = default;
  DestArray(int count, cups_dest_t* dests) : count_(count), dests_(dests) {}
  ~DestArray() { reset(); }
  DestArray(DestArray&& other) noexcept
      : count_(std::exchange(other.count_, 0)), dests_(std::exchange(other.dests_, nullptr)) {}
  DestArray& operator=(DestArray&& other) noexcept {
    if (this != &other) {
      reset();
      count_ = std::exchange(other.count_, 0);
      dests_ = std::exchange(other.dests_, nullptr);
    }
    return *this;
  }
  DestArray(const DestArray&) = delete;
  DestArray& operator=(const DestArray&) = delete;

  int count() const { return count_; }
  cups_dest_t* get() const { return dests_; }
  // For the libcups calls that add to or replace the array.
  int* countRef() { return &count_; }
  cups_dest_t** destsRef() { return &dests_; }
  void reset() {
    if (dests_) cupsFreeDests(count_, dests_);
    dests_ = nullptr;
    count_ = 0;
  }

 private:
  int count_ = 0;
  cups_dest_t* dests_ = nullptr;
};

// A cups_option_t array with its count.
class OptionArray {
 public:
  OptionArray() = default;
  ~OptionArray() { cupsFreeOptions(count_, options_); }
  OptionArray(const OptionArray&) = delete;
  OptionArray& operator=(const OptionArray&) = delete;

  void add(const std::string& name, const std::string& value) {
    count_ = cupsAddOption(name.c_str(), value.c_str(), count_, &options_);
  }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// A file removed when its owner goes; empty path: nothing to remove.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile();
  TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vq::dialog
