// The in-memory backend: widgets that only hold state, modal runs and alerts driven by a script.
// Tests load the same layout files as the real dialog, then type, click and press OK through it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vq/ui/layout.h"
#include "vq/ui/widgets.h"

namespace vq::ui::memory {

class MemoryToolkit : public Toolkit {
 public:
  // One step of a modal run, called with the window being run.
  using Step = std::function<void(Window&)>;
  // Answers an alert; the default just presses its button.
  using AlertHandler = std::function<void(const Alert&)>;

  std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) override;
  std::unique_ptr<Container> build(const LayoutNode& layout);
  std::unique_ptr<TextField> createTextField(const Rect& frame, int tag) override;
  void runAlert(const Alert& alert) override;
  void beep() override { ++beeps_; }

  // Steps are consumed in order by modal runs, nested runs included: a run ends when a step stops
  // it, or is aborted when the script runs out, so a wrong script never hangs a test.
  void script(Step step) { steps_.push_back(std::move(step)); }
  std::size_t pendingSteps() const { return steps_.size(); }
  void setAlertHandler(AlertHandler handler) { alertHandler_ = std::move(handler); }

  const std::vector<Alert>& alerts() const { return alerts_; }
  int beeps() const { return beeps_; }
  int modalRuns() const { return modalRuns_; }

  // Used by the memory windows.
  ModalResult runModalLoop(Window& window, const bool& running);

 private:
  std::deque<Step> steps_;
  std::vector<Alert> alerts_;
  AlertHandler alertHandler_;
  int beeps_ = 0;
  int modalRuns_ = 0;
};

// What a user does, in one call each. All act on the first widget with the tag in `root`, and fail
// the calling test through their result: false when the widget is missing, of the wrong kind,
// disabled or hidden.
bool Click(Container& root, int tag);
bool Choose(Container& root, int tag, int index);  // selects a pop-up item and runs its action
// Types a whole new text: the formatter may refuse it (the field keeps its text, false). Then
// the field's action runs, as when the user leaves the field.
bool Type(Container& root, int tag, const std::string& text);
bool Step(Container& root, int tag, int value);  // sets a stepper (kept in range) and acts

// The last error description a formatter gave while typing into this memory text field.
std::string LastFormatterError(const TextField& field);

}  // namespace vq::ui::memory
