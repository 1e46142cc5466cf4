// Host services the plug-ins ask for that are not part of a session: the host's release string,
// opening a help page, and where the user's help registry lives. The Linux host is the default;
// tests install a RecordingHost to see the help pages asked for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vq::host {

// What the host decides for the plug-ins, named so that no code works it out from a release
// number. The defaults are the Linux host's.
struct HostProfile {
  // The extended-constraint cache holds one section per host generation, named "<panel><suffix>";
  // the panels read this one.
  std::string constraintSectionSuffix = "Tiger";
};

// A help page to open: the book's folder, the page within it and an optional anchor.
struct HelpPageRequest {
  std::string book;                // help book name
  std::filesystem::path bookPath;  // folder that holds the book's pages
  std::string page;                // page path relative to the book folder
  std::string anchor;              // without '#'; may be empty
};

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The kernel release string the version helper decodes (e.g. "19.6.0"); empty when unknown.
  virtual std::string ReleaseString() const = 0;
  // Opens a help page; 0 on success, else a negative host error.
  virtual int OpenHelpPage(const HelpPageRequest& request) = 0;
  // The property-list file of the user's help registry.
  virtual std::filesystem::path HelpRegistryPath() const = 0;
  // The decisions the plug-ins take from the host.
  virtual HostProfile Profile() const { return HostProfile{}; }
};

// The Linux host: reports release 19.6.0, fills the default profile, opens pages with xdg-open
// (no shell involved), keeps the registry under $XDG_DATA_HOME (else ~/.local/share).
class LinuxHost : public HostServices {
 public:
  std::string ReleaseString() const override;
  int OpenHelpPage(const HelpPageRequest& request) override;
  std::filesystem::path HelpRegistryPath() const override;
};

// For tests: a host with a chosen release string, profile and registry path that records help
// requests.
class RecordingHost : public HostServices {
 public:
  std::string release = "19.6.0";
  HostProfile profile;
  std::filesystem::path registryPath;
  int openResult = 0;
  std::vector<HelpPageRequest> opened;

  std::string ReleaseString() const override { return release; }
  int OpenHelpPage(const HelpPageRequest& request) override {
    opened.push_back(request);
    return openResult;
  }
  std::filesystem::path HelpRegistryPath() const override { return registryPath; }
  HostProfile Profile() const override { return profile; }
};

// The host in force: the Linux host unless a test installed another.
HostServices& CurrentHost();
// Installs `host` (not owned) for the calling process; nullptr restores the Linux host.
void SetCurrentHost(HostServices* host);

// Installs a host for the lifetime of the guard.
class ScopedHost {
 public:
  explicit ScopedHost(HostServices& host) { SetCurrentHost(&host); }
  ~ScopedHost() { SetCurrentHost(nullptr); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;
};

}  // namespace vq::host
