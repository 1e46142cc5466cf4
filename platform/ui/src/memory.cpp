/*
 * Implements an in-memory widget toolkit that draws nothing: widgets hold plain state, and free
 * functions such as Click, Type and Tab stand in for the user. Widgets share a base that registers
 * them with the toolkit, which also holds the focus, the recorded alerts and the queue of steps
 * that drives modal windows. Containers own their children and work out frames on demand: a frame
 * request climbs to the root, sizes are measured from the content up, and positions are handed
 * back down. Simulated input finds a widget by tag, changes its state, moves the focus and then
 * runs the action. The toolkit must outlive its widgets, because their destructors call back into
 * it.
 */
#include "vq/ui/memory.h"

#include <algorithm>
#include <fstream>

#include "vq/ui/arrange.h"

namespace vq::ui::memory {

namespace {

// The container holding a memory widget, and the arranged placement every container shares.
class MemParent {
 public:
  virtual ~MemParent() = default;
  // Places the whole tree this container belongs to, from its root down.
  virtual void layOutTree() = 0;
  virtual bool isArranged() const = 0;
};

// Common state of every memory widget. The toolkit keeps a register of live widgets so that a
// key-view link or the focus never points at a destroyed widget.
template <class Interface>
class Base : public Interface {
 public:
  explicit Base(MemoryToolkit& toolkit) : toolkit_(toolkit) { toolkit_.adopt(this); }
  // By now the derived part of the widget is gone, so the toolkit may use the pointer as a key
  // only.
  ~Base() override { toolkit_.forget(this); }
  Toolkit& toolkit() const override { return toolkit_; }
  bool isEnabled() const override { return enabled_; }
  void setEnabled(bool enabled) override {
    enabled_ = enabled;
    // A reason belongs to the disabled state; enabling drops it, so a later disable starts without
    // a stale one.
    if (enabled) reason_.clear();
  }
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  std::string disabledReason() const override { return reason_; }
  void setDisabledReason(const std::string& reason) override { reason_ = reason; }
  std::string toolTip() const override { return toolTip_; }
  void setToolTip(const std::string& text) override { toolTip_ = text; }
  // Inside an arranged container the frame follows from the arrangement, worked out on demand.
  Rect frame() const override {
    // Every call lays out the whole tree again, so a changed title or item shows in the next frame
    // read without any invalidation.
    if (parent_ && parent_->isArranged()) parent_->layOutTree();
    return frame_;
  }
  void setFrame(const Rect& frame) override {
    frame_ = frame;
    // A frame with no size, such as {10, 20, 0, 0}, moves the widget but keeps the size asked for
    // earlier.
    if (frame.width > 0 || frame.height > 0) requested_ = {frame.width, frame.height};
  }
  // Used by the layout pass. It leaves requested_ alone; otherwise a computed size would become
  // the least size of the next pass and a root could not shrink again.
  void setPlacedFrame(const Rect& frame) { frame_ = frame; }
  // The stored frame without a layout pass. Layout code must read this one, since frame() would
  // start the pass again from inside itself.
  const Rect& placedFrame() const { return frame_; }
  // The size given from code or the layout file; a fallback for widgets without content to
  // measure (images), and the least size of a root.
  Size requestedSize() const { return requested_; }
  void setParent(MemParent* parent) { parent_ = parent; }
  MemParent* parent() const { return parent_; }
  bool focus() override {
    if (!enabled_ || hidden_) return false;
    Widget* previous = toolkit_.focusedWidget();
    if (previous == this) return true;
    // The old field's action runs while that field still holds the focus; the focus moves only
    // afterwards.
    if (previous) leaveFocus(*previous);
    toolkit_.setFocused(this);
    return true;
  }
  bool hasFocus() const override { return toolkit_.focusedWidget() == this; }
  void setNextKeyView(Widget* next) override { next_ = next; }
  // The link does not own its target, so it is checked against the register on each read: a
  // destroyed target reads as the end of the chain.
  Widget* nextKeyView() const override { return next_ && toolkit_.isLive(next_) ? next_ : nullptr; }

