// The in-memory backend: widgets that only hold state, modal runs and alerts driven by a script.
// Tests load the same layout files as the real dialog, then type, click and press OK through it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vq/ui/layout.h"
#include "vq/ui/widgets.h"

namespace vq::ui::memory {

class MemoryToolkit : public Toolkit {
 public:
  // One step of a modal run, called with the window being run.
  using Step = std::function<void(Window&)>;
  // Answers an alert with the index of the button pressed; without a handler the first (default)
  // button is pressed.
  using AlertHandler = std::function<int(const Alert&)>;

  MemoryToolkit() = default;
  MemoryToolkit(const MemoryToolkit&) = delete;
  MemoryToolkit& operator=(const MemoryToolkit&) = delete;

  std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) override;
  std::unique_ptr<Widget> createWidget(Kind kind, const Rect& frame, int tag) override;
  // Deterministic metrics: 7 pixels for each ASCII character, 13 for any other (8 and 14 in
  // bold), scaled by the point size against the default 13.
  int textWidth(const std::string& text, const Font& font = {}) const override;
  int runAlert(const Alert& alert) override;
  void beep() override { ++beeps_; }

  // Steps are consumed in order by modal runs, nested runs included: a run ends when a step stops
  // it, or is aborted when the script runs out, so a wrong script never hangs a test.
  void script(Step step) { steps_.push_back(std::move(step)); }
  std::size_t pendingSteps() const { return steps_.size(); }
  void setAlertHandler(AlertHandler handler) { alertHandler_ = std::move(handler); }

  const std::vector<Alert>& alerts() const { return alerts_; }
  int beeps() const { return beeps_; }
  int modalRuns() const { return modalRuns_; }

  // The widget that has the keyboard focus, or null.
  Widget* focusedWidget() const { return focused_; }

  // Used by the memory widgets.
  ModalResult runModalLoop(Window& window, const bool& running);
  void setFocused(Widget* widget) { focused_ = widget; }
  void adopt(Widget* widget) { live_.insert(widget); }
  void forget(Widget* widget);
  bool isLive(const Widget* widget) const { return live_.count(const_cast<Widget*>(widget)) != 0; }

 private:
  std::deque<Step> steps_;
  std::vector<Alert> alerts_;
  AlertHandler alertHandler_;
  int beeps_ = 0;
  int modalRuns_ = 0;
  Widget* focused_ = nullptr;
  std::set<Widget*> live_;
};

// What a user does, in one call each. All act on the first widget with the tag in `root`, and fail
// the calling test through their result: false when the widget is missing, of the wrong kind,
// disabled or hidden.
bool Click(Container& root, int tag);
bool Choose(Container& root, int tag, int index);  // selects a pop-up item and runs its action
// Types a whole new text: the formatter may refuse it (the field keeps its text, false). Then
// the field's action runs, as when the user leaves the field.
bool Type(Container& root, int tag, const std::string& text);
// Types a whole new text and stays in the field: the edit is pending until the field ends editing
// (Container::endEditing, Tab, or the field losing the focus).
bool Edit(Container& root, int tag, const std::string& text);
bool Step(Container& root, int tag, int value);  // sets a stepper (kept in range) and acts
// One click on a stepper's up or down arrow: the value moves by the increment when it stays in
// range; the action runs either way.
bool StepUp(Container& root, int tag);
bool StepDown(Container& root, int tag);
// Tab: the focus moves from the focused widget to its next key view, ending its edit.
bool Tab(Toolkit& toolkit);
// The user leaves a modal window with Escape or its close box.
bool PressEscape(Window& window);
bool PressCloseBox(Window& window);
// Return in a window: the field being edited ends its edit, then the default button acts; false
// when the window has no usable default button.
bool PressReturn(Window& window);

// The last error description a formatter gave while typing into this memory text field.
std::string LastFormatterError(const TextField& field);

}  // namespace vq::ui::memory
