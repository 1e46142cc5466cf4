#include "vq/ui/qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace vq::ui::qt {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// Common part of every wrapper: the Qt widget, the tag, enabled and hidden state. A wrapper
// deletes its widget only when the widget has no Qt parent (the root of a layout, or a field
// created in code and never added); otherwise the parent widget owns it.
template <class Interface, class QW>
class Base : public Interface {
 public:
  Base(QtToolkit& toolkit, QW* widget) : toolkit_(toolkit), widget_(widget) {}
  ~Base() override {
    if (widget_ && !widget_->parent()) delete widget_.data();
  }
  Toolkit& toolkit() const override { return toolkit_; }
  void setTag(int tag) override {
    Widget::setTag(tag);
    widget_->setProperty("vqTag", tag);
  }
  bool isEnabled() const override { return enabled_; }
  void setEnabled(bool enabled) override {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
  }
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override {
    hidden_ = hidden;
    // A root widget is shown by its host; only widgets inside it follow the flag at once.
    if (widget_->parentWidget()) widget_->setVisible(!hidden);
  }
  Rect frame() const override {
    QRect r = widget_->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  void setFrame(const Rect& f) override {
    if (f.width > 0 && f.height > 0)
      widget_->setGeometry(f.x, f.y, f.width, f.height);
    else
      widget_->move(f.x, f.y);
  }
  QW* q() const { return widget_.data(); }

 protected:
  QtToolkit& toolkit_;
  QPointer<QW> widget_;

 private:
  bool enabled_ = true;
  bool hidden_ = false;
};

class QtPopUp : public Base<PopUp, QComboBox> {
 public:
  QtPopUp(QtToolkit& toolkit, QComboBox* combo) : Base(toolkit, combo) {
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) { performAction(); });
  }
  void removeAllItems() override { q()->clear(); }
  void addItem(const std::string& title, const std::string& object) override {
    q()->addItem(Q(title), Q(object));
  }
  int itemCount() const override { return q()->count(); }
  std::string itemTitle(int i) const override { return S(q()->itemText(i)); }
  std::string itemObject(int i) const override { return S(q()->itemData(i).toString()); }
  bool isItemEnabled(int i) const override {
    auto* item = standardItem(i);
    return item && item->isEnabled();
  }
  void setItemEnabled(int i, bool enabled) override {
    if (auto* item = standardItem(i)) item->setEnabled(enabled);
  }
  void setAutoenablesItems(bool on) override { autoenables_ = on; }
  bool autoenablesItems() const override { return autoenables_; }
  int selectedIndex() const override { return q()->currentIndex(); }
  void selectIndex(int i) override { q()->setCurrentIndex(i >= 0 && i < itemCount() ? i : -1); }

 private:
  QStandardItem* standardItem(int i) const {
    auto* model = qobject_cast<QStandardItemModel*>(q()->model());
    return model ? model->item(i) : nullptr;
  }
  bool autoenables_ = true;
};

template <class Interface, class QW>
class QtStateButton : public Base<Interface, QW> {
 public:
  QtStateButton(QtToolkit& toolkit, QW* button) : Base<Interface, QW>(toolkit, button) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this](bool) {
      // A radio button turns on when clicked; turning it off is the framework's job.
      if constexpr (std::is_same_v<QW, QRadioButton>) this->q()->setChecked(true);
      this->performAction();
    });
  }
  std::string title() const override { return S(this->q()->text()); }
  void setTitle(const std::string& title) override { this->q()->setText(Q(title)); }
  int state() const override { return this->q()->isChecked() ? 1 : 0; }
  void setState(int state) override { this->q()->setChecked(state != 0); }
};

// Lets a Formatter decide each edit of a QLineEdit.
class FormatterValidator : public QValidator {
 public:
  FormatterValidator(Formatter* formatter, QObject* parent)
      : QValidator(parent), formatter_(formatter) {}
  State validate(QString& input, int&) const override {
    std::string error;
    return formatter_->isPartialStringValid(S(input), error) ? Acceptable : Invalid;
  }

 private:
  Formatter* formatter_;
};

class QtTextField : public Base<TextField, QLineEdit> {
 public:
  QtTextField(QtToolkit& toolkit, QLineEdit* edit) : Base(toolkit, edit) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] { performAction(); });
  }
  std::string text() const override { return S(q()->text()); }
  void setText(const std::string& text) override { q()->setText(Q(text)); }
  void setFormatter(std::unique_ptr<Formatter> formatter) override {
    q()->setValidator(nullptr);
    delete validator_;
    validator_ = nullptr;
    formatter_ = std::move(formatter);
    if (formatter_) {
      validator_ = new FormatterValidator(formatter_.get(), q());
      q()->setValidator(validator_);
    }
  }
  Formatter* formatter() const override { return formatter_.get(); }
  bool isSecure() const override { return q()->echoMode() == QLineEdit::Password; }
  void setSecure(bool secure) {
    q()->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
  }
  void focus() override { q()->setFocus(); }
  bool hasFocus() const override { return q()->hasFocus(); }

 private:
  std::unique_ptr<Formatter> formatter_;
  QPointer<FormatterValidator> validator_;
};

