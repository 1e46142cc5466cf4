// The Qt 6 Widgets backend: the same widgets and layout files on real Qt widgets.
// A QApplication must exist before widgets are built.
#pragma once

#include <memory>
#include <string>

#include "vq/ui/layout.h"
#include "vq/ui/widgets.h"

class QWidget;

namespace vq::ui::qt {

class QtToolkit : public Toolkit {
 public:
  std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) override;
  std::unique_ptr<Container> build(const LayoutNode& layout);
  std::unique_ptr<TextField> createTextField(const Rect& frame, int tag) override;
  void runAlert(const Alert& alert) override;
  void beep() override;

  // Called with every alert before it is shown; tests use it to see and close alerts.
  void setAlertObserver(std::function<void(const Alert&)> observer) {
    alertObserver_ = std::move(observer);
  }
  // The alert box is closed right after it opens instead of waiting for the user (tests).
  void setAutoDismissAlerts(bool on) { autoDismiss_ = on; }
  int beeps() const { return beeps_; }

 private:
  std::function<void(const Alert&)> alertObserver_;
  bool autoDismiss_ = false;
  int beeps_ = 0;
};

// The Qt widget behind an abstract widget of this backend; null for others.
QWidget* NativeWidget(Widget& widget);

}  // namespace vq::ui::qt