 protected:
  // A field losing the focus ends its edit, as on a real toolkit.
  static void leaveFocus(Widget& widget);
  MemoryToolkit& toolkit_;

 private:
  bool enabled_ = true;
  bool hidden_ = false;
  std::string reason_;
  std::string toolTip_;
  Rect frame_;
  Size requested_;
  MemParent* parent_ = nullptr;
  Widget* next_ = nullptr;
};

Size HintOf(const Widget& widget);
void SetPlacedFrame(Widget& widget, const Rect& frame);

class MemPopUp : public Base<PopUp> {
 public:
  using Base::Base;
  void removeAllItems() override {
    items_.clear();
    selected_ = -1;
  }
  void addItem(const std::string& title, const std::string& object) override {
    items_.push_back({title, object, true, {}});
    // With nothing selected, adding an item selects the first one, not the new one: after
    // selectIndex(-1) on two items, a third addItem selects index 0.
    if (selected_ < 0) selected_ = 0;
  }
  int itemCount() const override { return static_cast<int>(items_.size()); }
  std::string itemTitle(int i) const override { return valid(i) ? items_[i].title : std::string(); }
  std::string itemObject(int i) const override {
    return valid(i) ? items_[i].object : std::string();
  }
  bool isItemEnabled(int i) const override { return valid(i) && items_[i].enabled; }
  void setItemEnabled(int i, bool enabled) override {
    if (!valid(i)) return;
    items_[i].enabled = enabled;
    if (enabled) items_[i].reason.clear();
  }
  std::string itemDisabledReason(int i) const override {
    return valid(i) ? items_[i].reason : std::string();
  }
  void setItemDisabledReason(int i, const std::string& reason) override {
    if (valid(i)) items_[i].reason = reason;
  }
  void setAutoenablesItems(bool on) override { autoenables_ = on; }
  bool autoenablesItems() const override { return autoenables_; }
  int selectedIndex() const override { return selected_; }
  // An index out of range clears the selection instead of keeping the old one.
  void selectIndex(int i) override { selected_ = valid(i) ? i : -1; }

 private:
  struct Item {
    std::string title, object;
    bool enabled;
    std::string reason;
  };
  bool valid(int i) const { return i >= 0 && i < itemCount(); }
  std::vector<Item> items_;
  int selected_ = -1;
  bool autoenables_ = true;
};

template <class Interface>
class MemStateButton : public Base<Interface> {
 public:
  using Base<Interface>::Base;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }
  int state() const override { return state_; }
  void setState(int state) override { state_ = state; }

 private:
  std::string title_;
  int state_ = 0;
};

// A radio and the group it shares with others (the members list, kept by the members).
class MemRadio : public MemStateButton<Radio> {
 public:
  using MemStateButton::MemStateButton;
  ~MemRadio() override {
    // The group holds bare pointers, so a radio must leave the list before it goes; the others
    // keep the list alive through their shared pointers.
    if (group_) std::erase(*group_, this);
  }
  void setState(int state) override {
    MemStateButton::setState(state);
    // Any non-zero state counts as on and turns the rest of the group off. Turning a radio off
    // touches no other, so a group may have none on.
    if (state == 0 || !group_) return;
    for (MemRadio* other : *group_)
      if (other != this) other->MemStateButton::setState(0);
  }
  // Moves this radio into the other's group, leaving its former group first. Already sharing the
  // group is a no-op, which keeps the list free of duplicates. If both were on, the joining one
  // wins: with A and B on, B.joinGroupOf(A) leaves B on and A off.
  void joinGroupOf(Radio& member) override {
    auto* other = dynamic_cast<MemRadio*>(&member);
    if (!other || other == this || (group_ && group_ == other->group_)) return;
    if (group_) std::erase(*group_, this);
    // The parentheses make a list of one entry holding the other radio, which had no group until
    // now.
    if (!other->group_) other->group_ = std::make_shared<std::vector<MemRadio*>>(1, other);
    group_ = other->group_;
    group_->push_back(this);
    if (state()) setState(1);
  }
  bool isGrouped() const override { return group_ != nullptr; }
  // Tab passes over a radio whose group has another one on.
  bool skippedByTab() const {
    // With no radio of the group on, none is skipped and each one stays reachable by Tab.
    if (!group_ || state()) return false;
    return std::ranges::any_of(*group_, [](const MemRadio* r) { return r->state() != 0; });
  }

