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
#include "JBALink.h"

VQ_PDE_BEGIN

class JBAListCtrl;
class JBAInfoListCtrl;
class JBAInfoSetListCtrl;
class JBADetailSettingBut;
class JBAInfoWindow;
class JBAInputWindow;

class JBAPDENT : public AccountPanel, public JBALink {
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
  bool checkIsCustomizeUserPromptExist() const { return bIsCustomizeUserPromptExist; }
  int getCustomizeUserPromptValue() const { return iCustomizeUserPromptValue; }
  // The case list's value (1..9); -1 in OPS PDF driver mode or without the list.
  int getInfoSetMode() const;
  bool getbInputWndVisible() const;
  const std::vector<vq::ui::Widget*>& getEncryptArray() const { return ControlIDArray; }
  std::vector<vq::ui::Widget*>& encryptArrayRef() { return ControlIDArray; }
  int getJobStatus() const { return JobStatus; }

  // JBALink: what the windows and their controls use.
  int AccountMode() const override { return getAccountMode(); }
  void SetAccountMode(int mode) override { accountMode_ = mode; }
  bool PromptExists() const override { return bIsCustomizeUserPromptExist; }
  int PromptValue() const override { return iCustomizeUserPromptValue; }
  bool PromptRulesApply() const override;
  int InfoListValue() const override;
  int InfoSetMode() const override { return getInfoSetMode(); }
  JBAListCtrl* ManageTypeList() const override { return mngList_; }
  JBAInfoListCtrl* InfoList() const override { return infoList_; }
  JBAInfoSetListCtrl* CaseList() const override { return caseList_; }
  BaseControl* DetailButton() const override;
  JBAInfoWindow* InfoWindow() const override { return CurrentInfoWindow(); }
  void ActivateInfoWindow() override;
  void SetJobStatus(int status) override { JobStatus = status; }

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

VQ_PDE_END
