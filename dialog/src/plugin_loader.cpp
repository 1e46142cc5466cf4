#include "vq/dialog/plugin_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <set>

#ifndef VQ_PDE_INSTALL_DIR
#define VQ_PDE_INSTALL_DIR "/usr/lib/velmora/pde"
#endif

// The ELF header of this program (set by the linker), which a plug-in must match: class, byte
// order and machine.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace vq::dialog {
namespace fs = std::filesystem;

Plugin::~Plugin() {
  if (handle_) ::dlclose(handle_);
}

std::vector<fs::path> PluginFolders() {
  std::vector<fs::path> folders;
  if (const char* extra = std::getenv(kPluginPathVariable)) {
    std::string list = extra;
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) folders.emplace_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  folders.emplace_back(VQ_PDE_INSTALL_DIR);
  return folders;
}

namespace {

bool OwnedByUs(const struct stat& st) { return st.st_uid == 0 || st.st_uid == ::getuid(); }

bool WritableByOthers(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A plug-in is code that runs as the user. It is trusted, as the dynamic loader and the scheduler
// trust their paths, only when another user can neither change the file nor put another in its
// place: the file and every folder on its resolved path must belong to root or the user and be
// writable by nobody else. A folder above the plug-in's own one may be writable by all when it is
// sticky (as /tmp is): others cannot rename or remove what is ours in it.
bool SafeToLoad(const fs::path& file, std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    why = "cannot be read";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    return false;
  }
  if (!OwnedByUs(st)) {
    why = "belongs to another user";
    return false;
  }
  if (WritableByOthers(st)) {
    why = "is writable by other users";
    return false;
  }
  const fs::path own = file.parent_path();
  for (fs::path folder = own;; folder = folder.parent_path()) {
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      why = "its folder " + folder.string() + " cannot be read";
      return false;
    }
    if (!OwnedByUs(st)) {
      why = "its folder " + folder.string() + " belongs to another user";
      return false;
    }
    if (WritableByOthers(st) && (folder == own || (st.st_mode & S_ISVTX) == 0)) {
      why = "its folder " + folder.string() + " is writable by other users";
      return false;
    }
    if (folder == folder.root_path() || !folder.has_relative_path()) break;
  }
  return true;
}

bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
  if (count != 0 && size > (std::numeric_limits<std::uint64_t>::max() - offset) / count)
    return false;
  return offset + count * size <= fileSize;
}

template <typename T>
bool ReadAt(int fd, std::uint64_t offset, T* out, std::size_t count) {
  const std::size_t bytes = count * sizeof(T);
  std::size_t done = 0;
  auto* p = reinterpret_cast<char*>(out);
  while (done < bytes) {
    const ssize_t n = ::pread(fd, p + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// dlopen maps the file's segments without checking that they lie within it: touching a page past
// the end of a cut-short file kills the process with a bus error. So before dlopen the file must
// be a shared object for this machine whose headers, program table, segments and section table
// all lie within the file.
bool CompleteSharedObject(const fs::path& file, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  ElfW(Ehdr) header{};
  if (::fstat(fd, &st) != 0 || !ReadAt(fd, 0, &header, 1) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    why = "is not an ELF shared object";
    return false;
  }
  const ElfW(Ehdr)& self = __ehdr_start;
  if (header.e_ident[EI_CLASS] != self.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != self.e_ident[EI_DATA] || header.e_machine != self.e_machine) {
    why = "is built for another machine";
    return false;
  }
  if (header.e_type != ET_DYN) {
    why = "is not a shared object";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      !Within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size) ||
      (header.e_shnum != 0 &&
       (header.e_shentsize != sizeof(ElfW(Shdr)) ||
        !Within(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)), size)))) {
    why = "is incomplete (its header tables lie beyond the end of the file)";
    return false;
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, header.e_phoff, segments.data(), segments.size())) {
    why = "cannot be read";
    return false;
  }
  for (const auto& segment : segments) {
    if (segment.p_type == PT_LOAD && !Within(segment.p_offset, 1, segment.p_filesz, size)) {
      why = "is incomplete (a segment lies beyond the end of the file)";
      return false;
    }
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!ReadAt(fd, header.e_shoff, sections.data(), sections.size())) {
    why = "cannot be read";
    return false;
  }
  for (const auto& section : sections) {
    if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, 1, section.sh_size, size)) {
      why = "is incomplete (a section lies beyond the end of the file)";
      return false;
    }
  }
  return true;
}

std::unique_ptr<Plugin> LoadOne(const fs::path& found, std::string& why) {
  // Checked and loaded by its resolved path: no link on the way can change what is loaded.
  std::error_code ec;
  const fs::path file = fs::canonical(found, ec);
  if (ec) {
    why = "cannot be read: " + ec.message();
    return nullptr;
  }
  if (!SafeToLoad(file, why) || !CompleteSharedObject(file, why)) return nullptr;
  ::dlerror();
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    why = error ? error : "cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<VqPdeFactoryEntry>(::dlsym(handle, kVqPdeFactoryEntryName));
  if (!entry) {
    ::dlclose(handle);
    why = std::string("has no entry point ") + kVqPdeFactoryEntryName;
    return nullptr;
  }
  host::PDEFactory* factory = nullptr;
  try {
    factory = entry();
  } catch (const std::exception& e) {
    why = std::string("failed to start: ") + e.what();
  } catch (...) {
    why = "failed to start";
  }
  if (!factory) {
    if (why.empty()) why = "gave no factory";
    ::dlclose(handle);
    return nullptr;
  }
  return std::make_unique<Plugin>(found, handle, factory);
}

}  // namespace

PluginScan LoadPlugins(const std::vector<fs::path>& folders) {
  PluginScan scan;
  std::set<std::string> loaded;
  for (const auto& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".so" && it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      if (!loaded.insert(file.filename().string()).second) continue;
      std::string why;
      if (auto plugin = LoadOne(file, why))
        scan.plugins.push_back(std::move(plugin));
      else
        scan.messages.push_back("plug-in " + file.string() + " skipped: " + why);
    }
  }
  return scan;
}

}  // namespace vq::dialog
