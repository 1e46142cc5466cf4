// Toolkit-neutral widgets. Plug-in panels and windows talk only to these interfaces; a backend (the
// in-memory one for tests, the Qt one for the real dialog) supplies the implementations. Every
// widget has an integer tag, an enabled and a hidden state and at most one action.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq::ui {

class Toolkit;

enum class Kind {
  View,
  Window,
  PopUp,
  CheckBox,
  Radio,
  TextField,
  Stepper,
  Label,
  Button,
  GroupBox,
  TimePicker
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class TextColor { Normal, Disabled };

class Widget {
 public:
  using Action = std::function<void(Widget&)>;

  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  virtual Kind kind() const = 0;
  virtual Toolkit& toolkit() const = 0;

  int tag() const { return tag_; }
  virtual void setTag(int tag) { tag_ = tag; }
  const std::string& outlet() const { return outlet_; }
  void setOutlet(std::string name) { outlet_ = std::move(name); }

  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isHidden() const = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;

  // One action per widget; a new one replaces the old. Backends call it when the user acts.
  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // Runs the action as if the user had acted on the widget.
  void performAction() {
    if (action_) action_(*this);
  }

 protected:
  Widget() = default;

 private:
  int tag_ = 0;
  std::string outlet_;
  Action action_;
};

class PopUp : public Widget {
 public:
  Kind kind() const override { return Kind::PopUp; }
  virtual void removeAllItems() = 0;
  // Adds an item with its title and the object it represents (a keyword, usually).
  virtual void addItem(const std::string& title, const std::string& representedObject) = 0;
  virtual int itemCount() const = 0;
  virtual std::string itemTitle(int index) const = 0;
  virtual std::string itemObject(int index) const = 0;
  virtual bool isItemEnabled(int index) const = 0;
  virtual void setItemEnabled(int index, bool enabled) = 0;
  // When on, the toolkit decides item enabling by itself; the framework turns it off.
  virtual void setAutoenablesItems(bool on) = 0;
  virtual bool autoenablesItems() const = 0;
  // -1 when nothing is selected.
  virtual int selectedIndex() const = 0;
  virtual void selectIndex(int index) = 0;
  // A pop-up without a menu cannot take items.
  virtual bool hasMenu() const { return true; }
};

// Check boxes and radio buttons: a title and an integer state (0 off, 1 on).
class StateButton : public Widget {
 public:
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual int state() const = 0;
  virtual void setState(int state) = 0;
};

class CheckBox : public StateButton {
 public:
  Kind kind() const override { return Kind::CheckBox; }
};

class Radio : public StateButton {
 public:
  Kind kind() const override { return Kind::Radio; }
};

// Checks each edit of a text field as a whole new text; a rejected edit leaves the field as it was.
class Formatter {
 public:
  virtual ~Formatter() = default;
  // True to accept `newText`; on refusal `error` may receive a description.
  virtual bool isPartialStringValid(const std::string& newText, std::string& error) = 0;
};

class TextField : public Widget {
 public:
  Kind kind() const override { return Kind::TextField; }
  virtual std::string text() const = 0;
  // Sets the text from code; the formatter is not asked.
  virtual void setText(const std::string& text) = 0;
  // The field owns its formatter; null removes it.
  virtual void setFormatter(std::unique_ptr<Formatter> formatter) = 0;
  virtual Formatter* formatter() const = 0;
  virtual bool isSecure() const = 0;
  virtual void focus() = 0;
  virtual bool hasFocus() const = 0;
};

class Stepper : public Widget {
 public:
  Kind kind() const override { return Kind::Stepper; }
  virtual int minimum() const = 0;
  virtual int maximum() const = 0;
  virtual void setRange(int minimum, int maximum) = 0;
  virtual int value() const = 0;
  // Kept within the range, as a stepper does.
  virtual void setValue(int value) = 0;
};

class Label : public Widget {
 public:
  Kind kind() const override { return Kind::Label; }
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual TextColor textColor() const = 0;
  virtual void setTextColor(TextColor color) = 0;
};

class Button : public Widget {
 public:
  Kind kind() const override { return Kind::Button; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
};

class GroupBox;

// A widget that holds others: views, windows and group boxes.
class Container : public Widget {
 public:
  // The direct children, in layout order.
  virtual std::vector<Widget*> children() const = 0;
  // Takes ownership of a widget created in code (Toolkit::createTextField).
  virtual void addChild(std::unique_ptr<Widget> child) = 0;

  // The first widget with that tag or outlet, searching nested containers; null when none.
  Widget* findByTag(int tag) const;
  Widget* findByOutlet(const std::string& outlet) const;
  template <class T>
  T* outletAs(const std::string& outlet) const {
    return dynamic_cast<T*>(findByOutlet(outlet));
  }
};

class GroupBox : public Container {
 public:
  Kind kind() const override { return Kind::GroupBox; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
};

class View : public Container {
 public:
  Kind kind() const override { return Kind::View; }
};

enum class ModalResult { Stopped, Aborted };

class Window : public Container {
 public:
  Kind kind() const override { return Kind::Window; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Shows the window and runs a nested modal loop until stopModal() is called.
  virtual ModalResult runModal() = 0;
  virtual void stopModal() = 0;
  virtual bool isRunningModal() const = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
};

class TimePicker : public Widget {
 public:
  Kind kind() const override { return Kind::TimePicker; }
  // Minutes since midnight, 0..1439.
  virtual int minutesOfDay() const = 0;
  virtual void setMinutesOfDay(int minutes) = 0;
};

enum class AlertStyle { Warning, Informational, Critical };

struct Alert {
  std::string message;
  std::string informativeText;
  std::string buttonTitle;
  AlertStyle style = AlertStyle::Warning;
};

// The backend: builds widgets from layout files, runs alerts, beeps.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // Loads a layout file; nullptr and a message in `error` when it cannot be read.
  virtual std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) = 0;
  // A text field created in code, at `frame`, to be added to a container.
  virtual std::unique_ptr<TextField> createTextField(const Rect& frame, int tag) = 0;
  // Runs an alert modally; answers when the user pressed its button.
  virtual void runAlert(const Alert& alert) = 0;
  virtual void beep() = 0;
};

// The kind named in layout files ("popup", "checkbox", ...); nullopt for an unknown name.
std::optional<Kind> KindFromName(const std::string& name);
const char* KindName(Kind kind);

}  // namespace vq::ui
