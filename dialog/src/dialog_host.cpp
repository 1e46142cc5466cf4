#include "vq/dialog/dialog_host.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <set>

namespace vq::dialog {

DialogHost::DialogHost(ui::Toolkit& toolkit, PpdModel* ppd, std::string printerId, Log log)
    : toolkit_(toolkit), ppd_(ppd), log_(std::move(log)) {
  session_.SetPPD(ppdFile());
  if (!printerId.empty()) session_.SetCurrentPrinterID(std::move(printerId));
  session_.SetDestinationType(host::DestinationType::kPrinter);
  UpdatePaperArrays();
}

// Panels go first: their views and controls may still talk to the host while they die.
DialogHost::~DialogHost() { panels_.clear(); }

template <class F>
bool DialogHost::Guarded(const HostedPanel& panel, const char* step, F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    log_("panel \"" + panel.name + "\" (" + panel.plugin + ") failed in " + step + ": " + e.what());
  } catch (...) {
    log_("panel \"" + panel.name + "\" (" + panel.plugin + ") failed in " + step);
  }
  return false;
}

void DialogHost::AddPanels(const std::vector<std::unique_ptr<Plugin>>& plugins) {
  for (const auto& plugin : plugins) {
    const std::string file = plugin->path().filename().string();
    std::vector<std::unique_ptr<host::PrintPanel>> made;
    try {
      made = plugin->factory().PDEPanelsForType(host::kPrintDialogPDEType, *this);
    } catch (const std::exception& e) {
      log_("plug-in " + file + " skipped: " + e.what());
      continue;
    } catch (...) {
      log_("plug-in " + file + " skipped: its factory failed");
      continue;
    }
    for (auto& panel : made) {
      if (!panel) continue;
      HostedPanel hosted;
      hosted.plugin = file;
      hosted.name = file;
      hosted.panel = std::move(panel);
      const int index = static_cast<int>(panels_.size());
      driving_ = index;
      bool ok = Guarded(hosted, "panelName", [&] {
        hosted.name = hosted.panel->panelName();
        hosted.supportedKeys = hosted.panel->supportedPPDOptionKeys();
        if (!hosted.panel->panelView()) throw std::runtime_error("the panel has no view");
      });
      std::string error;
      bool restored = false;
      ok = ok && Guarded(hosted, "restoreValuesAndReturnError",
                         [&] { restored = hosted.panel->restoreValuesAndReturnError(error); });
      driving_ = -1;
      if (!ok) continue;  // a panel that throws while it opens is left out
      if (!restored)
        log_("panel \"" + hosted.name + "\" could not restore its values" +
             (error.empty() ? std::string() : ": " + error));
      panels_.push_back(std::move(hosted));
    }
  }
}

std::vector<std::string> DialogHost::PanelOptionKeys() const {
  std::set<std::string> keys;
  for (const auto& p : panels_) keys.insert(p.supportedKeys.begin(), p.supportedKeys.end());
  return {keys.begin(), keys.end()};
}

void DialogHost::WillShow(int index) {
  if (index < 0 || index >= static_cast<int>(panels_.size())) return;
  driving_ = index;
  Guarded(panels_[index], "willShow", [&] { panels_[index].panel->willShow(); });
  driving_ = -1;
}

std::vector<SummaryLine> DialogHost::Summary() {
  std::vector<SummaryLine> lines;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto& p = panels_[i];
    host::SummaryInfo info;
    driving_ = static_cast<int>(i);
    Guarded(p, "summaryInfo", [&] { info = p.panel->summaryInfo(); });
    driving_ = -1;
    // The panel's order first; entries it left out of the order follow, so none is lost.
    std::vector<std::string> order;
    for (const auto& key : info.order)
      if (info.entries.count(key) && std::find(order.begin(), order.end(), key) == order.end())
        order.push_back(key);
    for (const auto& [key, value] : info.entries)
      if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    for (const auto& key : order) lines.push_back({p.name, key, info.entries.at(key)});
  }
  return lines;
}

PrintCheckResult DialogHost::CheckAndSave() {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto& p = panels_[i];
    bool print = false;
    driving_ = static_cast<int>(i);
    const bool ok = Guarded(p, "shouldPrint", [&] { print = p.panel->shouldPrint(); });
    driving_ = -1;
    if (!ok) return {PrintCheck::kFailed, p.name, "the panel failed while checking the print"};
    if (!print) return {PrintCheck::kRefused, p.name, {}};
  }
  return SaveValues();
}

