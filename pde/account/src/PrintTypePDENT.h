// The Print Type panel: the print type list with its Setup, Restore and Help buttons, the four
// setup windows, the error and passcode notice windows, and the three values the setup windows
// share (user ID, document-name type, document name), which the panel remembers and writes into
// the job's print settings together with the print type and the product type.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AccountPanel.h"
#include "PrintTypeLink.h"

VQ_PDE_BEGIN

class PTListCtrl;
class PTPWTextEditCtrl;
class SecurePrintWindow;
class SamplePrintWindow;
class DelayedPrintWindow;
class MailBoxPrintWindow;
class ErrMsgWindow;
class AboutWindow;
class PTSetupWindow;

class PrintTypePDENT : public AccountPanel, public PrintTypeLink {
 public:
  PrintTypePDENT(vq::host::PDECallback* host, std::shared_ptr<const vq::bundle::Bundle> bundle);
  ~PrintTypePDENT() override;

  std::string getPDENibFileNamePrintType() const override;

  // vq::host::PrintPanel.
  std::string panelKind() override;
  void willShow() override;
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string& error) override;
  vq::host::SummaryInfo summaryInfo() override;

  // Framework operations.
  void CreatePanel(vq::ui::Container* view) override;
  int InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool GetValueFromPreference() override;
  int SetValueToPreference() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                        std::span<vq::ui::Widget* const> encryptList) override;
  using BasePrintPanel::SetValueToTicket;
  BasePrintPanel* GetErrMsgPanel() override;

  // Accessors of the setup windows and their controls.
  PrintTypeSharedBlocks& sharedBlocks() { return blocks_; }
  std::int32_t& getPrintTypeDocumentListDataBlk() { return blocks_.documentListType; }
  std::string& getPrintTypeDocumentNameDataBlk() { return blocks_.documentName; }
  std::string& getPrintTypeUserNameDataBlk() { return blocks_.userName; }
  SecurePrintWindow* getSecurePrintWndPtr() const { return secureWnd_; }
  SamplePrintWindow* getSamplePrintWndPtr() const { return sampleWnd_; }
  DelayedPrintWindow* getDelayedPrintWndPtr() const { return delayedWnd_; }
  MailBoxPrintWindow* getMailBoxPrintWndPtr() const { return mailBoxWnd_; }
  AboutWindow* getPassCodeAboutWndPtr() const { return aboutWnd_; }
  // The setup window of a print type (2 to 5), or null.
  PTSetupWindow* SetupWindowFor(int printType) const;
  bool IsPPDkeyPassCodeExist() const { return bPPDkeyPassCodeExist; }
  int getJobStatus() const { return JobStatus; }
  bool keywordSupported() const { return bKeywordSupported; }
  bool cdfSupported() const { return cdfSupported_; }
  const std::vector<vq::ui::Widget*>& encryptList() const { return ControlIDArray; }

  // PrintTypeLink: what the windows and their controls use.
  int ProductType() const override { return pdeType; }
  bool OpsDriver() const override { return bIsOPSPDFDriver; }
  PrintTypeSharedBlocks& SharedBlocks() override { return blocks_; }
  std::optional<int> ShownPrintType(bool readScreen) override;
  PopupWinInPanel* SetupWindowOf(int printType) const override;
  DelayedPrintWindow* DelayedWindow() const override { return delayedWnd_; }
  BaseControl* PanelControl(const ControlID* id) override { return GetPanelControl(id); }
  void SetJobStatus(int status) override { JobStatus = status; }
  std::optional<bool> AskPrintWithShortPasscode() override;

 protected:
  int ProductCount() const override;
  // The three shared values are read with the controls' values.
  void ReadRememberedValues() override { GetValueFromPreference(); }

 private:
  bool OnClickPrintCommand();
  // The controls' and the panel's own values into the settings; false when a store failed.
  bool WriteTicket();
  bool WriteSharedBlocksToPreference();
  void ReadSharedBlocksFromPreference();

  PrintTypeSharedBlocks blocks_;
  std::vector<vq::ui::Widget*> ControlIDArray;
  int JobStatus = 2002;
  bool bPPDkeyPassCodeExist = false;
  bool bKeywordSupported = false;
  bool cdfSupported_ = true;

  PTListCtrl* list_ = nullptr;
  SecurePrintWindow* secureWnd_ = nullptr;
  SamplePrintWindow* sampleWnd_ = nullptr;
  DelayedPrintWindow* delayedWnd_ = nullptr;
  MailBoxPrintWindow* mailBoxWnd_ = nullptr;
  ErrMsgWindow* errWnd_ = nullptr;
  AboutWindow* aboutWnd_ = nullptr;
};

VQ_PDE_END