 private:
  std::shared_ptr<std::vector<MemRadio*>> group_;
};

class MemTextField : public Base<TextField> {
 public:
  using Base::Base;
  std::string text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }
  void setFormatter(std::unique_ptr<Formatter> formatter) override {
    formatter_ = std::move(formatter);
  }
  Formatter* formatter() const override { return formatter_.get(); }
  bool isSecure() const override { return secure_; }
  void setSecure(bool secure) override { secure_ = secure; }
  bool isEditing() const override { return editing_; }

  // A whole new text typed by the user; the formatter decides.
  bool type(const std::string& text) {
    // The focus is taken before the formatter is asked, so refused text still leaves this field
    // focused, with its text and edit state unchanged.
    if (!focus()) return false;
    if (formatter_) {
      std::string error;
      if (!formatter_->isPartialStringValid(text, error)) {
        lastError_ = error;
        return false;
      }
    }
    // Set but not cleared here: typing "ab" and then the original text again still counts as an
    // edit, and its action runs when the field is left.
    if (text != text_) editing_ = true;
    text_ = text;
    return true;
  }
  // Ends the edit: the action runs when the text changed.
  void endEdit() {
    if (!editing_) return;
    // Cleared before the action, so an action that moves the focus or ends editing comes back here
    // without running a second time.
    editing_ = false;
    performAction();
  }
  const std::string& lastError() const { return lastError_; }

 private:
  std::string text_;
  std::unique_ptr<Formatter> formatter_;
  std::string lastError_;
  bool secure_ = false;
  bool editing_ = false;
};

// Defined outside the class because the cast needs MemTextField complete, and that class itself
// derives from Base.
template <class Interface>
void Base<Interface>::leaveFocus(Widget& widget) {
  if (auto* field = dynamic_cast<MemTextField*>(&widget)) field->endEdit();
}

class MemStepper : public Base<Stepper> {
 public:
  using Base::Base;
  int minimum() const override { return min_; }
  int maximum() const override { return max_; }
  void setRange(int minimum, int maximum) override {
    min_ = minimum;
    // A maximum below the minimum collapses the range: setRange(5, 2) gives 5 to 5, and the value
    // follows to 5.
    max_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, min_, max_);
  }
  int value() const override { return value_; }
  void setValue(int value) override { value_ = std::clamp(value, min_, max_); }
  int increment() const override { return increment_; }
  // An increment of zero or less becomes 1, so the sign of a click's direction alone decides which
  // way the value goes.
  void setIncrement(int increment) override { increment_ = std::max(1, increment); }
  void click(int direction) {
    long next = static_cast<long>(value_) + static_cast<long>(direction) * increment_;
    // A click that would leave the range is dropped, not clamped: at 95 with increment 10 and
    // maximum 100, the value stays 95. The action runs either way.
    if (next >= min_ && next <= max_) value_ = static_cast<int>(next);
    performAction();
  }

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  int increment_ = 1;
};

class MemLabel : public Base<Label> {
 public:
  using Base::Base;
  std::string text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }
  TextColor textColor() const override { return color_; }
  void setTextColor(TextColor color) override { color_ = color; }

 private:
  std::string text_;
  TextColor color_ = TextColor::Normal;
};

