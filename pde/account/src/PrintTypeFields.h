// The text fields of the setup windows: user ID and document name (shared through the panel's
// blocks, measured as the printer counts), the secure-print passcode, the mailbox number and the
// mailbox passcode, and the typing formatter that keeps them within the printer's limits.
#pragma once

#include <cups/ppd.h>

#include <string>

#include "PanelKeptControl.h"
#include "PrintTypeLink.h"
#include "PrintTypeTables.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// Refuses an edit whose characters fail the filter or whose printer width exceeds the maximum,
// with "String too long." and a beep.
class PTTextEditFormatter : public vq::ui::Formatter {
 public:
  PTTextEditFormatter(const TextEditFilterData* filter, int maxWidth, bool latin1,
                      vq::ui::Toolkit* toolkit);
  bool isPartialStringValid(const std::string& newText, std::string& error) override;

 private:
  const TextEditFilterData* filter_;
  int maxWidth_;
  bool latin1_;
  vq::ui::Toolkit* toolkit_;
};

// Common rules of the print-type fields: checked only while shown and enabled, an empty text
// refused when the record asks for at least one character, spaces only refused, a summary line.
class PTTextEditCtrl : public TextEditCtrl {
 public:
  using TextEditCtrl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData, const AccessInfo* access,
                     const TextEditFilterData* filter, const char* summaryKey);
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  virtual bool ToValidate();
  bool PreInvalidateData() override;
  bool InvalidateData() override;
  void CorrectCtrlUI() override {}
  // An alert with `text`, then the field takes the focus.
  virtual void ShowErrMsg(const std::string& text);
  using TextEditCtrl::ShowErrMsg;
  virtual bool ToGetSummaryText() { return true; }
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

  int minimumWidth() const { return textEditIniDataPtr ? textEditIniDataPtr->minimumWidth : 0; }
  int maximumWidth() const { return textEditIniDataPtr ? textEditIniDataPtr->maximumWidth : 0; }
  const TextEditFilterData* filter() const { return textEditFilterDataPtr; }

 protected:
  PrintTypeLink* Panel() const { return PrintTypeLinkOf(ctrlParentPanelPtr); }
  // Ends any editing in the window and reads the field.
  void ReadScreen();
  void ShowMessageKey(const char* key);
  // The text the summary shows: the committed value.
  virtual std::string SummaryValue();
  const char* summaryKey_ = nullptr;
};

// A text the setup windows share, kept in one of the panel's blocks (`block`) and measured as the
// printer counts; its records follow the panel's product.
class PTSharedTextCtrl : public PanelKeptControl<PTTextEditCtrl> {
 public:
  explicit PTSharedTextCtrl(std::string PrintTypeSharedBlocks::*block) : block_(block) {}
  bool InitializeCtrlFormat() override;
  int GetStringLength(const char* utf8) override;
  bool SetControlValueToUI() override;
  void SetValueFromUIToControl() override;

 protected:
  // The field's records for a product.
  virtual PTTextRecord Record(int pdeType, bool opsDriver, bool romanApplication) const = 0;
  std::string SummaryValue() override;
  // The panel's block of this text; null without the panel.
  std::string* Block() const;
  const char* emptyMessage_ = "Message42";

 private:
  std::string PrintTypeSharedBlocks::*block_;
};

// The user ID, kept in the panel's user-name block.
class PTUITextEditCtrl : public PTSharedTextCtrl {
 public:
  PTUITextEditCtrl() : PTSharedTextCtrl(&PrintTypeSharedBlocks::userName) {}
  bool PreInvalidateData() override;
  bool InvalidateData() override;
  bool PreInvalidateDataOnCancel() override;

 protected:
  PTTextRecord Record(int pdeType, bool opsDriver, bool romanApplication) const override;
};

// The secure window's user ID of "Default04" products. It takes the user ID's records in its
// format step and behaves as the user ID in every respect; the login name is not offered.
class KPTWNDLOGINTECTRL : public PTUITextEditCtrl {};

// The document name, kept in the panel's document-name block; `mailbox` picks the mailbox
// window's messages.
class PTDUTextEditCtrl : public PTSharedTextCtrl {
 public:
  explicit PTDUTextEditCtrl(bool mailbox = false)
      : PTSharedTextCtrl(&PrintTypeSharedBlocks::documentName), mailbox_(mailbox) {}
  bool InvalidateData() override;

 protected:
  PTTextRecord Record(int pdeType, bool opsDriver, bool romanApplication) const override;

 private:
  bool mailbox_;
};

// The fewest digits a secure-print passcode must have on this printer, 1 to 12: what the
// passcode label shows and what the field enforces.
int SecurePasscodeMinimum(ppd_file_t* ppd, const char* passcodeKey);

// The secure-print passcode: digits, between the minimum and 12 long.
class PTPWTextEditCtrl : public PTTextEditCtrl {
 public:
  enum class PrintCheck { kPass, kRefused };
  // The PPD option that declares the minimum (see SecurePasscodeMinimum); set before
  // initialisation.
  void setPasscodeKey(const char* key) { passcodeKey_ = key; }
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool PreInvalidateData() override;
  bool InvalidateData() override;
  bool PreInvalidateDataOnCancel() override;
  // The check of the panel's print command, on the passcode that will be sent. A passcode that
  // is too short opens the passcode notice window when the PPD declares the passcode option
  // (its buttons decide the print); any refusal otherwise shows the message and refuses.
  PrintCheck CheckOnPrintCommand();
  bool InvalidateDataOnPrintCommand() override {
    return CheckOnPrintCommand() == PrintCheck::kPass;
  }
  void ShowErrMsg() override;
  using PTTextEditCtrl::ShowErrMsg;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // The Base64 ciphertext stays readable by the job filter, which decodes a value beginning with
  // "/" as numeric escapes.
  bool SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock) override;

  int minimum() const { return minimum_; }

 private:
  const char* passcodeKey_ = nullptr;
  int minimum_ = 1;
};

// The mailbox number: 1 to the PPD's mailbox count, at most three digits.
class PTMBNTextEditCtrl : public PTTextEditCtrl {
 public:
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool PreInvalidateData() override;
  bool InvalidateData() override;
  bool PreInvalidateDataOnCancel() override;
  void SetValueFromUIToControl() override;
  void ShowErrMsg() override;
  using PTTextEditCtrl::ShowErrMsg;
  int maximumMailbox() const { return maximum_; }

 private:
  bool InRange(std::string_view text) const;
  int maximum_ = 0;
};

// The mailbox passcode: digits, at most 20.
class PTMBNTextEditCtrlExt : public PTTextEditCtrl {
 public:
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool PreInvalidateData() override;
};

VQ_PDE_END
