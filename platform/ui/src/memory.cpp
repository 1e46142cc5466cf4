#include "vq/ui/memory.h"

#include <algorithm>

namespace vq::ui::memory {

namespace {

template <class Interface>
class Base : public Interface {
 public:
  explicit Base(MemoryToolkit& toolkit) : toolkit_(toolkit) {}
  Toolkit& toolkit() const override { return toolkit_; }
  bool isEnabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }

 protected:
  MemoryToolkit& toolkit_;

 private:
  bool enabled_ = true;
  bool hidden_ = false;
  Rect frame_;
};

class MemPopUp : public Base<PopUp> {
 public:
  using Base::Base;
  void removeAllItems() override {
    items_.clear();
    selected_ = -1;
  }
  void addItem(const std::string& title, const std::string& object) override {
    items_.push_back({title, object, true});
    if (selected_ < 0) selected_ = 0;
  }
  int itemCount() const override { return static_cast<int>(items_.size()); }
  std::string itemTitle(int i) const override { return valid(i) ? items_[i].title : std::string(); }
  std::string itemObject(int i) const override {
    return valid(i) ? items_[i].object : std::string();
  }
  bool isItemEnabled(int i) const override { return valid(i) && items_[i].enabled; }
  void setItemEnabled(int i, bool enabled) override {
    if (valid(i)) items_[i].enabled = enabled;
  }
  void setAutoenablesItems(bool on) override { autoenables_ = on; }
  bool autoenablesItems() const override { return autoenables_; }
  int selectedIndex() const override { return selected_; }
  void selectIndex(int i) override { selected_ = valid(i) ? i : -1; }

 private:
  struct Item {
    std::string title, object;
    bool enabled;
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
  void setSecure(bool secure) { secure_ = secure; }
  void focus() override { focused_ = true; }
  bool hasFocus() const override { return focused_; }

  bool type(const std::string& text) {
    focused_ = true;
    if (formatter_) {
      std::string error;
      if (!formatter_->isPartialStringValid(text, error)) {
        lastError_ = error;
        return false;
      }
    }
    text_ = text;
    return true;
  }
  const std::string& lastError() const { return lastError_; }

 private:
  std::string text_;
  std::unique_ptr<Formatter> formatter_;
  std::string lastError_;
  bool secure_ = false;
  bool focused_ = false;
};

class MemStepper : public Base<Stepper> {
 public:
  using Base::Base;
  int minimum() const override { return min_; }
  int maximum() const override { return max_; }
  void setRange(int minimum, int maximum) override {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, min_, max_);
  }
  int value() const override { return value_; }
  void setValue(int value) override { value_ = std::clamp(value, min_, max_); }

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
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

class MemButton : public Base<Button> {
 public:
  using Base::Base;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }

 private:
  std::string title_;
};

class MemTimePicker : public Base<TimePicker> {
 public:
  using Base::Base;
  int minutesOfDay() const override { return minutes_; }
  void setMinutesOfDay(int minutes) override { minutes_ = std::clamp(minutes, 0, 24 * 60 - 1); }

 private:
  int minutes_ = 0;
};

template <class Interface>
class MemContainer : public Base<Interface> {
 public:
  using Base<Interface>::Base;
  std::vector<Widget*> children() const override {
    std::vector<Widget*> out;
    for (const auto& child : children_) out.push_back(child.get());
    return out;
  }
  void addChild(std::unique_ptr<Widget> child) override { children_.push_back(std::move(child)); }

 private:
  std::vector<std::unique_ptr<Widget>> children_;
};

class MemGroupBox : public MemContainer<GroupBox> {
 public:
  using MemContainer::MemContainer;
  std::string title() const override { return title_; }
  void setTitle(const std::string& title) override { title_ = title; }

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
  ModalResult runModal() override {
    visible_ = true;
    running_ = true;
    ModalResult result = toolkit_.runModalLoop(*this, running_);
    running_ = false;
    return result;
  }
  void stopModal() override { running_ = false; }
  bool isRunningModal() const override { return running_; }
  void close() override {
    running_ = false;
    visible_ = false;
  }
  bool isVisible() const override { return visible_; }

