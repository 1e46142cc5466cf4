// The controls of the two trimmer windows: number fields and steppers that show the finished size
// of the trimmed set while they keep and write the amount cut off, and labels that show the
// range the paper allows. They reuse the unit pair of the other length windows (typing follows
// the stepper, the hidden unit follows the visible one); what differs is asked of the window
// through TrimmerWindowState: the part's base length and ranges, the chosen unit, the partners.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InchMMControls.h"
#include "TrimmerUnits.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class PFTrimmerTextEditCtrl;
class PFTrimmerLittleArrowControl;

// What the trimmer controls ask of their window.
class TrimmerWindowState {
 public:
  virtual ~TrimmerWindowState() = default;
  // The part's numbers for the sheet found at the last opening, load or store; nullopt while the
  // sheet is not known.
  virtual std::optional<TrimmerScale> ScaleOf(TrimmerPart part) const = 0;
  // 0 inches, 1 millimetres, -1 neither radio (or both) on, from the committed radios.
  virtual int getTrimmerShiftValueDisplayStyle() const = 0;
  // Whether the millimetres radio is the committed unit.
  virtual bool MillimetresChosen() const = 0;
  // Whether the fields report to the summary (the trimming this window sets is chosen).
  virtual bool SummaryHolds() const = 0;
  // The three-edge window checks edge cuts and the short side; the trimmer window does not.
  virtual bool ThreeEdge() const = 0;
  // The three-edge window writes its sizes only while the panel's list selects three edges.
  virtual bool WritesSizes() const = 0;
  virtual PFTrimmerTextEditCtrl* FieldOf(TrimmerPart part, LengthUnit unit) const = 0;
  virtual PFTrimmerLittleArrowControl* StepperOf(TrimmerPart part, LengthUnit unit) const = 0;
};

// A copy of a control's committed value taken when its window opens, so Cancel can put it back.
// The copy is made to fit the value each time.
class CancelCopy {
 public:
  void Take(const std::vector<std::uint8_t>& value) { copy_ = value; }
  // False when no copy was taken.
  bool Restore(std::vector<std::uint8_t>& value) const {
    if (!taken()) return false;
    value = copy_;
    return true;
  }
  bool taken() const { return !copy_.empty(); }

 private:
  std::vector<std::uint8_t> copy_;
};

// A millimetre or inch field of one part. The committed text is the cut ("%d" in steps) for
// heights and widths, the shown value for the adjustment.
class PFTrimmerTextEditCtrl : public PFInchMMTextEditCtrl {
 public:
  explicit PFTrimmerTextEditCtrl(TrimmerPart part) : part_(part) {}
  TrimmerPart part() const { return part_; }

  bool IsNumberValid(std::string_view text) const override;
  int StepperValueFor(std::string_view text) const override;
  std::string TextForStepper(int value, std::size_t maxLength) const override;
  std::string ConvertedFrom(std::string_view otherText) const override;
  bool SetControlValueToUI() override;
  void SetValueFromUIToControl() override;
  bool SetDefaultValueToUI() override;
  // Range, then (three-edge window) the edge cuts and the paper's short side; each refusal
  // shows its own message.
  bool InvalidateData() override;
  // The range check alone (with its message): what a stepper needs before it steps from the
  // field's number, so that the arrows can still move a height out of a refused edge cut.
  bool InvalidateRange();
  void ShowErrMsg() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

  // SetCuttingSize: the committed text becomes "%d" of `cut`.
  void SetCuttingSize(int cut);
  // The finished size (the adjustment: the shift) a default shows, in this unit's steps.
  std::optional<int> DefaultSteps() const;
  // The number the field shows now, in steps; nullopt when it shows none.
  std::optional<int> ShownSteps() const;
  // The committed value in steps (a cut, or the adjustment); nullopt without one.
  std::optional<int> CommittedSteps() const;
  // The default text as the integer it stands for (a cut, or the adjustment).
  int DefaultTextValue() const;

  void setCancelRestoreValue() { cancel_.Take(ctrlDataBlkPtr); }
  void restoreCtrlValue();

 private:
  TrimmerWindowState* State() const;
  std::optional<TrimmerScale> Scale() const;
  bool Signed() const { return part_ == TrimmerPart::Adjust; }
  void ShowMessage(const std::string& text);
  void ShowRangeMessage();
  // The message arguments of a range: its two ends and the unit's word.
  std::vector<std::string> RangeArguments(ValueRange r) const;

  TrimmerPart part_;
  CancelCopy cancel_;
};

// A millimetre or inch stepper of one part. Its widget shows the finished size; its committed
// value is the cut (the adjustment: the shift).
class PFTrimmerLittleArrowControl : public PFInchMMLittleArrowControl {
 public:
  PFTrimmerLittleArrowControl(TrimmerPart part, LengthUnit unit) : part_(part), unit_(unit) {}
  TrimmerPart part() const { return part_; }
  LengthUnit unit() const { return unit_; }

  // An arrow click moves the field; a millimetre stepper also keeps the part's committed values
  // in both units in step (UpdatePresetCuttingSize).
  void RequestControlAction(vq::ui::Widget* sender) override;
  bool InvalidateRelateControlData() override;
  bool SetControlValueToUI() override;
  void SetValueFromUIToControl() override;
  bool SetDefaultValueToUI() override;
  // Millimetres: the remembered cut, passed on to the part's other controls. Inches: as every
  // stepper loads.
  bool GetValueToPreset() override;
  // Millimetres: the remembered cut, then the finished size the printer trims to. Inches: the
  // cut while its finished size lies within the range.
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PFInchMMLittleArrowControl::SetValueToTicket;

  void SetCuttingSize(int cut) { SetControlInt(cut); }
  void UpdatePresetCuttingSize(int cut);
  std::int32_t Committed() const { return ControlInt(); }

  void setCancelRestoreValue() { cancel_.Take(ctrlDataBlkPtr); }
  void restoreCtrlValue() { cancel_.Restore(ctrlDataBlkPtr); }

  // The printer's key of a millimetre stepper: the finished size (trimmer window: the cutting
  // size); null for inch steppers.
  void SetSizeTicketKey(const char* key) { sizeTicketKey_ = key; }

 private:
  TrimmerWindowState* State() const;
  std::optional<TrimmerScale> Scale() const;
  // The finished size (the adjustment: the shift) for a cut, in this unit's steps.
  int Finished(int cut, const TrimmerScale& scale) const;
  // The value the millimetre stepper stands for when it is written.
  int ValueToWrite() const;

  TrimmerPart part_;
  LengthUnit unit_;
  const char* sizeTicketKey_ = nullptr;
  CancelCopy cancel_;
};

// A label that shows its part's range: its text is a format with one "%@", the range.
class PFTrimmerRangeLabel : public StaticTextEditControl {
 public:
  PFTrimmerRangeLabel(TrimmerPart part, LengthUnit unit) : part_(part), unit_(unit) {}
  bool InitializeTitle(const vq::bundle::Bundle* bundle) override;

 private:
  TrimmerPart part_;
  LengthUnit unit_;
};

VQ_PDE_END