class QtStepper : public Base<Stepper, QSpinBox> {
 public:
  QtStepper(QtToolkit& toolkit, QSpinBox* spin) : Base(toolkit, spin) {
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [this](int) {
      if (!settingFromCode_) performAction();
    });
  }
  int minimum() const override { return q()->minimum(); }
  int maximum() const override { return q()->maximum(); }
  void setRange(int minimum, int maximum) override {
    Guard guard(settingFromCode_);
    q()->setRange(minimum, std::max(minimum, maximum));
  }
  int value() const override { return q()->value(); }
  void setValue(int value) override {
    Guard guard(settingFromCode_);
    q()->setValue(value);
  }

 private:
  struct Guard {
    explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
    ~Guard() { flag_ = false; }
    bool& flag_;
  };
  bool settingFromCode_ = false;
};

class QtLabel : public Base<Label, QLabel> {
 public:
  using Base::Base;
  std::string text() const override { return S(q()->text()); }
  void setText(const std::string& text) override { q()->setText(Q(text)); }
  TextColor textColor() const override { return color_; }
  void setTextColor(TextColor color) override {
    color_ = color;
    QPalette palette = q()->palette();
    palette.setColor(QPalette::WindowText,
                     color == TextColor::Disabled
                         ? QColor(Qt::lightGray)
                         : QApplication::palette().color(QPalette::WindowText));
    q()->setPalette(palette);
  }

 private:
  TextColor color_ = TextColor::Normal;
};

class QtButton : public Base<Button, QPushButton> {
 public:
  QtButton(QtToolkit& toolkit, QPushButton* button) : Base(toolkit, button) {
    QObject::connect(button, &QPushButton::clicked, button, [this](bool) { performAction(); });
  }
  std::string title() const override { return S(q()->text()); }
  void setTitle(const std::string& title) override { q()->setText(Q(title)); }
};

class QtTimePicker : public Base<TimePicker, QTimeEdit> {
 public:
  QtTimePicker(QtToolkit& toolkit, QTimeEdit* edit) : Base(toolkit, edit) {
    edit->setDisplayFormat("HH:mm");
    QObject::connect(edit, &QTimeEdit::editingFinished, edit, [this] { performAction(); });
  }
  int minutesOfDay() const override {
    QTime t = q()->time();
    return t.hour() * 60 + t.minute();
  }
  void setMinutesOfDay(int minutes) override {
    minutes = std::clamp(minutes, 0, 24 * 60 - 1);
    q()->setTime(QTime(minutes / 60, minutes % 60));
  }
};

template <class Interface, class QW>
class QtContainer : public Base<Interface, QW> {
 public:
  using Base<Interface, QW>::Base;
  ~QtContainer() override { children_.clear(); }  // child wrappers go before the widget
  std::vector<Widget*> children() const override {
    std::vector<Widget*> out;
    for (const auto& child : children_) out.push_back(child.get());
    return out;
  }
  void addChild(std::unique_ptr<Widget> child) override {
    if (QWidget* native = NativeWidget(*child)) {
      native->setParent(this->q());
      native->setVisible(!child->isHidden());
    }
    children_.push_back(std::move(child));
  }

 private:
  std::vector<std::unique_ptr<Widget>> children_;
};

class QtGroupBox : public QtContainer<GroupBox, QGroupBox> {
 public:
  using QtContainer::QtContainer;
  std::string title() const override { return S(q()->title()); }
  void setTitle(const std::string& title) override { q()->setTitle(Q(title)); }
};

class QtView : public QtContainer<View, QWidget> {
 public:
  using QtContainer::QtContainer;
};

class QtWindow : public QtContainer<Window, QDialog> {
 public:
  using QtContainer::QtContainer;
  std::string title() const override { return S(q()->windowTitle()); }
  void setTitle(const std::string& title) override { q()->setWindowTitle(Q(title)); }
  ModalResult runModal() override {
    running_ = true;
    q()->exec();
    running_ = false;
    return ModalResult::Stopped;
  }
  void stopModal() override {
    if (running_) q()->done(QDialog::Accepted);
  }
  bool isRunningModal() const override { return running_; }
  void close() override {
    stopModal();
    q()->hide();
  }
  bool isVisible() const override { return q()->isVisible(); }

 private:
  bool running_ = false;
};