class MemImage : public Base<ImageView> {
 public:
  using Base::Base;
  bool setImageFile(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    // An image counts as loaded when the file opens and has at least one byte; its content is not
    // decoded. A failed load also clears the previous path.
    loaded_ = in.good() && in.peek() != std::ifstream::traits_type::eof();
    file_ = loaded_ ? path : std::string();
    return loaded_;
  }
  const std::string& imageFile() const override { return file_; }
  bool hasImage() const override { return loaded_; }

 private:
  std::string file_;
  bool loaded_ = false;
};

class MemButton : public Base<Button> {
 public:
  using Base::Base;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }
  bool isDefault() const override { return default_; }
  void setDefault(bool on) override { default_ = on; }

 private:
  std::string title_;
  bool default_ = false;
};

class MemTimePicker : public Base<TimePicker> {
 public:
  using Base::Base;
  int minutesOfDay() const override { return minutes_; }
  // The last accepted minute is 1439, which is 23:59.
  void setMinutesOfDay(int minutes) override { minutes_ = std::clamp(minutes, 0, 24 * 60 - 1); }

 private:
  int minutes_ = 0;
};

// Room a container keeps around its arranged content, as a desktop style does: a margin on each
// side, and the title line of a group box.
constexpr int kMargin = 9;
constexpr int kGroupTitleHeight = 20;

template <class Interface>
class MemContainer : public Base<Interface>, public MemParent {
 public:
  using Base<Interface>::Base;
  ~MemContainer() override {
    // Members are destroyed after this body, the arrangement before the children. Cutting the
    // parent link first keeps a child from asking a half-destroyed container for its layout.
    for (auto& child : children_) detach(*child);
  }
  std::vector<Widget*> children() const override {
    std::vector<Widget*> out;
    for (const auto& child : children_) out.push_back(child.get());
    return out;
  }
  Widget* addChild(std::unique_ptr<Widget> child) override {
    // Views and windows are roots only. A refused child is destroyed on return, because the
    // container was handed its ownership.
    if (!child || child->kind() == Kind::View || child->kind() == Kind::Window) return nullptr;
    children_.push_back(std::move(child));
    attach(*children_.back());
    return children_.back().get();
  }
  // A root that is arranged is as large as its content needs, or as its host made it.
  Rect frame() const override {
    // The base version starts a layout only through a parent, so a root has to start its own. The
    // cast is needed because a const getter stores the computed frames.
    if (!this->parent() && arrangement_) const_cast<MemContainer*>(this)->layOutTree();
    return Base<Interface>::frame();
  }
  void arrange(const Arrangement& arrangement) override { arrangement_ = arrangement; }
  bool isArranged() const override { return arrangement_.has_value(); }
  // Gives a child its grid cell, starting a default arrangement if there is none. It fails for a
  // widget that is not a direct child or an arrangement that is not a grid.
  bool place(Widget& child, const Cell& cell) override {
    if (!isChild(child)) return false;
    if (!arrangement_) arrangement_ = Arrangement{};
    if (arrangement_->type != Arrangement::Type::Grid) return false;
    auto& items = arrangement_->items;
    // Placing a child again replaces its earlier cell, so one widget does not appear twice in the
    // arrangement.
    std::erase_if(items, [&](const Arrangement::Item& item) { return item.widget == &child; });
    items.push_back({cell, &child, nullptr});
    return true;
  }

