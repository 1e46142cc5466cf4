// Toolkit-neutral widgets. Plug-in panels and windows talk only to these interfaces; a backend (the
// in-memory one for tests, the Qt one for the real dialog) supplies the implementations. Every
// widget has an integer tag, an enabled and a hidden state and at most one action.
//
// Placement: a container arranges its children in rows and columns (an Arrangement: a grid, a
// column or a row, nested as needed) and the toolkit sizes everything from its content and the
// current font. A frame is then only the result: pixels relative to the parent container, origin
// at the top left, y growing downwards. A container without an arrangement keeps the frames it is
// given.
//
// Ownership: a container owns its children; a widget created in code belongs to its creator until
// it is added to a container. An action is cut when its widget is destroyed, so a widget never
// calls into a freed model, on any backend.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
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
  TimePicker,
  Image
};

// The kind's name in messages and layout code ("popup", "checkbox", ...) and back; nullopt for an
// unknown name.
const char* KindName(Kind kind);
std::optional<Kind> KindFromName(const std::string& name);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A frame given with the origin at the bottom left of a container `containerHeight` high, as the
// row formulas of the panels count, turned into this layer's top-left frame.
constexpr Rect FromBottomOrigin(const Rect& bottomOrigin, int containerHeight) {
  return {bottomOrigin.x, containerHeight - bottomOrigin.y - bottomOrigin.height,
          bottomOrigin.width, bottomOrigin.height};
}

// The font a text is measured in: the toolkit's control font, or a size and weight of it.
struct Font {
  int pointSize = 0;  // 0: the toolkit's default size for controls
  bool bold = false;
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
  // Why a disabled widget cannot be used, in the user's words: the toolkit shows it as the
  // widget's tooltip. Enabling the widget clears it, so an enabled control never explains a
  // restriction that no longer holds.
  virtual std::string disabledReason() const = 0;
  virtual void setDisabledReason(const std::string& reason) = 0;
  // What the widget does, shown as its tooltip whenever no disabled reason stands in for it.
  virtual std::string toolTip() const = 0;
  virtual void setToolTip(const std::string& text) = 0;
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;

  // Keyboard focus. focus() makes this widget the one that takes the keys (a text field starts
  // editing); a hidden or disabled widget does not take it and answers false.
  virtual bool focus() = 0;
  virtual bool hasFocus() const = 0;
  // The widget that Tab moves to from this one (null: the toolkit's order).
  virtual void setNextKeyView(Widget* next) = 0;
  virtual Widget* nextKeyView() const = 0;

  // The layout file this widget was built from, empty for widgets created in code; binding
  // errors name it with the outlet.
  const std::string& layoutOrigin() const { return origin_; }
  void setLayoutOrigin(std::string origin) { origin_ = std::move(origin); }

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
  std::string origin_;
  Action action_;
};

class PopUp : public Widget {
 public:
  static constexpr Kind kKind = Kind::PopUp;
  Kind kind() const override { return Kind::PopUp; }
  virtual void removeAllItems() = 0;
  // Adds an item with its title and the object it represents (a keyword, usually).
  virtual void addItem(const std::string& title, const std::string& representedObject) = 0;
  virtual int itemCount() const = 0;
  virtual std::string itemTitle(int index) const = 0;
  virtual std::string itemObject(int index) const = 0;
  virtual bool isItemEnabled(int index) const = 0;
  virtual void setItemEnabled(int index, bool enabled) = 0;
  // Why a disabled item cannot be chosen, shown as its tooltip in the open list; enabling the
  // item clears it.
  virtual std::string itemDisabledReason(int index) const = 0;
  virtual void setItemDisabledReason(int index, const std::string& reason) = 0;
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
  static constexpr Kind kKind = Kind::CheckBox;
  Kind kind() const override { return Kind::CheckBox; }
};

// Radios stand alone until grouped. In a group, turning one on (by the user or from code) turns
// the others off, and the group is one Tab stop, on its selected radio (arrow keys move within
// the group where the toolkit has them). setState(0) may still leave a group with none on.
class Radio : public StateButton {
 public:
  static constexpr Kind kKind = Kind::Radio;
  Kind kind() const override { return Kind::Radio; }
  // Joins the group of `member` (which starts one when it has none). A radio is in one group.
  virtual void joinGroupOf(Radio& member) = 0;
  virtual bool isGrouped() const = 0;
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
  static constexpr Kind kKind = Kind::TextField;
  Kind kind() const override { return Kind::TextField; }
  virtual std::string text() const = 0;
  // Sets the text from code; the formatter is not asked.
  virtual void setText(const std::string& text) = 0;
  // The field owns its formatter; null removes it.
  virtual void setFormatter(std::unique_ptr<Formatter> formatter) = 0;
  virtual Formatter* formatter() const = 0;
  virtual bool isSecure() const = 0;
  virtual void setSecure(bool secure) = 0;
  // True while the user has changed the text since the field took the focus or last ended
  // editing; ending the edit runs the action once.
  virtual bool isEditing() const = 0;
};