PrintCheckResult DialogHost::SaveValues() {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto& p = panels_[i];
    bool saved = false;
    std::string error;
    driving_ = static_cast<int>(i);
    const bool ok = Guarded(p, "saveValuesAndReturnError",
                            [&] { saved = p.panel->saveValuesAndReturnError(error); });
    driving_ = -1;
    // A panel whose settings are not written would print the job without them.
    if (!ok || !saved)
      return {PrintCheck::kFailed, p.name,
              error.empty() ? "the panel could not save its settings" : error};
  }
  UpdatePaperArrays();
  return {};
}

bool DialogHost::willChangePPDOptionKeyValue(const std::string& option, const std::string& choice) {
  // Every existing choice is accepted, conflicting or not: the dialog shows the conflict next to
  // the option and the user resolves it, as with the PPD options of any CUPS dialog.
  if (!ppd_ || !ppd_->Mark(option, choice)) return false;
  Notify(option, choice, driving_ >= 0 ? driving_ : visible_);
  return true;
}

bool DialogHost::MarkFromHost(const std::string& option, const std::string& choice) {
  if (!ppd_ || !ppd_->Mark(option, choice)) return false;
  Notify(option, choice, -1);
  return true;
}

void DialogHost::Notify(const std::string& option, const std::string& choice, int source) {
  if (option == "PageSize" || option == "MediaType" || option == "VQMediaColor")
    UpdatePaperArrays();
  // A panel that marks a choice in answer to another's may start a chain; it ends here.
  if (notifyDepth_ >= 4) {
    log_("PPD option " + option + " changed again while panels were being told; not passed on");
    return;
  }
  ++notifyDepth_;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (static_cast<int>(i) == source) continue;
    const int saved = driving_;
    driving_ = static_cast<int>(i);
    Guarded(panels_[i], "PPDOptionKeyValueDidChange",
            [&] { panels_[i].panel->PPDOptionKeyValueDidChange(option, choice); });
    driving_ = saved;
  }
  --notifyDepth_;
  if (observer_) observer_(option, choice);
}

namespace {

// The page-size record of the marked paper: for "Custom", the size libcups keeps from the last
// "Custom.<w>x<h>" marked. Null without a marked paper or with a record of no size.
ppd_size_t* MarkedPaper(ppd_file_t* ppd) {
  ppd_choice_t* marked = ppd ? ppdFindMarkedChoice(ppd, "PageSize") : nullptr;
  ppd_size_t* size = marked ? ppdPageSize(ppd, marked->choice) : nullptr;
  return size && size->width > 0 && size->length > 0 ? size : nullptr;
}

// The PPD keeps sizes in single precision: its shortest text reads back to the same size.
std::string PointsText(float points) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, points);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

std::optional<host::PaperRect> DialogHost::unadjustedPaperRect() {
  ppd_size_t* size = MarkedPaper(ppdFile());
  if (!size) return std::nullopt;
  return host::PaperRect{0, 0, size->width, size->length};
}

void DialogHost::UpdatePaperArrays() {
  const std::pair<const char*, const char*> arrays[] = {{kPageSizeArrayKey, "PageSize"},
                                                        {kMediaTypeArrayKey, "MediaType"},
                                                        {kMediaColorArrayKey, "VQMediaColor"}};
  for (const auto& [key, option] : arrays) {
    const std::string marked = ppd_ ? ppd_->Marked(option) : std::string();
    // The dialog prints every sheet on one paper: no special pages, so one entry or none.
    if (marked.empty())
      settings_.Remove(key);
    else
      settings_.SetValue(key, marked, false);
  }
  // The panels learn a custom paper's size from its name; any other paper has no such name.
  ppd_size_t* size = MarkedPaper(ppdFile());
  if (size && std::strcmp(size->name, "Custom") == 0)
    settings_.SetValue(host::kPageToPaperMappingMediaNameKey,
                       "Custom." + PointsText(size->width) + "x" + PointsText(size->length), false);
  else
    settings_.Remove(host::kPageToPaperMappingMediaNameKey);
}

}  // namespace vq::dialog