  void layOutTree() override {
    // Only the root can start, since a nested container's size depends on everything above it.
    if (auto* up = this->parent()) {
      up->layOutTree();
      return;
    }
    const Size natural = contentSize();
    const Size asked = this->requestedSize();
    const Rect frame = this->placedFrame();
    // The root takes the larger value for each side separately: content of 200 by 80 with a
    // requested 300 by 50 gives 300 by 80. Its position is kept.
    this->setPlacedFrame({frame.x, frame.y, std::max(natural.width, asked.width),
                          std::max(natural.height, asked.height)});
    layOutChildren();
  }
  // The size this container needs for its arranged children, margins and title included; the
  // requested size when it is not arranged.
  Size contentSize() const {
    if (!arrangement_) return this->requestedSize();
    Size inner = NaturalSize(*arrangement_, HintOf);
    // Inner content of 100 by 40 in a titled group box needs 100 + 18 = 118 by 40 + 18 + 20 = 78.
    return {inner.width + 2 * kMargin, inner.height + 2 * kMargin + titleHeight()};
  }
  // Places the arranged children in the current frame, then their own children.
  void layOutChildren() {
    if (arrangement_) {
      const Rect frame = this->placedFrame();
      const int top = kMargin + titleHeight();
      // The exact reverse of contentSize: a titled box of 118 by 78 offers {9, 29, 100, 40}. The
      // lower limit of 0 keeps a frame smaller than its margins from giving a negative size.
      Place(*arrangement_,
            {kMargin, top, std::max(0, frame.width - 2 * kMargin),
             std::max(0, frame.height - top - kMargin)},
            HintOf, SetPlacedFrame);
    }
    // Runs after Place, because a nested box lays out its children in the frame it has just been
    // given. Group boxes are the only containers addChild accepts.
    for (auto& child : children_)
      if (auto* nested = dynamic_cast<MemContainer<GroupBox>*>(child.get()))
        nested->layOutChildren();
  }
  virtual int titleHeight() const { return 0; }
  void endEditing() override {
    Widget* focused = this->toolkit_.focusedWidget();
    if (!focused || !contains(*focused)) return;
    // The focus is dropped before the action runs, so a focus set by that action stays.
    this->toolkit_.setFocused(nullptr);
    if (auto* field = dynamic_cast<MemTextField*>(focused)) field->endEdit();
  }

 protected:
  // Each interface makes a separate class, and a view or window calls the protected contains() of
  // a nested group box.
  template <class>
  friend class MemContainer;
  bool contains(const Widget& widget) const {
    for (const auto& child : children_) {
      if (child.get() == &widget) return true;
      if (auto* nested = dynamic_cast<const MemContainer<GroupBox>*>(child.get()))
        if (nested->contains(widget)) return true;
    }
    return false;
  }

 private:
  bool isChild(const Widget& widget) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const auto& child) { return child.get() == &widget; });
  }
  void attach(Widget& child);
  static void detach(Widget& child);

  std::vector<std::unique_ptr<Widget>> children_;
  std::optional<Arrangement> arrangement_;
};

class MemGroupBox : public MemContainer<GroupBox> {
 public:
  using MemContainer::MemContainer;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }
  int titleHeight() const override { return title_.empty() ? 0 : kGroupTitleHeight; }

 private:
  std::string title_;
};

class MemView : public MemContainer<View> {
 public:
  using MemContainer::MemContainer;
};

class MemWindow : public MemContainer<Window> {
 public:
  using MemContainer::MemContainer;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }
  // Runs the window until running_ turns false or the queued steps run out. The loop's own result
  // only tells these two apart; the answer is in result_, written by stopModal or userClose.
  ModalResult runModal() override {
    visible_ = true;
    // Must be set before the loop, which watches this very variable by reference and would
    // otherwise end at once.
    running_ = true;
    if (TextField* first = FirstEditableField(*this)) first->focus();
    result_ = ModalResult::Closed;
    ModalResult loop = toolkit_.runModalLoop(*this, running_);
    running_ = false;
    return loop == ModalResult::Aborted ? loop : result_;
  }
  void stopModal(ModalResult result) override {
    // The first answer ends the run, and later calls are ignored. So close() after stopModal(OK)
    // hides the window but keeps OK.
    if (!running_) return;
    result_ = result;
    running_ = false;
  }
  bool isRunningModal() const override { return running_; }
  // Closed from code while running, without an answer: the Cancel answer.
  void close() override {
    stopModal(ModalResult::Cancel);
    visible_ = false;
  }
  bool isVisible() const override { return visible_; }
  // Escape and the close box: the run ends as Closed, the window's own code decides the rest.
  bool userClose() {
    if (!running_) return false;
    // The edit ends while the window still counts as running, so the field's action sees a live
    // window. Closed is written afterwards and replaces an answer that action may have given.
    endEditing();
    result_ = ModalResult::Closed;
    running_ = false;
    visible_ = false;
    return true;
  }

 private:
  std::string title_;
  bool running_ = false;
  bool visible_ = false;
  ModalResult result_ = ModalResult::Closed;
};

