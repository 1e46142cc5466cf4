// What the Print Type panel offers its setup windows, its companion windows and their controls:
// the product, the three values the setup windows share, the print type on screen, the other
// windows and the job's fate. The panel implements it and hands it to each window it builds;
// controls find it through their window or panel. Nothing here reaches into the panel's members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "AccountPanel.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class DelayedPrintWindow;

// The values the setup windows share, written by the panel.
struct PrintTypeSharedBlocks {
  std::int32_t documentListType = 1;  // 1 the document's own name, 2 the entered name
  std::string documentName;           // at most 255 bytes of UTF-8
  std::string userName;               // at most 255 bytes of UTF-8
};

class PrintTypeLink {
 public:
  // The product type and the OPS PDF driver mode the factory set.
  virtual int ProductType() const = 0;
  virtual bool OpsDriver() const = 0;
  virtual PrintTypeSharedBlocks& SharedBlocks() = 0;
  // The print type (1-based) the panel's list shows on screen, 0 when nothing is selected;
  // nothing without the list. `readScreen` first takes the list's on-screen choice.
  virtual std::optional<int> ShownPrintType(bool readScreen) = 0;
  // The setup window of a print type (2 to 5), or null.
  virtual PopupWinInPanel* SetupWindowOf(int printType) const = 0;
  virtual DelayedPrintWindow* DelayedWindow() const = 0;
  // A control of the panel itself, or null.
  virtual BaseControl* PanelControl(const ControlID* id) = 0;
  virtual void SetJobStatus(int status) = 0;
  // A passcode shorter than the printer's minimum: when the printer declares the passcode option
  // the notice window asks whether to print as a normal job (true: print). Nothing when the
  // printer has no such option or the window is missing.
  virtual std::optional<bool> AskPrintWithShortPasscode() = 0;

 protected:
  virtual ~PrintTypeLink() = default;
};

// The link of the Print Type panel a control or window belongs to, or null.
inline PrintTypeLink* PrintTypeLinkOf(BasePrintPanel* panel) {
  return EnclosingPanel<PrintTypeLink>(panel);
}

VQ_PDE_END
