// The panel side of the print-dialog extension protocol: what the host gives a panel (the
// callback object) and what a plug-in gives the host (panels, through its factory). Plug-ins
// are shared libraries exporting one C entry point that returns their factory.
#pragma once

#include <cups/ppd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vq/host/print_session.h"
#include "vq/host/print_settings.h"
#include "vq/ui/widgets.h"

namespace vq::host {

// The print-dialog panel type the plug-ins answer.
inline constexpr const char* kPrintDialogPDEType = "BDB091F4-E57F-11D3-B5CC-0050E4603277";

// The print-settings key under which the host names a custom paper it prints on, as
// "Custom.<width>x<height>" in points.
inline constexpr const char* kPageToPaperMappingMediaNameKey =
    "com.apple.print.PageToPaperMappingMediaName";

// A paper rectangle in points, origin at the top left: the whole sheet, margins not taken off.
struct PaperRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// What the host offers every panel of one dialog.
class PDECallback {
 public:
  virtual ~PDECallback() = default;
  // The current printer's PPD (not owned; null when the printer has none).
  virtual ppd_file_t* ppdFile() = 0;
  virtual PrintSettings* printSettings() = 0;
  virtual PrintSession* printSession() = 0;
  // Asks the host to mark `choice` of PPD option `option`; false when the host refuses it
  // (a conflict it will not resolve, a locked setting). On true the choice is marked.
  virtual bool willChangePPDOptionKeyValue(const std::string& option,
                                           const std::string& choice) = 0;
  // The widget toolkit the dialog runs on; panels build their views through it.
  virtual ui::Toolkit& toolkit() = 0;
  // The sheet of the paper the dialog prints on, custom sizes included; nullopt when the host
  // does not know it (no paper chosen, or a host that cannot tell).
  virtual std::optional<PaperRect> unadjustedPaperRect() { return std::nullopt; }
};

// The summary of a panel: entries (title -> value text) and the order to show them in.
struct SummaryInfo {
  std::map<std::string, std::string> entries;
  std::vector<std::string> order;
};

// One panel of the print dialog.
class PrintPanel {
 public:
  virtual ~PrintPanel() = default;
  virtual ui::Container* panelView() = 0;
  virtual std::string panelName() = 0;
  virtual std::string panelKind() = 0;
  virtual std::vector<std::string> supportedPPDOptionKeys() = 0;
  virtual void willShow() = 0;
  virtual bool shouldHide() = 0;
  // False to refuse the print (the panel has told the user why).
  virtual bool shouldPrint() = 0;
  // Writes the panel's values into the print settings; false with a message on failure.
  virtual bool saveValuesAndReturnError(std::string& error) = 0;
  virtual bool restoreValuesAndReturnError(std::string& error) = 0;
  virtual SummaryInfo summaryInfo() = 0;
  // Another panel (or the host) marked a PPD choice.
  virtual void PPDOptionKeyValueDidChange(const std::string& option, const std::string& choice) = 0;
};

// A plug-in's factory: its panels for a panel type, or none.
class PDEFactory {
 public:
  virtual ~PDEFactory() = default;
  virtual std::vector<std::unique_ptr<PrintPanel>> PDEPanelsForType(const std::string& type,
                                                                    PDECallback& host) = 0;
};

}  // namespace vq::host

// The one symbol a plug-in exports. The factory lives as long as the plug-in is loaded.
extern "C" {
using VqPdeFactoryEntry = vq::host::PDEFactory* (*)();
inline constexpr const char* kVqPdeFactoryEntryName = "VqPdeFactory";
}