// Every memory widget derives from Base<Interface> for its own interface; these reach the shared
// part whatever the interface.
template <class F>
bool WithBase(Widget& widget, F&& f) {
  auto visit = [&]<class I>(I*) {
    if (auto* base = dynamic_cast<Base<I>*>(&widget)) {
      f(*base);
      return true;
    }
    return false;
  };
  return visit((PopUp*)nullptr) || visit((CheckBox*)nullptr) || visit((Radio*)nullptr) ||
         visit((TextField*)nullptr) || visit((Stepper*)nullptr) || visit((Label*)nullptr) ||
         visit((ImageView*)nullptr) || visit((Button*)nullptr) || visit((TimePicker*)nullptr) ||
         visit((GroupBox*)nullptr) || visit((View*)nullptr) || visit((Window*)nullptr);
}

template <class Interface>
void MemContainer<Interface>::attach(Widget& child) {
  WithBase(child, [this](auto& base) { base.setParent(this); });
}

template <class Interface>
void MemContainer<Interface>::detach(Widget& child) {
  WithBase(child, [](auto& base) { base.setParent(nullptr); });
}

void SetPlacedFrame(Widget& widget, const Rect& frame) {
  WithBase(widget, [&](auto& base) { base.setPlacedFrame(frame); });
}

// What each kind needs to show its content in the fixed metrics of this backend (see textWidth).
Size HintOf(const Widget& widget) {
  const Toolkit& toolkit = widget.toolkit();
  switch (widget.kind()) {
    case Kind::Label:
      return {toolkit.textWidth(static_cast<const Label&>(widget).text()), 20};
    case Kind::Button:
      return {toolkit.textWidth(static_cast<const Button&>(widget).title()) + 24, 25};
    case Kind::CheckBox:
    case Kind::Radio:
      return {toolkit.textWidth(static_cast<const StateButton&>(widget).title()) + 22, 20};
    case Kind::PopUp: {
      const auto& popup = static_cast<const PopUp&>(widget);
      int widest = 0;
      // The width follows the widest title, not the selected one, so it does not change with the
      // selection; an empty pop-up is 30 wide.
      for (int i = 0; i < popup.itemCount(); ++i)
        widest = std::max(widest, toolkit.textWidth(popup.itemTitle(i)));
      return {widest + 30, 25};
    }
    case Kind::TextField:
      return {120, 25};
    case Kind::Stepper:
      return {19, 27};
    case Kind::TimePicker:
      return {70, 25};
    case Kind::Image:
    case Kind::GroupBox:
    case Kind::View:
    case Kind::Window: {
      Size size;
      // Reads the requested size rather than frame(), which would start another layout in the
      // middle of measuring.
      WithBase(const_cast<Widget&>(widget), [&](auto& base) { size = base.requestedSize(); });
      if (auto* box = dynamic_cast<const MemContainer<GroupBox>*>(&widget))
        size = box->contentSize();
      return size;
    }
  }
  return {};
}

