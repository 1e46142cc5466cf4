/*
 * Carries one print dialog from an opened PPD to its result: a job file, a preview, a preset or a
 * queued job. Both factories fill in a session and finish with Start, which builds the panel host
 * on top of the PPD model. The three print outputs first pass CheckFor, where the panels agree and
 * write their values into the host's print settings; a preset only has them written. JobOptions
 * then combines those settings with the base options, the PPD model and the standard settings, so
 * it must be read after the panels have saved.
 */
#include "vq/dialog/dialog_session.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "vq/dialog/job_file.h"
#include "vq/dialog/presets.h"
#include "vq/prefs/settings_store.h"

namespace vq::dialog {
namespace {

// The plug-in that makes the print-type and accounting panels.
constexpr const char* kAccountPluginFile = "AccountPlugin.so";

}  // namespace

// Failures arrive in two separate fields: `why` when no PPD could be fetched, `error` when one was
// fetched but could not be opened. ForDestination treats the two differently.
OpenedPpd OpenQueuePpd(const std::string& queue) {
  OpenedPpd opened;
  opened.queue = queue;
  opened.file = FetchPpd(queue, opened.why);
  if (opened.file) opened.model = PpdModel::Open(opened.file->path, opened.error);
  return opened;
}

std::future<OpenedPpd> OpenQueuePpdAsync(const std::string& queue) {
  // CUPS keeps server, port, user and encryption per thread, so a new thread would start from the
  // defaults. They are read here on the calling thread, copied into the lambda and set again
  // before the first request.
  const std::string server = cupsServer(), user = cupsUser();
  const int port = ippPort();
  const http_encryption_t encryption = cupsEncryption();
  return std::async(std::launch::async, [=] {
    cupsSetServer(server.c_str());
    ippSetPort(port);
    cupsSetUser(user.c_str());
    cupsSetEncryption(encryption);
    return OpenQueuePpd(queue);
  });
}

// Fetches the PPD on the calling thread, which waits for the scheduler meanwhile.
std::unique_ptr<DialogSession> DialogSession::ForDestination(
    const Destination& dest, const OptionList& cliOptions, ui::Toolkit& toolkit,
    const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
    const std::string& rememberedFile) {
  return ForDestination(dest, OpenQueuePpd(dest.queue), cliOptions, toolkit, plugins,
                        std::move(log), error, rememberedFile);
}

// Null with `error` only when a fetched PPD does not open. A queue without a PPD still gets a
// session: ppdPath_ stays empty, so SaveJobFile and WritePreview decline while Print works.
std::unique_ptr<DialogSession> DialogSession::ForDestination(
    const Destination& dest, OpenedPpd opened, const OptionList& cliOptions, ui::Toolkit& toolkit,
    const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
    const std::string& rememberedFile) {
  std::unique_ptr<DialogSession> session(new DialogSession());
  session->rememberedFile_ = rememberedFile;
  session->queue_ = dest.queue;
  // The session takes over the fetched file because ppdPath_ names it and each later filter run is
  // given that path.
  session->file_ = std::move(opened.file);
  if (session->file_) {
    session->ppd_ = std::move(opened.model);
    if (!session->ppd_) {
      error = opened.error;
      return nullptr;
    }
    session->ppdPath_ = session->file_->path;
  } else {
    log("queue " + dest.queue + ": " + opened.why + "; standard settings only");
  }
  // Saved choices come first and command-line options after them. Duplicates stay: a saved
  // Duplex=None and a given Duplex=DuplexTumble are both in the list, in that order.
  OptionList base = dest.options;
  base.insert(base.end(), cliOptions.begin(), cliOptions.end());
  session->Start(base, toolkit, plugins, std::move(log));
  return session;
}

// A session without a queue: Print and SavePreset decline, and job files carry the name "velmora"
// instead. The PPD belongs to the caller and has to stay at `path` for as long as job files or
// previews are made.
std::unique_ptr<DialogSession> DialogSession::ForPpdFile(
    const std::string& path, const OptionList& cliOptions, ui::Toolkit& toolkit,
    const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error,
    const std::string& rememberedFile) {
  std::unique_ptr<DialogSession> session(new DialogSession());
  session->rememberedFile_ = rememberedFile;
  session->ppd_ = PpdModel::Open(path, error);
  if (!session->ppd_) return nullptr;
  session->ppdPath_ = path;
  session->Start(cliOptions, toolkit, plugins, std::move(log));
  return session;
}

// The host and its panels use the PPD model through a plain pointer, so they have to go before it.
DialogSession::~DialogSession() {
  host_.reset();
  ppd_.reset();
}

void DialogSession::Start(const OptionList& base, ui::Toolkit& toolkit,
                          const std::vector<std::unique_ptr<Plugin>>& plugins,
                          DialogHost::Log log) {
  base_ = base;
  ReadStandardSettings(base_, standard_);
  // Marking comes before the host is built, because the host's constructor copies the marked paper
  // into the settings that the panels restore from.
  if (ppd_) ppd_->MarkOptions(base_);
  log_ = log;
  host_ = std::make_unique<DialogHost>(toolkit, ppd_.get(), queue_, std::move(log));
  // Remembered values go into the settings before the panels restore from them.
  if (!rememberedFile_.empty())
    prefs::SettingsBackedStore(rememberedFile_).LoadInto(*host_->printSettings());
  host_->AddPanels(plugins);
  // Looks at the loaded plug-ins, not at the panels: AddPanels may have dropped every panel of a
  // plug-in that did load, and AccountPanelMissing tells the two cases apart.
  for (const auto& plugin : plugins)
    if (plugin->path().filename() == kAccountPluginFile) accountPluginLoaded_ = true;
}

// Goes from the outermost cause inwards. With VQXAccountingSettings in the PPD, the plug-in loaded
// and no panel of it present, a "False" in either enable attribute gives kTurnedOff; otherwise the
// answer is kNotStarted.
AccountPanelAbsence DialogSession::AccountPanelMissing() const {
  ppd_file_t* ppd = ppd_ ? ppd_->ppd() : nullptr;
  if (!ppd || (!ppdFindAttr(ppd, "VQXPrintTypeSettings", nullptr) &&
               !ppdFindAttr(ppd, "VQXAccountingSettings", nullptr)))
    return AccountPanelAbsence::kNone;
  for (const auto& hosted : host_->panels())
    if (hosted.plugin == kAccountPluginFile) return AccountPanelAbsence::kNone;
  if (!accountPluginLoaded_) return AccountPanelAbsence::kNotInstalled;
  for (const char* key : {"VQXEnableAccounting", "VQXEnablePrintType"})
    if (const ppd_attr_t* attr = ppdFindAttr(ppd, key, nullptr);
        attr && attr->value && std::string_view(attr->value) == "False")
      return AccountPanelAbsence::kTurnedOff;
  return AccountPanelAbsence::kNotStarted;
}

// A failure is only logged: losing remembered values does not stop the job or preset.
void DialogSession::KeepRemembered() {
  if (rememberedFile_.empty()) return;
  std::string error;
  if (!prefs::SettingsBackedStore(rememberedFile_).SaveFrom(*host_->printSettings(), error) && log_)
    log_("the panels' remembered values were not kept: " + error);
}

std::vector<std::string> DialogSession::StandardOptionKeys() const {
  return {"PageSize", "PageRegion", "Duplex", "Collate"};
}

OptionList DialogSession::JobOptions() const {
  return BuildJobOptions(base_, ppd_.get(), standard_, *host_->printSettings());
}

// kSubmitted with job number 0 means "go ahead" here; nothing has been sent yet. Page ranges are
// tested first, so a bad one stops before a panel is asked.
PrintOutcome DialogSession::CheckFor(host::DestinationType destination) {
  if (!standard_.pageRanges.empty() && !IsValidPageRanges(standard_.pageRanges))
    return {PrintStatus::kInvalid, 0,
            "Pages: give page numbers and ranges in ascending order, such as 1-3,5"};
  // The panels ask where the job goes: a file or a preview needs no job accounting at print time.
  host_->printSession()->SetDestinationType(destination);
  const PrintCheckResult check = host_->CheckAndSave();
  // Put back before the result is looked at, so a refusal or failure also leaves the session set
  // to the printer. Exceptions from panels are caught inside CheckAndSave and do not skip this.
  host_->printSession()->SetDestinationType(host::DestinationType::kPrinter);
  if (check.check == PrintCheck::kRefused) return {PrintStatus::kRefused, 0, check.panel};
  if (check.check == PrintCheck::kFailed)
    return {PrintStatus::kFailed, 0, check.panel + ": " + check.message};
  KeepRemembered();
  return {PrintStatus::kSubmitted, 0, {}};
}

PrintOutcome DialogSession::SaveJobFile(const std::string& filter,
                                        const std::vector<std::string>& documents,
                                        const std::string& title, const std::string& output) {
  if (ppdPath_.empty()) return {PrintStatus::kInvalid, 0, "a job file needs a printer with a PPD"};
  PrintOutcome checked = CheckFor(host::DestinationType::kFile);
  if (checked.status != PrintStatus::kSubmitted) return checked;
  FilterJob job{
      filter,   queue_.empty() ? "velmora" : queue_, ppdPath_, cupsUser(), title, JobOptions(),
      documents};
  std::string error;
  if (!WriteJobStream(job, output, error)) return {PrintStatus::kFailed, 0, error};
  return checked;
}

// Runs the filter into a job stream beside the output, then cuts the PDF out of it. An empty
// document list becomes one empty path, which the filter run reports as unreadable.
PrintOutcome DialogSession::WritePreview(const std::string& filter,
                                         const std::vector<std::string>& documents,
                                         const std::string& title, const std::string& pdfOutput) {
  if (ppdPath_.empty()) return {PrintStatus::kInvalid, 0, "a preview needs a printer with a PPD"};
  PrintOutcome checked = CheckFor(host::DestinationType::kPreview);
  if (checked.status != PrintStatus::kSubmitted) return checked;
  // Only the first document: the viewer shows one file.
  FilterJob job{filter,
                queue_.empty() ? "velmora" : queue_,
                ppdPath_,
                cupsUser(),
                title,
                JobOptions(),
                {documents.empty() ? std::string() : documents.front()}};
  const std::string stream = pdfOutput + ".stream";
  std::string error;
  if (!WriteJobStream(job, stream, error)) return {PrintStatus::kFailed, 0, error};
  std::ifstream in(stream, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::unlink(stream.c_str());
  // A view into `bytes`, which therefore has to outlive the write loop below.
  const auto pdf = PdfOfJobStream(bytes);
  if (!pdf) return {PrintStatus::kFailed, 0, "the printer driver made no PDF of this document"};
  const int fd = ::open(pdfOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0;
  // One write may take only part: of 10000 bytes with 4096 accepted, the next round offers the
  // remaining 5904. An interrupted call is repeated; any other result without progress ends the
  // loop as a failure.
  for (std::size_t done = 0; written && done < pdf->size();) {
    const ssize_t n = ::write(fd, pdf->data() + done, pdf->size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close, so its result counts too.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written)
    return {PrintStatus::kFailed, 0,
            "cannot write the preview: " + std::string(std::strerror(errno))};
  return checked;
}

PrintOutcome DialogSession::SavePreset(const std::string& lpoptions, const std::string& name,
                                       bool keepCredentials) {
  if (queue_.empty()) return {PrintStatus::kInvalid, 0, "a preset belongs to a printer"};
  std::string error;
  if (!IsValidPresetName(name, error)) return {PrintStatus::kInvalid, 0, error};
  // SaveValues rather than CheckAndSave: storing a preset prints nothing, so no panel is asked
  // whether to print.
  const PrintCheckResult saved = host_->SaveValues();
  if (saved.check != PrintCheck::kPrint)
    return {PrintStatus::kFailed, 0, saved.panel + ": " + saved.message};
  KeepRemembered();
  // The qualified name is needed because the member of the same name hides the free function.
  if (!vq::dialog::SavePreset(lpoptions, queue_, name, PresetOptions(JobOptions(), keepCredentials),
                              error))
    return {PrintStatus::kFailed, 0, error};
  return {PrintStatus::kSubmitted, 0, {}};
}

// Needs a queue but no PPD, since the documents go to SubmitJob without a local filter run.
PrintOutcome DialogSession::Print(const std::vector<std::string>& documents,
                                  const std::string& title) {
  if (queue_.empty()) return {PrintStatus::kInvalid, 0, "no printer is chosen"};
  if (PrintOutcome checked = CheckFor(host::DestinationType::kPrinter);
      checked.status != PrintStatus::kSubmitted)
    return checked;
  const SubmitResult submitted = SubmitJob(queue_, title, documents, JobOptions());
  if (submitted.jobId == 0) return {PrintStatus::kFailed, 0, submitted.error};
  return {PrintStatus::kSubmitted, submitted.jobId, {}};
}

}  // namespace vq::dialog
