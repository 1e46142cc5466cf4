// The JBA panel: the account-mode list (administrator's or user's information window), the
// information and case lists of a printer with a customized user prompt (VQSelectID), the detail
// settings button and the two information windows. On print it decides with JobStatus, writes
// the windows' values (passwords encrypted) and the client host identity into the print
// settings; files and previews carry none of it.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"

VQ_PDE_BEGIN

class JBAListCtrl;
class JBAInfoListCtrl;
class JBAInfoSetListCtrl;
class JBADetailSettingBut;
class JBAInfoWindow;
class JBAInputWindow;

class JBAPDENT : public BasePrintPanel, public vq::host::PrintPanel {
 public:
  JBAPDENT(vq::host::PDECallback* host, std::shared_ptr<const vq::bundle::Bundle> bundle);
  ~JBAPDENT() override;

  // Set by the factory.
  void setPDEType(int type);
  int getPDEType() const { return pdeType; }
  void setIsOPSPDFDriver(bool ops) { bIsOPSPDFDriver = ops; }
  bool getOPSPDFDriver() const { return bIsOPSPDFDriver; }
  void setFirstInitialize(bool first) { bFirstInitialzePDE = first; }
  std::string getPDENibFileNamePrintType() const;

  // vq::host::PrintPanel.
  vq::ui::Container* panelView() override;
  std::string panelName() override;
  std::string panelKind() override;
  std::vector<std::string> supportedPPDOptionKeys() override { return {}; }
  void willShow() override {}
  bool shouldHide() override { return true; }
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string& error) override;
  bool restoreValuesAndReturnError(std::string& error) override;
  vq::host::SummaryInfo summaryInfo() override { return CollectSummary(); }
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}
  bool shouldShowHelp();
  void setHelpHandled() { helpHandled_ = true; }

  bool SimulationOpenPDE();

  // Framework operations.
  void CreatePanel(vq::ui::Container* view) override;
  int InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;

  // Queries of the windows and controls.
  int getAccountMode() const;
  void setAccountMode(int mode) { accountMode_ = mode; }
  JBAInfoWindow* getjbaInfoAdminWnd() const { return adminWnd_; }
  JBAInfoWindow* getjbaInfoWnd() const { return userWnd_; }
  // The window that asks for the details of each job; null when its layout is missing.
  JBAInputWindow* getjbaInputWnd() const { return inputWnd_; }
  // The information window of the current account mode, or null.
  JBAInfoWindow* CurrentInfoWindow() const;
  JBAListCtrl* getjbaMngTypeLboxCtrl() const { return mngList_; }
  JBAInfoListCtrl* getjbaInfoListCtrlPtr() const { return infoList_; }
  JBAInfoSetListCtrl* getjbaInfoSetListCtrlPtr() const { return caseList_; }
  JBADetailSettingBut* getjbaInfoWndPushCtrlPtr() const { return detailButton_; }
  bool checkIsCostomizeUserPromptExist() const { return bIsCostomizeUserPromptExist; }
  int getCostomizeUserPromptValue() const { return iCostomizeUserPromptValue; }
  // True when the prompt exists and both of its lists were created: the blanking rules apply.
  bool PromptRulesApply() const;
  // The information list's value (1..3), 0 without it.
  int InfoListValue() const;
  // The case list's value (1..9); -1 in OPS PDF driver mode or without the list.
  int getInfoSetMode() const;
  bool getbInputWndVisible() const;
  const std::vector<vq::ui::Widget*>& getEncryptArray() const { return ControlIDArray; }
  std::vector<vq::ui::Widget*>& encryptArrayRef() { return ControlIDArray; }
  void setJobStatus(int status) { JobStatus = status; }
  int getJobStatus() const { return JobStatus; }
  ppd_file_t* getPPDFile();
  const vq::bundle::Bundle* bundle() const { return bundle_.get(); }

 private:
  bool OnClickPrintCommand();
  void ShowInputWindowUnavailable();
  bool GoesToPrinter();
  int StoreRemembered();
  bool WriteTicket();
  std::string LocalizationTable();

  vq::host::PDECallback* host_;
  std::shared_ptr<const vq::bundle::Bundle> bundle_;
  std::vector<vq::ui::Widget*> ControlIDArray;
  int JobStatus = 0;
  int accountMode_ = 1;
  bool bFirstInitialzePDE = true;
  bool bIsCostomizeUserPromptExist = false;
  int iCostomizeUserPromptValue = -1;
  bool cdfSupported_ = true;
  int pdeType = 0;
  bool bIsOPSPDFDriver = false;
  bool helpHandled_ = false;
  ppd_file_t* currentPPD = nullptr;
  std::optional<std::string> panelName_;
  std::optional<std::string> table_;

  JBAListCtrl* mngList_ = nullptr;
  JBAInfoListCtrl* infoList_ = nullptr;
  JBAInfoSetListCtrl* caseList_ = nullptr;
  JBADetailSettingBut* detailButton_ = nullptr;
  JBAInfoWindow* adminWnd_ = nullptr;
  JBAInfoWindow* userWnd_ = nullptr;
  JBAInputWindow* inputWnd_ = nullptr;
};

// The JBA panel a control or window belongs to, or null.
JBAPDENT* JBAPanelOf(BasePrintPanel* panel);

VQ_PDE_END