std::unique_ptr<Widget> MakeWidget(MemoryToolkit& toolkit, Kind kind) {
  switch (kind) {
    case Kind::PopUp:
      return std::make_unique<MemPopUp>(toolkit);
    case Kind::CheckBox:
      return std::make_unique<MemStateButton<CheckBox>>(toolkit);
    case Kind::Radio:
      return std::make_unique<MemRadio>(toolkit);
    case Kind::TextField:
      return std::make_unique<MemTextField>(toolkit);
    case Kind::Stepper:
      return std::make_unique<MemStepper>(toolkit);
    case Kind::Label:
      return std::make_unique<MemLabel>(toolkit);
    case Kind::Button:
      return std::make_unique<MemButton>(toolkit);
    case Kind::TimePicker:
      return std::make_unique<MemTimePicker>(toolkit);
    case Kind::Image:
      return std::make_unique<MemImage>(toolkit);
    case Kind::GroupBox:
      return std::make_unique<MemGroupBox>(toolkit);
    case Kind::View:
      return std::make_unique<MemView>(toolkit);
    case Kind::Window:
      return std::make_unique<MemWindow>(toolkit);
  }
  return nullptr;
}

// Finds the widget a simulated user could act on; an unknown tag, a disabled or hidden widget and
// a wrong type all give null.
template <class T>
T* Usable(Container& root, int tag) {
  Widget* widget = root.findByTag(tag);
  if (!widget || !widget->isEnabled() || widget->isHidden()) return nullptr;
  return dynamic_cast<T*>(widget);
}

bool IsWide(unsigned char lead) { return lead >= 0x80; }

}  // namespace

std::unique_ptr<Container> MemoryToolkit::loadLayout(const std::string& path, std::string& error) {
  auto layout = ParseLayoutFile(path, error);
  if (!layout) return nullptr;
  return BuildLayout(*this, *layout, path);
}

std::unique_ptr<Widget> MemoryToolkit::createWidget(Kind kind, const Rect& frame, int tag) {
  auto widget = MakeWidget(*this, kind);
  widget->setFrame(frame);
  widget->setTag(tag);
  return widget;
}

int MemoryToolkit::textWidth(const std::string& text, const Font& font) const {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Counts characters, not bytes: "aé" is three bytes in UTF-8 but measures 7 + 13 = 20 in the
    // regular weight.
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of the same character
    width += IsWide(c) ? (font.bold ? 14 : 13) : (font.bold ? 8 : 7);
  }
  // The widths above hold for 13 points and are scaled with the fraction dropped: 20 at 11 points
  // gives 220 / 13 = 16. A size of zero or less means no scaling.
  if (font.pointSize > 0) width = width * font.pointSize / 13;
  return width;
}

void MemoryToolkit::forget(Widget* widget) {
  live_.erase(widget);
  if (focused_ == widget) focused_ = nullptr;
}

int MemoryToolkit::runAlert(const Alert& alert) {
  // Recorded before the handler runs, so the handler already finds this alert in the list.
  alerts_.push_back(alert);
  int answer = alertHandler_ ? alertHandler_(alert) : 0;
  // An answer outside the buttons becomes 0. An alert without buttons is treated as having one, so
  // 0 is its only answer.
  if (answer < 0 || answer >= static_cast<int>(std::max<std::size_t>(alert.buttons.size(), 1)))
    answer = 0;
  return answer;
}

ModalResult MemoryToolkit::runModalLoop(Window& window, const bool& running) {
  ++modalRuns_;
  while (running) {
    // With no step left nothing could end the run, so it is aborted rather than left spinning.
    if (steps_.empty()) return ModalResult::Aborted;
    Step step = std::move(steps_.front());
    // Taken off the queue before it runs: a step that opens another modal window starts a nested
    // loop, which must go on with the following step. Steps left when a window closes stay for the
    // next run.
    steps_.pop_front();
    step(window);
  }
  return ModalResult::OK;
}

bool Click(Container& root, int tag) {
  Widget* widget = root.findByTag(tag);
  if (!widget || !widget->isEnabled() || widget->isHidden()) return false;
  if (auto* button = dynamic_cast<StateButton*>(widget)) {
    // A check box toggles; a radio button turns on.
    button->setState(widget->kind() == Kind::Radio ? 1 : (button->state() ? 0 : 1));
  }
  // A click takes the focus from a field being edited, which ends its edit first.
  widget->focus();
  // Runs last, so the action finds the new state and the ended edit already in place.
  widget->performAction();
  return true;
}