 private:
  std::string title_;
  bool running_ = false;
  bool visible_ = false;
};

std::unique_ptr<Widget> BuildWidget(MemoryToolkit& toolkit, const LayoutNode& node) {
  std::unique_ptr<Widget> widget;
  switch (node.kind) {
    case Kind::PopUp: {
      auto popup = std::make_unique<MemPopUp>(toolkit);
      for (const auto& item : node.items) popup->addItem(item.title, item.object);
      widget = std::move(popup);
      break;
    }
    case Kind::CheckBox:
    case Kind::Radio: {
      std::unique_ptr<StateButton> button;
      if (node.kind == Kind::CheckBox)
        button = std::make_unique<MemStateButton<CheckBox>>(toolkit);
      else
        button = std::make_unique<MemStateButton<Radio>>(toolkit);
      button->setTitle(node.attribute("title"));
      button->setState(node.intAttribute("state", 0));
      widget = std::move(button);
      break;
    }
    case Kind::TextField: {
      auto field = std::make_unique<MemTextField>(toolkit);
      field->setText(node.attribute("text"));
      field->setSecure(node.boolAttribute("secure", false));
      widget = std::move(field);
      break;
    }
    case Kind::Stepper: {
      auto stepper = std::make_unique<MemStepper>(toolkit);
      stepper->setRange(node.intAttribute("min", 0), node.intAttribute("max", 100));
      stepper->setValue(node.intAttribute("value", 0));
      widget = std::move(stepper);
      break;
    }
    case Kind::Label: {
      auto label = std::make_unique<MemLabel>(toolkit);
      label->setText(node.attribute("text"));
      widget = std::move(label);
      break;
    }
    case Kind::Button: {
      auto button = std::make_unique<MemButton>(toolkit);
      button->setTitle(node.attribute("title"));
      widget = std::move(button);
      break;
    }
    case Kind::TimePicker: {
      auto picker = std::make_unique<MemTimePicker>(toolkit);
      picker->setMinutesOfDay(node.intAttribute("minutes", 0));
      widget = std::move(picker);
      break;
    }
    case Kind::GroupBox:
    case Kind::View:
    case Kind::Window: {
      std::unique_ptr<Container> container;
      if (node.kind == Kind::GroupBox) {
        auto box = std::make_unique<MemGroupBox>(toolkit);
        box->setTitle(node.attribute("title"));
        container = std::move(box);
      } else if (node.kind == Kind::Window) {
        auto window = std::make_unique<MemWindow>(toolkit);
        window->setTitle(node.attribute("title"));
        container = std::move(window);
      } else {
        container = std::make_unique<MemView>(toolkit);
      }
      for (const auto& child : node.children) container->addChild(BuildWidget(toolkit, child));
      widget = std::move(container);
      break;
    }
  }
  widget->setTag(node.tag);
  widget->setOutlet(node.outlet);
  widget->setFrame(node.frame);
  widget->setEnabled(node.boolAttribute("enabled", true));
  widget->setHidden(node.boolAttribute("hidden", false));
  return widget;
}

template <class T>
T* Usable(Container& root, int tag) {
  Widget* widget = root.findByTag(tag);
  if (!widget || !widget->isEnabled() || widget->isHidden()) return nullptr;
  return dynamic_cast<T*>(widget);
}

}  // namespace

std::unique_ptr<Container> MemoryToolkit::loadLayout(const std::string& path, std::string& error) {
  auto layout = ParseLayoutFile(path, error);
  if (!layout) return nullptr;
  return build(*layout);
}

std::unique_ptr<Container> MemoryToolkit::build(const LayoutNode& layout) {
  auto widget = BuildWidget(*this, layout);
  return std::unique_ptr<Container>(static_cast<Container*>(widget.release()));
}

std::unique_ptr<TextField> MemoryToolkit::createTextField(const Rect& frame, int tag) {
  auto field = std::make_unique<MemTextField>(*this);
  field->setFrame(frame);
  field->setTag(tag);
  return field;
}

void MemoryToolkit::runAlert(const Alert& alert) {
  alerts_.push_back(alert);
  if (alertHandler_) alertHandler_(alert);
}

ModalResult MemoryToolkit::runModalLoop(Window& window, const bool& running) {
  ++modalRuns_;
  while (running) {
    if (steps_.empty()) return ModalResult::Aborted;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(window);
  }
  return ModalResult::Stopped;
}

bool Click(Container& root, int tag) {
  Widget* widget = root.findByTag(tag);
  if (!widget || !widget->isEnabled() || widget->isHidden()) return false;
  if (auto* button = dynamic_cast<StateButton*>(widget)) {
    // A check box toggles; a radio button turns on.
    button->setState(widget->kind() == Kind::Radio ? 1 : (button->state() ? 0 : 1));
  }
  widget->performAction();
  return true;
}

bool Choose(Container& root, int tag, int index) {
  auto* popup = Usable<PopUp>(root, tag);
  if (!popup || !popup->isItemEnabled(index)) return false;
  popup->selectIndex(index);
  popup->performAction();
  return true;
}

bool Type(Container& root, int tag, const std::string& text) {
  auto* field = Usable<MemTextField>(root, tag);
  if (!field || !field->type(text)) return false;
  field->performAction();
  return true;
}

bool Step(Container& root, int tag, int value) {
  auto* stepper = Usable<Stepper>(root, tag);
  if (!stepper) return false;
  stepper->setValue(value);
  stepper->performAction();
  return true;
}

std::string LastFormatterError(const TextField& field) {
  if (auto* mem = dynamic_cast<const MemTextField*>(&field)) return mem->lastError();
  return {};
}

}  // namespace vq::ui::memory
