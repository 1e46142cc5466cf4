// The Qt 6 Widgets backend: the same widgets and layout files on real Qt widgets.
// A QApplication must exist before widgets are built.
//
// Ownership: the wrapper of a root widget (a loaded layout, or a widget created in code and never
// added to a container) deletes its Qt widget, even when the host has re-parented it into its own
// window; widgets inside a container die with the container's Qt widget. Every signal connection
// has the wrapper's own context object as receiver, so no Qt signal reaches a destroyed wrapper.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vq/ui/layout.h"
#include "vq/ui/widgets.h"

class QWidget;

namespace vq::ui::qt {

class QtToolkit : public Toolkit {
 public:
  std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) override;
  std::unique_ptr<Widget> createWidget(Kind kind, const Rect& frame, int tag) override;
  int textWidth(const std::string& text, const Font& font = {}) const override;
  int runAlert(const Alert& alert) override;
  void beep() override;

  // Called with every alert before it is shown; tests use it to see alerts.
  void setAlertObserver(std::function<void(const Alert&)> observer) {
    alertObserver_ = std::move(observer);
  }
  // Tests: the real alert box opens and is answered at once with the button this chooses
  // (a negative answer: Escape).
  void setAlertAnswer(std::function<int(const Alert&)> answer) { alertAnswer_ = std::move(answer); }
  // Tests: every alert box is answered at once with its default (first) button.
  void setAutoDismissAlerts(bool on) {
    alertAnswer_ = on ? std::function<int(const Alert&)>([](const Alert&) { return 0; })
                      : std::function<int(const Alert&)>();
  }
  int beeps() const { return beeps_; }

 private:
  std::function<void(const Alert&)> alertObserver_;
  std::function<int(const Alert&)> alertAnswer_;
  int beeps_ = 0;
};

// The Qt widget behind an abstract widget of this backend; null for others.
QWidget* NativeWidget(Widget& widget);

}  // namespace vq::ui::qt