class Stepper : public Widget {
 public:
  static constexpr Kind kKind = Kind::Stepper;
  Kind kind() const override { return Kind::Stepper; }
  virtual int minimum() const = 0;
  virtual int maximum() const = 0;
  virtual void setRange(int minimum, int maximum) = 0;
  virtual int value() const = 0;
  // Kept within the range, as a stepper does.
  virtual void setValue(int value) = 0;
  // The change of one arrow click (1 by default).
  virtual int increment() const = 0;
  virtual void setIncrement(int increment) = 0;
  // Arrows only, no text: every click on an arrow runs the action, and a click that would leave
  // the range runs it too with the value unchanged, so the model can beep.
};

class Label : public Widget {
 public:
  static constexpr Kind kKind = Kind::Label;
  Kind kind() const override { return Kind::Label; }
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual TextColor textColor() const = 0;
  virtual void setTextColor(TextColor color) = 0;
};

// A picture from an image file (PNG, or any format the toolkit reads).
class ImageView : public Widget {
 public:
  static constexpr Kind kKind = Kind::Image;
  Kind kind() const override { return Kind::Image; }
  // False when the file cannot be read; the view is then empty.
  virtual bool setImageFile(const std::string& path) = 0;
  virtual const std::string& imageFile() const = 0;
  virtual bool hasImage() const = 0;
};

class Button : public Widget {
 public:
  static constexpr Kind kKind = Kind::Button;
  Kind kind() const override { return Kind::Button; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  // The default button of its window: Return presses it wherever the focus is (a text field
  // first ends its edit).
  virtual bool isDefault() const = 0;
  virtual void setDefault(bool on) = 0;
};

class GroupBox;

// A place in a container's grid: row and column from 0 at the top left, and how many rows and
// columns the widget covers. Widgets of several pages may share a cell; only the shown one counts.
struct Cell {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// How a container places its children. A grid places each item at its cell; rows and columns
// with nothing shown take no room, so a page never shows an empty row. A column stacks its items
// top to bottom, a row puts them side by side. An item is a child widget, a nested arrangement,
// or neither: a stretch that takes the free room (a row of buttons pushed to the right, rows kept
// at the top). Stretch factors say which grid columns and rows grow when the container does.
struct Arrangement {
  enum class Type { Grid, Column, Row };
  struct Item {
    Cell cell;  // grids only
    Widget* widget = nullptr;
    std::shared_ptr<Arrangement> nested;
    // A stretch grows across (a horizontal one) or down; in a column or row, along it.
    bool horizontal = false;
    bool isStretch() const { return !widget && !nested; }
  };
  Type type = Type::Grid;
  std::vector<Item> items;
  std::vector<int> columnStretch;
  std::vector<int> rowStretch;
};

// A widget that holds others: views, windows and group boxes.
class Container : public Widget {
 public:
  // The direct children, in layout order.
  virtual std::vector<Widget*> children() const = 0;
  // Takes ownership of a widget created in code (Toolkit::create). A container or window cannot
  // be added (they are roots); the call then answers null and the widget is destroyed. Otherwise
  // the added widget.
  virtual Widget* addChild(std::unique_ptr<Widget> child) = 0;
  // Ends the edit of the text field inside this container that has the focus: its action runs when
  // its text changed, and the field gives up the focus.
  virtual void endEditing() = 0;

  // Places the children by `arrangement` from now on (every widget it names is a child of this
  // container). Frames set from code no longer move them.
  virtual void arrange(const Arrangement& arrangement) = 0;
  virtual bool isArranged() const = 0;
  // Puts a child at `cell` of this container's grid, moving it when it already has one; a
  // container without an arrangement gets an empty grid first. False when `child` is not a direct
  // child or the container is arranged as a column or row.
  virtual bool place(Widget& child, const Cell& cell) = 0;
  // Takes ownership of `child` and places it at `cell`; answers like addChild.
  Widget* addChild(std::unique_ptr<Widget> child, const Cell& cell) {
    Widget* added = addChild(std::move(child));
    if (added) place(*added, cell);
    return added;
  }

