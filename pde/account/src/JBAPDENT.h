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

#include "AccountPanel.h"

VQ_PDE_BEGIN

class JBAListCtrl;
class JBAInfoListCtrl;
class JBAInfoSetListCtrl;
class JBADetailSettingBut;
class JBAInfoWindow;
class JBAInputWindow;

class JBAPDENT : public AccountPanel {
 public:
  JBAPDENT(vq::host::PDECallback* host, std::shared_ptr<const vq::bundle::Bundle> bundle);
  ~JBAPDENT() override;

  std::string getPDENibFileNamePrintType() const override;

  // vq::host::PrintPanel.
  std::string panelKind() override;
  void willShow() override {}
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string& error) override;
  vq::host::SummaryInfo summaryInfo() override { return CollectSummary(); }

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
  bool checkIsCustomizeUserPromptExist() const { return bIsCustomizeUserPromptExist; }
  int getCustomizeUserPromptValue() const { return iCustomizeUserPromptValue; }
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

 protected:
  int ProductCount() const override;

 private:
  bool OnClickPrintCommand();
  void ShowInputWindowUnavailable();
  bool GoesToPrinter();
  int StoreRemembered();
  bool WriteTicket();

  std::vector<vq::ui::Widget*> ControlIDArray;
  int JobStatus = 0;
  int accountMode_ = 1;
  bool bIsCustomizeUserPromptExist = false;
  int iCustomizeUserPromptValue = -1;
  bool cdfSupported_ = true;

  JBAListCtrl* mngList_ = nullptr;
  JBAInfoListCtrl* infoList_ = nullptr;
  JBAInfoSetListCtrl* caseList_ = nullptr;
  JBADetailSettingBut* detailButton_ = nullptr;
  JBAInfoWindow* adminWnd_ = nullptr;
  JBAInfoWindow* userWnd_ = nullptr;
  JBAInputWindow* inputWnd_ = nullptr;
};

// The JBA panel a control or window belongs to, or null.
inline JBAPDENT* JBAPanelOf(BasePrintPanel* panel) { return EnclosingPanel<JBAPDENT>(panel); }

VQ_PDE_END