bool Choose(Container& root, int tag, int index) {
  auto* popup = Usable<PopUp>(root, tag);
  // Also refuses an index out of range, which reads as not enabled. Choosing the item already
  // selected still runs the action.
  if (!popup || !popup->isItemEnabled(index)) return false;
  popup->focus();
  popup->selectIndex(index);
  popup->performAction();
  return true;
}

bool Edit(Container& root, int tag, const std::string& text) {
  auto* field = Usable<MemTextField>(root, tag);
  // Leaves the edit open, unlike Type: the field's action waits until the focus moves away or
  // editing is ended.
  return field && field->type(text);
}

bool Type(Container& root, int tag, const std::string& text) {
  auto* field = Usable<MemTextField>(root, tag);
  if (!field || !field->type(text)) return false;
  // Leaving the field runs its action once, even when the text stayed the same.
  if (field->isEditing())
    field->endEdit();
  else
    field->performAction();
  return true;
}

bool Step(Container& root, int tag, int value) {
  auto* stepper = Usable<Stepper>(root, tag);
  if (!stepper) return false;
  stepper->focus();
  // The stepper limits the value to its range, so 500 on a range of 0 to 100 arrives as 100, while
  // an arrow click past the end changes nothing.
  stepper->setValue(value);
  stepper->performAction();
  return true;
}

static bool ClickArrow(Container& root, int tag, int direction) {
  auto* stepper = Usable<MemStepper>(root, tag);
  if (!stepper) return false;
  stepper->focus();
  stepper->click(direction);
  return true;
}

bool StepUp(Container& root, int tag) { return ClickArrow(root, tag, 1); }
bool StepDown(Container& root, int tag) { return ClickArrow(root, tag, -1); }

bool Tab(Toolkit& toolkit) {
  auto* memory = dynamic_cast<MemoryToolkit*>(&toolkit);
  Widget* from = memory ? memory->focusedWidget() : nullptr;
  if (!from) return false;
  // Follows the key-view links until a widget accepts the focus; disabled and hidden ones refuse
  // it and are passed over. The end of the chain or a return to the start leaves the focus where
  // it was.
  for (Widget* next = from->nextKeyView(); next && next != from; next = next->nextKeyView()) {
    if (auto* radio = dynamic_cast<MemRadio*>(next); radio && radio->skippedByTab()) continue;
    if (next->focus()) return true;
  }
  return false;
}

bool PressEscape(Window& window) {
  auto* memory = dynamic_cast<MemWindow*>(&window);
  return memory && memory->userClose();
}

bool PressCloseBox(Window& window) { return PressEscape(window); }

namespace {

// Searches depth first in child order and returns the first default button, even a disabled one;
// PressReturn then does nothing more rather than look for another.
Button* DefaultButton(const Container& container) {
  for (Widget* child : container.children()) {
    if (auto* button = dynamic_cast<Button*>(child); button && button->isDefault()) return button;
    if (auto* nested = dynamic_cast<Container*>(child))
      if (Button* found = DefaultButton(*nested)) return found;
  }
  return nullptr;
}

}  // namespace

bool PressReturn(Window& window) {
  // Comes first so that the edited field's action has run before the button's action reads the
  // values. It happens even when there is no default button.
  window.endEditing();
  Button* button = DefaultButton(window);
  if (!button || !button->isEnabled() || button->isHidden()) return false;
  button->performAction();
  return true;
}

std::string LastFormatterError(const TextField& field) {
  // The message stays from the last refused text; a later accepted one does not clear it.
  if (auto* mem = dynamic_cast<const MemTextField*>(&field)) return mem->lastError();
  return {};
}

}  // namespace vq::ui::memory
