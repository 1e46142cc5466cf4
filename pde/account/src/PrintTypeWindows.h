// The four setup windows of the print types other than normal print. Each edits its own values
// (passcode, start time, mailbox number and passcode) and the values all windows share through
// the panel (user ID, document-name type, document name). OK keeps them when every field passes;
// Cancel drops what was typed and, when what is stored does not make a usable setting, returns
// the print type to normal print.
#pragma once

#include <memory>
#include <vector>

#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class PrintTypePDENT;
class PTListCtrlExt;
class PTUITextEditCtrl;
class PTDUTextEditCtrl;
class PTPWTextEditCtrl;
class PTPWStaticTextEditControl;
class PTMBNTextEditCtrl;
class PTMBNTextEditCtrlExt;
class ClockControl;

class PTSetupWindow : public PopupWinInPanel {
 public:
  // `windowIndex` numbers the window's button tags (1 sample, 2 secure, 3 delayed, 4 mailbox).
  PTSetupWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey, int printType);

  vq::ui::ModalResult ActivateWindow() override;
  virtual void InitializePaneConstraints();
  bool OnOK() override;
  void OnCancel() override;
  // Only while the panel's list shows this window's print type.
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // Every control's result counts, not only the last one's.
  int SetValueToPreference() override;
  int SetValueToPreferenceWithPrinterSettings() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                        std::span<vq::ui::Widget* const> encryptList) override;

  int printType() const { return printType_; }
  PTListCtrlExt* documentList() const { return docList_; }
  PTDUTextEditCtrl* documentName() const { return docName_; }

 protected:
  PrintTypePDENT* Panel() const;
  template <class T>
  T* Add(std::unique_ptr<T> control);
  void AddLabel(int tag, const char* titleKey);
  struct DocumentFields {
    int listLabelTag, nameLabelTag, listTag, nameTag;
    const PopupIniData* listIni;
    const ConstrainInfo* listRules;
    ControlList validate;
    const char *listLabelKey, *nameLabelKey, *listSummaryKey, *nameSummaryKey;
    bool mailbox;
  };
  void AddDocumentControls(const DocumentFields& spec);
  void AddButtons(int windowIndex);
  vq::ui::Widget* Find(int tag) const;

  int printType_;
  PTListCtrlExt* docList_ = nullptr;
  PTDUTextEditCtrl* docName_ = nullptr;
};

class SamplePrintWindow : public PTSetupWindow {
 public:
  SamplePrintWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                    bool opsDriver);
  bool getOPSPDFDriver() const { return ops_; }
  PTUITextEditCtrl* userName() const { return userName_; }

 private:
  bool ops_;
  PTUITextEditCtrl* userName_ = nullptr;
};

class SecurePrintWindow : public PTSetupWindow {
 public:
  // In OPS PDF driver mode the passcode joins `encryptList`; for "Default04" products in that
  // mode the window has no user ID field.
  SecurePrintWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                    std::vector<vq::ui::Widget*>& encryptList, bool opsDriver,
                    bool keywordSupported);
  PTPWTextEditCtrl* getSecurePasscodePtr() const { return passcode_; }
  PTPWStaticTextEditControl* passcodeLabel() const { return passcodeLabel_; }
  PTUITextEditCtrl* userName() const { return userName_; }
  bool getOPSPDFDriver() const { return ops_; }

 private:
  bool ops_;
  PTUITextEditCtrl* userName_ = nullptr;
  PTPWTextEditCtrl* passcode_ = nullptr;
  PTPWStaticTextEditControl* passcodeLabel_ = nullptr;
};

class DelayedPrintWindow : public PTSetupWindow {
 public:
  DelayedPrintWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  void setOKButtonStatus(bool clicked) { bOKButtonIsClicked = clicked; }
  bool getOKButtonStatus() const { return bOKButtonIsClicked; }
  ClockControl* clock() const { return clock_; }

 private:
  bool bOKButtonIsClicked = false;
  ClockControl* clock_ = nullptr;
};

class MailBoxPrintWindow : public PTSetupWindow {
 public:
  // The mailbox passcode always joins `encryptList`.
  MailBoxPrintWindow(std::unique_ptr<vq::ui::Container> layout, const char* titleKey,
                     std::vector<vq::ui::Widget*>& encryptList);
  PTMBNTextEditCtrl* mailboxNumber() const { return number_; }
  PTMBNTextEditCtrlExt* mailboxPasscode() const { return passcode_; }

 private:
  PTMBNTextEditCtrl* number_ = nullptr;
  PTMBNTextEditCtrlExt* passcode_ = nullptr;
};

VQ_PDE_END
