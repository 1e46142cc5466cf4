// The two information windows of the JBA panel, twins built from one set of records: the
// administrator window (values shared by every user, changeable only by an administrator) and the
// user window (values of the user running the dialog). Either holds fixed settings for every job
// or asks for the details per job.
#pragma once

#include <memory>

#include "JBAControls.h"
#include "JBATables.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class JBAInfoWindow : public PopupWinInPanel {
 public:
  // `encryptList` receives the window's password fields (billing password first).
  JBAInfoWindow(std::unique_ptr<vq::ui::Container> layout, const JBAInfoWndRecords& records,
                const char* titleKey, std::vector<vq::ui::Widget*>& encryptList, bool opsDriver,
                int pdeType, const std::string& loginName);

  vq::ui::ModalResult ActivateWindow() override;
  bool OnOK() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // The administrator lock, then the case list's per-case disables.
  void InitializePaneConstraints();

  const JBAInfoWndRecords& records() const { return records_; }
  bool isAdminWindow() const { return records_.admin; }
  bool getbEnterUserDetails() const;
  bool getbDisplayPrevious() const;
  bool getbHideUserID() const;
  // The domain name is hidden only where the box says so ("Hide the user ID and domain name").
  bool getbHideDomainName() const { return getbHideUserID() && userFormatNamesDomain_; }
  bool getbHideAccountID() const;
  bool getbUseLoginNameSelect() const;
  bool getOPSPDFDriver() const { return ops_; }
  BaseControl* Field(int number) const;

 private:
  vq::ui::Widget* Find(int number) const;
  template <class T>
  T* Add(std::unique_ptr<T> control);
  template <class Shared, class Plain>
  std::unique_ptr<Plain> Make() const;
  void AddLabel(int number, const char* titleKey);

  const JBAInfoWndRecords& records_;
  bool ops_;
  bool userFormatNamesDomain_ = false;
  RadioButton* commonRadio_ = nullptr;
  RadioButton* jobInputRadio_ = nullptr;
  PopupControl* userIDList_ = nullptr;
  CheckBox* lastInput_ = nullptr;
  CheckBox* userFormat_ = nullptr;
  CheckBox* accountFormat_ = nullptr;
};

VQ_PDE_END
