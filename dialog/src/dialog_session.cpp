#include "vq/dialog/dialog_session.h"

#include <cstdlib>

namespace vq::dialog {
namespace {

// Standard settings a destination or the command line may already carry.
void ReadStandard(const OptionList& options, StandardSettings& standard) {
  for (const auto& [name, value] : options) {
    if (name == "copies") {
      const int copies = std::atoi(value.c_str());
      if (copies >= 1 && copies <= kMaxCopies) standard.copies = copies;
    } else if (name == "collate" || name == "Collate") {
      standard.collate = value == "true" || value == "True";
    } else if (name == "page-ranges" && IsValidPageRanges(value)) {
      standard.pageRanges = value;
    } else if (name == "orientation-requested") {
      standard.orientation = value == "4"   ? Orientation::kLandscape
                             : value == "3" ? Orientation::kPortrait
                                            : Orientation::kAutomatic;
    } else if (name == "landscape") {
      standard.orientation = Orientation::kLandscape;
    }
  }
}

}  // namespace

std::unique_ptr<DialogSession> DialogSession::ForDestination(
    const Destination& dest, const OptionList& cliOptions, ui::Toolkit& toolkit,
    const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error) {
  std::unique_ptr<DialogSession> session(new DialogSession());
  session->queue_ = dest.queue;
  std::string why;
  session->file_ = FetchPpd(dest.queue, why);
  if (session->file_) {
    session->ppd_ = PpdModel::Open(session->file_->path, error);
    if (!session->ppd_) return nullptr;
  } else {
    log("queue " + dest.queue + ": " + why + "; standard settings only");
  }
  OptionList base = dest.options;
  base.insert(base.end(), cliOptions.begin(), cliOptions.end());
  session->Start(base, toolkit, plugins, std::move(log));
  return session;
}

std::unique_ptr<DialogSession> DialogSession::ForPpdFile(
    const std::string& path, const OptionList& cliOptions, ui::Toolkit& toolkit,
    const std::vector<std::unique_ptr<Plugin>>& plugins, DialogHost::Log log, std::string& error) {
  std::unique_ptr<DialogSession> session(new DialogSession());
  session->ppd_ = PpdModel::Open(path, error);
  if (!session->ppd_) return nullptr;
  session->Start(cliOptions, toolkit, plugins, std::move(log));
  return session;
}

DialogSession::~DialogSession() {
  host_.reset();
  ppd_.reset();
}

void DialogSession::Start(const OptionList& base, ui::Toolkit& toolkit,
                          const std::vector<std::unique_ptr<Plugin>>& plugins,
                          DialogHost::Log log) {
  base_ = base;
  ReadStandard(base_, standard_);
  if (ppd_) ppd_->MarkOptions(base_);
  host_ = std::make_unique<DialogHost>(toolkit, ppd_.get(), queue_, std::move(log));
  host_->AddPanels(plugins);
}

std::vector<std::string> DialogSession::StandardOptionKeys() const {
  return {"PageSize", "PageRegion", "Duplex", "Collate"};
}

OptionList DialogSession::JobOptions() const {
  return BuildJobOptions(base_, ppd_.get(), standard_, *host_->printSettings());
}

PrintOutcome DialogSession::Print(const std::vector<std::string>& documents,
                                  const std::string& title) {
  if (queue_.empty()) return {PrintStatus::kInvalid, 0, "no printer is chosen"};
  if (!standard_.pageRanges.empty() && !IsValidPageRanges(standard_.pageRanges))
    return {PrintStatus::kInvalid, 0,
            "Pages: give page numbers and ranges in ascending order, such as 1-3,5"};
  const PrintCheckResult check = host_->CheckAndSave();
  if (check.check == PrintCheck::kRefused) return {PrintStatus::kRefused, 0, check.panel};
  if (check.check == PrintCheck::kFailed)
    return {PrintStatus::kFailed, 0, check.panel + ": " + check.message};
  const SubmitResult submitted = SubmitJob(queue_, title, documents, JobOptions());
  if (submitted.jobId == 0) return {PrintStatus::kFailed, 0, submitted.error};
  return {PrintStatus::kSubmitted, submitted.jobId, {}};
}

}  // namespace vq::dialog