  // The first widget with that tag or outlet, searching nested containers; null when none.
  Widget* findByTag(int tag) const;
  Widget* findByOutlet(const std::string& outlet) const;
  // The widget of that outlet when it is of kind T, else null (see Require for the checked form).
  template <class T>
  T* outletAs(const std::string& outlet) const {
    return dynamic_cast<T*>(findByOutlet(outlet));
  }
};

class GroupBox : public Container {
 public:
  static constexpr Kind kKind = Kind::GroupBox;
  Kind kind() const override { return Kind::GroupBox; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
};

class View : public Container {
 public:
  static constexpr Kind kKind = Kind::View;
  Kind kind() const override { return Kind::View; }
};

// How a modal run ended. OK and Cancel are what the window's own code passed to stopModal();
// Closed is the user leaving with Escape or the window's close box, which must take the window's
// Cancel path; Aborted is a run that the toolkit ended (a test script that ran out).
enum class ModalResult { OK, Cancel, Closed, Aborted };

class Window : public Container {
 public:
  static constexpr Kind kKind = Kind::Window;
  Kind kind() const override { return Kind::Window; }
  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Shows the window and runs a nested modal loop until stopModal() is called or the user closes
  // the window; answers how it ended. The first field that can take the keys has the focus.
  virtual ModalResult runModal() = 0;
  virtual void stopModal(ModalResult result = ModalResult::OK) = 0;
  virtual bool isRunningModal() const = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
};

class TimePicker : public Widget {
 public:
  static constexpr Kind kKind = Kind::TimePicker;
  Kind kind() const override { return Kind::TimePicker; }
  // Minutes since midnight, 0..1439.
  virtual int minutesOfDay() const = 0;
  virtual void setMinutesOfDay(int minutes) = 0;
};

enum class AlertStyle { Warning, Informational, Critical };

// An alert: a message, an informative text and one or more buttons, the first being the default
// (Return). Escape presses `cancelButton`, or the last button when it is -1 and there are two or
// more; an alert with one button answers 0 to Escape too.
struct Alert {
  std::string message;
  std::string informativeText;
  std::vector<std::string> buttons;
  AlertStyle style = AlertStyle::Warning;
  int cancelButton = -1;
  // The button Escape answers with.
  int escapeAnswer() const {
    if (buttons.size() < 2) return 0;
    if (cancelButton >= 0 && cancelButton < static_cast<int>(buttons.size())) return cancelButton;
    return static_cast<int>(buttons.size()) - 1;
  }
};

// The backend: builds widgets from layout files or in code, measures text, runs alerts, beeps.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // Loads a layout file; nullptr and a message in `error` when it cannot be read.
  virtual std::unique_ptr<Container> loadLayout(const std::string& path, std::string& error) = 0;
  // A widget of any kind created in code at `frame` (origin of its future parent); views and
  // windows are roots of their own. Add it to a container to show it inside one.
  virtual std::unique_ptr<Widget> createWidget(Kind kind, const Rect& frame, int tag) = 0;
  template <class T>
  std::unique_ptr<T> create(const Rect& frame, int tag = 0) {
    return std::unique_ptr<T>(static_cast<T*>(createWidget(T::kKind, frame, tag).release()));
  }
  std::unique_ptr<TextField> createTextField(const Rect& frame, int tag) {
    return create<TextField>(frame, tag);
  }
  // The width in pixels that `text` takes in `font` on one line.
  virtual int textWidth(const std::string& text, const Font& font = {}) const = 0;
  // Runs an alert modally; answers the index of the button the user pressed.
  virtual int runAlert(const Alert& alert) = 0;
  virtual void beep() = 0;
};

// Thrown when a panel binds a model to a widget that is missing or of another kind: a layout
// that does not match its panel is a bug to be seen at once, not a control that does nothing.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first text field of `container`, depth first in layout order, that can take the keys (shown
// and enabled); null when none. A window that starts running gives it the focus.
TextField* FirstEditableField(const Container& container);

// The message of a binding error: "<layout>: outlet \"<name>\" ...".
std::string DescribeWidget(const Widget& widget);

// Checks that `widget` is of kind T (null allowed when `allowNull`); throws BindingError naming
// its layout file and outlet otherwise.
template <class T>
T* Require(Widget* widget, bool allowNull = true) {
  if (!widget) {
    if (allowNull) return nullptr;
    throw BindingError(std::string("missing widget, expected a ") + KindName(T::kKind));
  }
  if (auto* typed = dynamic_cast<T*>(widget)) return typed;
  throw BindingError(DescribeWidget(*widget) + " is a " + KindName(widget->kind()) +
                     ", expected a " + KindName(T::kKind));
}
// The outlet of `root` as a T; throws BindingError when the outlet is missing or of another kind.
template <class T>
T& Require(const Container& root, const std::string& outlet) {
  Widget* widget = root.findByOutlet(outlet);
  if (!widget)
    throw BindingError(root.layoutOrigin() + ": no outlet \"" + outlet + "\", expected a " +
                       KindName(T::kKind));
  return *Require<T>(widget, false);
}

}  // namespace vq::ui