std::unique_ptr<Widget> BuildWidget(QtToolkit& toolkit, const LayoutNode& node) {
  std::unique_ptr<Widget> widget;
  switch (node.kind) {
    case Kind::PopUp: {
      auto popup = std::make_unique<QtPopUp>(toolkit, new QComboBox);
      for (const auto& item : node.items) popup->addItem(item.title, item.object);
      widget = std::move(popup);
      break;
    }
    case Kind::CheckBox: {
      auto box = std::make_unique<QtStateButton<CheckBox, QCheckBox>>(toolkit, new QCheckBox);
      box->setTitle(node.attribute("title"));
      box->setState(node.intAttribute("state", 0));
      widget = std::move(box);
      break;
    }
    case Kind::Radio: {
      auto* native = new QRadioButton;
      native->setAutoExclusive(false);  // pairs are kept by the framework's rules
      auto radio = std::make_unique<QtStateButton<Radio, QRadioButton>>(toolkit, native);
      radio->setTitle(node.attribute("title"));
      radio->setState(node.intAttribute("state", 0));
      widget = std::move(radio);
      break;
    }
    case Kind::TextField: {
      auto field = std::make_unique<QtTextField>(toolkit, new QLineEdit);
      field->setText(node.attribute("text"));
      field->setSecure(node.boolAttribute("secure", false));
      widget = std::move(field);
      break;
    }
    case Kind::Stepper: {
      auto stepper = std::make_unique<QtStepper>(toolkit, new QSpinBox);
      stepper->setRange(node.intAttribute("min", 0), node.intAttribute("max", 100));
      stepper->setValue(node.intAttribute("value", 0));
      widget = std::move(stepper);
      break;
    }
    case Kind::Label: {
      auto label = std::make_unique<QtLabel>(toolkit, new QLabel);
      label->setText(node.attribute("text"));
      widget = std::move(label);
      break;
    }
    case Kind::Button: {
      auto button = std::make_unique<QtButton>(toolkit, new QPushButton);
      button->setTitle(node.attribute("title"));
      widget = std::move(button);
      break;
    }
    case Kind::TimePicker: {
      auto picker = std::make_unique<QtTimePicker>(toolkit, new QTimeEdit);
      picker->setMinutesOfDay(node.intAttribute("minutes", 0));
      widget = std::move(picker);
      break;
    }
    case Kind::GroupBox:
    case Kind::View:
    case Kind::Window: {
      std::unique_ptr<Container> container;
      if (node.kind == Kind::GroupBox) {
        auto box = std::make_unique<QtGroupBox>(toolkit, new QGroupBox);
        box->setTitle(node.attribute("title"));
        container = std::move(box);
      } else if (node.kind == Kind::Window) {
        auto window = std::make_unique<QtWindow>(toolkit, new QDialog);
        window->setTitle(node.attribute("title"));
        container = std::move(window);
      } else {
        container = std::make_unique<QtView>(toolkit, new QWidget);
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

}  // namespace

QWidget* NativeWidget(Widget& widget) {
  // Every wrapper of this backend derives from one Base<Interface, QW>; ask each kind in turn.
  if (auto* w = dynamic_cast<QtPopUp*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtStateButton<CheckBox, QCheckBox>*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtStateButton<Radio, QRadioButton>*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtTextField*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtStepper*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtLabel*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtButton*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtTimePicker*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtGroupBox*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtView*>(&widget)) return w->q();
  if (auto* w = dynamic_cast<QtWindow*>(&widget)) return w->q();
  return nullptr;
}

std::unique_ptr<Container> QtToolkit::loadLayout(const std::string& path, std::string& error) {
  auto layout = ParseLayoutFile(path, error);
  if (!layout) return nullptr;
  return build(*layout);
}

std::unique_ptr<Container> QtToolkit::build(const LayoutNode& layout) {
  auto widget = BuildWidget(*this, layout);
  if (QWidget* native = NativeWidget(*widget)) {
    int w = layout.intAttribute("width", 0), h = layout.intAttribute("height", 0);
    if (w > 0 && h > 0) native->resize(w, h);
  }
  return std::unique_ptr<Container>(static_cast<Container*>(widget.release()));
}

std::unique_ptr<TextField> QtToolkit::createTextField(const Rect& frame, int tag) {
  auto field = std::make_unique<QtTextField>(*this, new QLineEdit);
  field->setFrame(frame);
  field->setTag(tag);
  return field;
}

void QtToolkit::runAlert(const Alert& alert) {
  if (alertObserver_) alertObserver_(alert);
  QMessageBox box;
  box.setIcon(alert.style == AlertStyle::Critical        ? QMessageBox::Critical
              : alert.style == AlertStyle::Informational ? QMessageBox::Information
                                                         : QMessageBox::Warning);
  box.setText(Q(alert.message));
  box.setInformativeText(Q(alert.informativeText));
  box.addButton(Q(alert.buttonTitle), QMessageBox::AcceptRole);
  if (autoDismiss_) QTimer::singleShot(0, &box, &QMessageBox::accept);
  box.exec();
}

void QtToolkit::beep() {
  ++beeps_;
  QApplication::beep();
}

}  // namespace vq::ui::qt
