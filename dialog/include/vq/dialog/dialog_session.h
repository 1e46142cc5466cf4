// Everything the dialog knows about the destination being shown: its PPD (fetched from the
// scheduler, or a PPD file), the choices marked in it, the standard settings, and the host with
// the plug-ins' panels. Printing runs here, so that it can be driven without any window.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vq/dialog/destinations.h"
#include "vq/dialog/dialog_host.h"
#include "vq/dialog/job_options.h"
#include "vq/dialog/job_submit.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/ppd_model.h"

namespace vq::dialog {

// Why a PPD that declares print-type or accounting settings has no panel for them.
enum class AccountPanelAbsence {
  kNone,          // the panel is there, or the PPD declares no such settings
  kNotInstalled,  // no AccountPlugin.so was loaded
  kTurnedOff,     // the PPD turns them off (VQXEnableAccounting or VQXEnablePrintType False)
  kNotStarted,    // the plug-in made no panel for them; it logged why
};

enum class PrintStatus { kSubmitted, kRefused, kInvalid, kFailed };

struct PrintOutcome {
  PrintStatus status = PrintStatus::kFailed;
  int jobId = 0;
  std::string message;  // for kRefused (the panel), kInvalid and kFailed (the reason)
};

// A queue's PPD fetched from the scheduler and opened with its defaults marked: the slow half of
// opening a destination, which needs no window and can run while the window is being built.
struct OpenedPpd {
  std::string queue;
  std::optional<FetchedPpd> file;   // nullopt: the queue has no PPD (`why` says so)
  std::unique_ptr<PpdModel> model;  // null with `error` set when the fetched file is not a PPD
  std::string why;
  std::string error;
};
OpenedPpd OpenQueuePpd(const std::string& queue);

// OpenQueuePpd on a thread of its own, against the scheduler, port, user and encryption of the
// calling thread (libcups keeps them per thread).
std::future<OpenedPpd> OpenQueuePpdAsync(const std::string& queue);

class DialogSession {
 public:
  // The queue's PPD comes from the scheduler; a queue without one gets the standard settings
  // only. `cliOptions` are applied after the destination's saved options. With a
  // `rememberedFile` (the user's preference file), the panels' remembered values ("...Reference"
  // keys) are loaded from it before the panels restore, and kept there after every print, job
  // file, preview or preset; without one they last as long as the session.
  static std::unique_ptr<DialogSession> ForDestination(
      const Destination& dest, const OptionList& cliOptions, ui::Toolkit& toolkit,
      const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
      const std::string& rememberedFile = {});
  // The same with the queue's PPD already opened (`opened.queue` is `dest.queue`).
  static std::unique_ptr<DialogSession> ForDestination(
      const Destination& dest, OpenedPpd opened, const OptionList& cliOptions, ui::Toolkit& toolkit,
      const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
      const std::string& rememberedFile = {});
  // A PPD file without a queue: its options can be looked at and set, not printed.
  static std::unique_ptr<DialogSession> ForPpdFile(
      const std::string& path, const OptionList& cliOptions, ui::Toolkit& toolkit,
      const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
      const std::string& rememberedFile = {});
  ~DialogSession();

  const std::string& queue() const { return queue_; }  // empty for a PPD file
  PpdModel* ppd() const { return ppd_.get(); }
  DialogHost& host() const { return *host_; }
  StandardSettings& standard() { return standard_; }
  const OptionList& baseOptions() const { return base_; }
  // The PPD options every view of the dialog leaves to the "Other options" tab.
  std::vector<std::string> StandardOptionKeys() const;

  AccountPanelAbsence AccountPanelMissing() const;

  // The job options a print would send now (after the panels saved).
  OptionList JobOptions() const;
  // Checks with the panels, saves their values and submits the documents as one job.
  PrintOutcome Print(const std::vector<std::string>& documents, const std::string& title);
  // "Save job file": the panels' checks for a file destination, then `filter` (JobFilter) with
  // this PPD and the job options, as the scheduler would run it, writing the job stream to
  // `output`.
  PrintOutcome SaveJobFile(const std::string& filter, const std::vector<std::string>& documents,
                           const std::string& title, const std::string& output);
  // "Preview": the same for a preview destination; the PDF the printer would get is written to
  // `pdfOutput` (readable by its owner only).
  PrintOutcome WritePreview(const std::string& filter, const std::vector<std::string>& documents,
                            const std::string& title, const std::string& pdfOutput);
  // "Save as preset": the panels save their values, then the settings become the instance
  // QUEUE/`name` in the lpoptions file `lpoptions` (see presets.h).
  PrintOutcome SavePreset(const std::string& lpoptions, const std::string& name,
                          bool keepCredentials);

 private:
  DialogSession() = default;
  PrintOutcome CheckFor(host::DestinationType destination);
  // Stores the panels' remembered values in the remembered file, when there is one.
  void KeepRemembered();
  void Start(const OptionList& base, ui::Toolkit& toolkit,
             const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log);

  std::string queue_;
  std::optional<FetchedPpd> file_;
  std::string ppdPath_;  // the PPD the session shows; empty for a queue without one
  std::unique_ptr<PpdModel> ppd_;
  std::unique_ptr<DialogHost> host_;  // after the PPD: panels go before the PPD is closed
  StandardSettings standard_;
  OptionList base_;
  std::string rememberedFile_;
  DialogHost::Log log_;
  bool accountPluginLoaded_ = false;
};

}  // namespace vq::dialog
