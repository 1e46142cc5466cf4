#include "vq/ui/qt.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vq::ui::qt {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// What every wrapper of this backend shares, whatever its interface: its Qt widget, whether it
// owns it, and the context object that receives its signal connections.
class QtWidgetBase {
 public:
  virtual ~QtWidgetBase() = default;
  virtual QWidget* native() const = 0;
  // Called when a container takes the widget: the container's Qt widget owns it from then on.
  virtual void becomeChild() = 0;
  virtual QObject* context() const = 0;
};

template <class Interface, class QW>
class Base : public Interface, public QtWidgetBase {
 public:
  Base(QtToolkit& toolkit, QW* widget)
      : toolkit_(toolkit), widget_(widget), context_(std::make_unique<QObject>()) {}
  ~Base() override {
    // Cut every connection first, so nothing Qt emits while the widgets go reaches this wrapper.
    context_.reset();
    if (ownsNative_ && widget_) delete widget_.data();
  }
  Toolkit& toolkit() const override { return toolkit_; }
  void setTag(int tag) override {
    Widget::setTag(tag);
    widget_->setProperty("vqTag", tag);
  }
  bool isEnabled() const override { return enabled_; }
  void setEnabled(bool enabled) override {
    enabled_ = enabled;
    // Qt changes nothing when the widget already holds this state; asking costs a palette walk.
    if (widget_->testAttribute(Qt::WA_ForceDisabled) != !enabled) widget_->setEnabled(enabled);
    if (reason_.empty()) return;
    // Enabled: the reason goes. Disabled: a reason given while it was usable shows now.
    if (enabled) reason_.clear();
    showToolTip();
  }
  std::string disabledReason() const override { return reason_; }
  void setDisabledReason(const std::string& reason) override {
    reason_ = reason;
    showToolTip();
  }
  std::string toolTip() const override { return toolTip_; }
  void setToolTip(const std::string& text) override {
    toolTip_ = text;
    showToolTip();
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
  bool focus() override {
    if (!enabled_ || hidden_ || widget_->focusPolicy() == Qt::NoFocus) return false;
    widget_->setFocus(Qt::OtherFocusReason);
    return true;
  }
  // The window's focus widget, so that the answer does not depend on the window being active.
  bool hasFocus() const override { return widget_->window()->focusWidget() == widget_.data(); }
  void setNextKeyView(Widget* next) override {
    auto* other = dynamic_cast<QtWidgetBase*>(next);
    next_ = other ? next : nullptr;
    nextContext_ = other ? other->context() : nullptr;
    if (other) QWidget::setTabOrder(widget_.data(), other->native());
  }
  Widget* nextKeyView() const override { return nextContext_ ? next_ : nullptr; }

  QWidget* native() const override { return widget_.data(); }
  void becomeChild() override { ownsNative_ = false; }
  void applySizeLimits() override {
    const SizeLimits& limits = this->sizeLimits();
    // Widgets without limits keep what the backend gave them.
    if (limits == SizeLimits{} && !limited_) return;
    limited_ = true;
    widget_->setMinimumSize(limits.minWidth, limits.minHeight);
    widget_->setMaximumSize(std::min(limits.maxWidth, QWIDGETSIZE_MAX),
                            std::min(limits.maxHeight, QWIDGETSIZE_MAX));
    QSizePolicy policy = widget_->sizePolicy();
    const bool fixed = limits.fixedWidth || !limits.widthText.empty();
    if (fixed && !fixed_) horizontal_ = policy.horizontalPolicy();
    policy.setHorizontalPolicy(fixed ? QSizePolicy::Fixed : horizontal_);
    fixed_ = fixed;
    widget_->setSizePolicy(policy);
    widget_->updateGeometry();
  }
  QObject* context() const override { return context_.get(); }
  QW* q() const { return widget_.data(); }

 protected:
  // Qt shows a disabled widget's tooltip too: there the reason stands in for the help text.
  void showToolTip() { widget_->setToolTip(Q(!enabled_ && !reason_.empty() ? reason_ : toolTip_)); }
  QtToolkit& toolkit_;
  QPointer<QW> widget_;
  std::unique_ptr<QObject> context_;

 private:
  bool limited_ = false;
  bool fixed_ = false;
  // The horizontal policy before a fixed width, which a cleared limit goes back to.
  QSizePolicy::Policy horizontal_ = QSizePolicy::Preferred;
  bool ownsNative_ = true;
  bool enabled_ = true;
  bool hidden_ = false;
  std::string reason_;
  std::string toolTip_;
  Widget* next_ = nullptr;
  QPointer<QObject> nextContext_;  // null once the next widget's wrapper is gone
};

class QtPopUp : public Base<PopUp, QComboBox> {
 public:
  QtPopUp(QtToolkit& toolkit, QComboBox* combo) : Base(toolkit, combo) {
    // activated: the user's choice only, never a selection made from code.
    QObject::connect(combo, &QComboBox::activated, context(), [this](int) { performAction(); });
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
    auto* item = standardItem(i);
    if (!item) return;
    // Setting an item's flags again still goes through the model's change signals.
    if (item->isEnabled() != enabled) item->setEnabled(enabled);
    if (enabled && !item->toolTip().isEmpty()) item->setToolTip({});
  }
  std::string itemDisabledReason(int i) const override {
    auto* item = standardItem(i);
    return item ? S(item->toolTip()) : std::string();
  }
  void setItemDisabledReason(int i, const std::string& reason) override {
    if (auto* item = standardItem(i)) item->setToolTip(Q(reason));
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
    QObject::connect(button, &QAbstractButton::clicked, this->context(), [this](bool) {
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

// The one Tab stop of a radio group: its selected radio, or its first when none is on.
void KeepTabStopOnChecked(QButtonGroup& group) {
  const auto buttons = group.buttons();
  if (buttons.isEmpty()) return;
  QAbstractButton* stop = group.checkedButton() ? group.checkedButton() : buttons.first();
  for (QAbstractButton* b : buttons)
    b->setFocusPolicy(b == stop ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
}

// A radio; grouped ones share an exclusive QButtonGroup, which also gives arrow-key moves.
class QtRadio : public QtStateButton<Radio, QRadioButton> {
 public:
  using QtStateButton::QtStateButton;
  void setState(int state) override {
    QButtonGroup* group = q()->group();
    if (!state && group && q()->isChecked()) {
      // An exclusive group keeps its checked button: released for a moment to clear it.
      group->setExclusive(false);
      q()->setChecked(false);
      group->setExclusive(true);
    } else {
      q()->setChecked(state != 0);
    }
    if (group) KeepTabStopOnChecked(*group);
  }
  void joinGroupOf(Radio& member) override {
    auto* other = dynamic_cast<QtRadio*>(&member);
    if (!other || other == this || !other->q() || !q()) return;
    QButtonGroup* group = other->q()->group();
    if (group && group == q()->group()) return;
    if (!group) {
      group = new QButtonGroup(other->q());  // lives as long as the radio that started it
      group->setExclusive(true);
      group->addButton(other->q());
    }
    if (QButtonGroup* old = q()->group()) old->removeButton(q());
    group->addButton(q());  // a checked newcomer turns the others off
    KeepTabStopOnChecked(*group);
  }
  bool isGrouped() const override { return q() && q()->group(); }
};

// A line edit that can be as wide as its widest value needs in its current font, frame and
// margins included, instead of Qt's fixed guess of about seventeen characters.
class SizedLineEdit : public QLineEdit {
 public:
  void setWidthText(const QString& text) {
    widthText_ = text;
    updateGeometry();
  }
  QSize sizeHint() const override { return fitted(QLineEdit::sizeHint()); }
  QSize minimumSizeHint() const override { return fitted(QLineEdit::minimumSizeHint()); }

 private:
  QSize fitted(QSize hint) const {
    if (widthText_.isEmpty()) return hint;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // Qt's line edit keeps a 2-pixel margin on each side; half a character more keeps the
    // widest value clear of the frame.
    const int text = fontMetrics().horizontalAdvance(widthText_) + margins.left() +
                     margins.right() + 2 * 2 + fontMetrics().averageCharWidth() / 2 + 1;
    const QSize content(text, hint.height());
    hint.setWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).width());
    return hint;
  }
  QString widthText_;
};

// A text field whose formatter judges each edit of the user as a whole new text. Text set from
// code is never shown to the formatter (it would beep, or push text into other fields), so no
// QValidator is used: a refused edit is undone right after Qt applied it.
class QtTextField : public Base<TextField, QLineEdit> {
 public:
  QtTextField(QtToolkit& toolkit, SizedLineEdit* edit) : Base(toolkit, edit) {
    QObject::connect(edit, &QLineEdit::textEdited, context(),
                     [this](const QString& text) { userEdited(text); });
    QObject::connect(edit, &QLineEdit::returnPressed, context(), [this] { returnPressed_ = true; });
    QObject::connect(edit, &QLineEdit::editingFinished, context(), [this] { endEdit(); });
  }
  std::string text() const override { return S(q()->text()); }
  void setText(const std::string& text) override {
    accepted_ = Q(text);
    editing_ = false;
    q()->setText(accepted_);
  }
  void setFormatter(std::unique_ptr<Formatter> formatter) override {
    formatter_ = std::move(formatter);
  }
  Formatter* formatter() const override { return formatter_.get(); }
  bool isSecure() const override { return q()->echoMode() == QLineEdit::Password; }
  void setSecure(bool secure) override {
    q()->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
  }
  bool isEditing() const override { return editing_; }
  void applySizeLimits() override {
    Base::applySizeLimits();
    static_cast<SizedLineEdit*>(q())->setWidthText(Q(sizeLimits().widthText));
  }

  // Return, or the field losing the focus after a change: the action runs once.
  void endEdit() {
    bool run = editing_ || returnPressed_;
    editing_ = false;
    returnPressed_ = false;
    if (run) performAction();
  }

 private:
  void userEdited(const QString& text) {
    std::string error;
    if (formatter_ && !formatter_->isPartialStringValid(S(text), error)) {
      int cursor = q()->cursorPosition() - static_cast<int>(text.size() - accepted_.size());
      q()->setText(accepted_);
      q()->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(accepted_.size())));
      return;
    }
    accepted_ = text;
    editing_ = true;
  }

  std::unique_ptr<Formatter> formatter_;
  QString accepted_;
  bool editing_ = false;
  bool returnPressed_ = false;
};

// Arrows only, as the panels draw their steppers beside a number field. Both arrows stay active at
// the limits, so that a click there still reaches the model, which beeps.
class ArrowStepper : public QAbstractSpinBox {
 public:
  ArrowStepper() {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    lineEdit()->setVisible(false);
    // Arrows only: as wide as its buttons, whatever room its column has.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QRect up =
        style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const int frame = style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, &option, this);
    return {up.width() + 2 * frame + 2, QAbstractSpinBox::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  int minimum = 0, maximum = 100, value = 0, increment = 1;
  std::function<void()> clicked;

  void stepBy(int steps) override {
    long next = static_cast<long>(value) + static_cast<long>(steps) * increment;
    if (next >= minimum && next <= maximum) value = static_cast<int>(next);
    if (clicked) clicked();
  }

 protected:
  StepEnabled stepEnabled() const override {
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
  }
};

class QtStepper : public Base<Stepper, ArrowStepper> {
 public:
  QtStepper(QtToolkit& toolkit, ArrowStepper* spin) : Base(toolkit, spin) {
    spin->clicked = [this] { performAction(); };
  }
  ~QtStepper() override {
    if (q()) q()->clicked = nullptr;
  }
  int minimum() const override { return q()->minimum; }
  int maximum() const override { return q()->maximum; }
  void setRange(int minimum, int maximum) override {
    q()->minimum = minimum;
    q()->maximum = std::max(minimum, maximum);
    q()->value = std::clamp(q()->value, q()->minimum, q()->maximum);
  }
  int value() const override { return q()->value; }
  void setValue(int value) override { q()->value = std::clamp(value, q()->minimum, q()->maximum); }
  int increment() const override { return q()->increment; }
  void setIncrement(int increment) override { q()->increment = std::max(1, increment); }
};

class QtLabel : public Base<Label, QLabel> {
 public:
  using Base::Base;
  std::string text() const override { return S(q()->text()); }
  void setText(const std::string& text) override { q()->setText(Q(text)); }
  TextColor textColor() const override { return color_; }
  void setTextColor(TextColor color) override {
    // A new label draws in the normal colour; a palette is built and resolved on every change.
    if (color == color_) return;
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

class QtImage : public Base<ImageView, QLabel> {
 public:
  using Base::Base;
  bool setImageFile(const std::string& path) override {
    QPixmap pixmap(Q(path));
    q()->setPixmap(pixmap);
    q()->setScaledContents(true);
    file_ = pixmap.isNull() ? std::string() : path;
    return !pixmap.isNull();
  }
  const std::string& imageFile() const override { return file_; }
  bool hasImage() const override { return !q()->pixmap().isNull(); }

 private:
  std::string file_;
};

class QtButton : public Base<Button, QPushButton> {
 public:
  QtButton(QtToolkit& toolkit, QPushButton* button) : Base(toolkit, button) {
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, context(), [this](bool) { performAction(); });
  }
  std::string title() const override { return S(q()->text()); }
  void setTitle(const std::string& title) override { q()->setText(Q(title)); }
  bool isDefault() const override { return q()->isDefault(); }
  // Only the default button takes Return; other buttons never become default by focus.
  void setDefault(bool on) override { q()->setDefault(on); }
};

class QtTimePicker : public Base<TimePicker, QTimeEdit> {
 public:
  QtTimePicker(QtToolkit& toolkit, QTimeEdit* edit) : Base(toolkit, edit) {
    edit->setDisplayFormat("HH:mm");
    QObject::connect(edit, &QTimeEdit::editingFinished, context(), [this] { performAction(); });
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

// The Qt layout of an arrangement; its widgets must be children of the container already.
QLayout* BuildQtLayout(const Arrangement& arrangement) {
  auto native = [](const Arrangement::Item& item) {
    auto* base = dynamic_cast<QtWidgetBase*>(item.widget);
    return base ? base->native() : nullptr;
  };
  auto spacer = [](const Arrangement::Item& item) {
    return item.horizontal ? new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)
                           : new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  };
  if (arrangement.type == Arrangement::Type::Grid) {
    auto* grid = new QGridLayout;
    for (const auto& item : arrangement.items) {
      const Cell& c = item.cell;
      if (QWidget* widget = native(item))
        grid->addWidget(widget, c.row, c.column, c.rowSpan, c.columnSpan);
      else if (item.nested)
        grid->addLayout(BuildQtLayout(*item.nested), c.row, c.column, c.rowSpan, c.columnSpan);
      else if (item.isStretch())
        grid->addItem(spacer(item), c.row, c.column, c.rowSpan, c.columnSpan);
    }
    for (std::size_t i = 0; i < arrangement.columnStretch.size(); ++i)
      grid->setColumnStretch(static_cast<int>(i), arrangement.columnStretch[i]);
    for (std::size_t i = 0; i < arrangement.rowStretch.size(); ++i)
      grid->setRowStretch(static_cast<int>(i), arrangement.rowStretch[i]);
    return grid;
  }
  auto* box =
      new QBoxLayout(arrangement.type == Arrangement::Type::Column ? QBoxLayout::TopToBottom
                                                                   : QBoxLayout::LeftToRight);
  for (const auto& item : arrangement.items) {
    if (QWidget* widget = native(item))
      box->addWidget(widget);
    else if (item.nested)
      box->addLayout(BuildQtLayout(*item.nested));
    else if (item.isStretch())
      box->addStretch(1);
  }
  return box;
}

// The top left of a window `size` large centred over `over`, kept on the screen.
QPoint CentredOver(const QRect& over, const QSize& size, const QScreen* screen) {
  QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
  if (screen) {
    const QRect room = screen->availableGeometry();
    topLeft.setX(
        std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
  }
  return topLeft;
}

template <class Interface, class QW>
class QtContainer : public Base<Interface, QW> {
 public:
  using Base<Interface, QW>::Base;
  ~QtContainer() override { children_.clear(); }  // child wrappers go before the Qt widgets
  std::vector<Widget*> children() const override {
    std::vector<Widget*> out;
    for (const auto& child : children_) out.push_back(child.get());
    return out;
  }
  Widget* addChild(std::unique_ptr<Widget> child) override {
    auto* base = dynamic_cast<QtWidgetBase*>(child.get());
    if (!base || child->kind() == Kind::View || child->kind() == Kind::Window) return nullptr;
    base->native()->setParent(this->q());
    base->native()->setVisible(!child->isHidden());
    base->becomeChild();
    children_.push_back(std::move(child));
    return children_.back().get();
  }
  void arrange(const Arrangement& arrangement) override {
    delete this->q()->layout();  // the widgets stay; only their placement goes
    QLayout* layout = BuildQtLayout(arrangement);
    // A panel is hosted inside the dialog's own widgets: it keeps at least the size its rows
    // need, whatever its host does, and grows when rows are added.
    if (this->kind() == Kind::View) layout->setSizeConstraint(QLayout::SetMinimumSize);
    this->q()->setLayout(layout);
  }
  bool isArranged() const override { return this->q()->layout() != nullptr; }
  bool place(Widget& child, const Cell& cell) override {
    auto* base = dynamic_cast<QtWidgetBase*>(&child);
    if (!base || base->native()->parentWidget() != this->q()) return false;
    if (!this->q()->layout()) arrange({});
    auto* grid = qobject_cast<QGridLayout*>(this->q()->layout());
    if (!grid) return false;
    grid->removeWidget(base->native());
    grid->addWidget(base->native(), cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    base->native()->setVisible(!child.isHidden());
    return true;
  }
  void endEditing() override {
    QWidget* focused = this->q()->window()->focusWidget();
    if (!focused || !this->q()->isAncestorOf(focused)) return;
    // Clearing the focus makes Qt finish the edit, which runs the field's action once.
    focused->clearFocus();
    if (auto* field = findField(focused)) field->endEdit();
  }

 protected:
  template <class, class>
  friend class QtContainer;
  QtTextField* findField(QWidget* native) const {
    for (const auto& child : children_) {
      auto* base = dynamic_cast<QtWidgetBase*>(child.get());
      if (base && base->native() == native) return dynamic_cast<QtTextField*>(child.get());
      if (auto* nested = dynamic_cast<const QtContainer<GroupBox, QGroupBox>*>(child.get()))
        if (auto* found = nested->findField(native)) return found;
    }
    return nullptr;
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
    stopped_ = false;
    result_ = ModalResult::Closed;
    showOverOpener();
    // The first field takes the keys, whatever had the focus when the window last closed.
    if (TextField* first = FirstEditableField(*this)) first->focus();
    q()->exec();
    running_ = false;
    // Escape and the close box reject the dialog without our stopModal(): Closed.
    return stopped_ ? result_ : ModalResult::Closed;
  }
  void stopModal(ModalResult result) override {
    if (!running_ || stopped_) return;  // the first answer stands
    stopped_ = true;
    result_ = result;
    q()->done(result == ModalResult::OK ? QDialog::Accepted : QDialog::Rejected);
  }
  bool isRunningModal() const override { return running_; }
  void close() override {
    stopModal(ModalResult::Cancel);
    q()->hide();
  }
  bool isVisible() const override { return q()->isVisible(); }

 private:
  // A setup window belongs to the window it was opened from: transient for it (the window
  // manager keeps it above and moves it along) and centred over it, sized from its content.
  // Only the platform window is tied, so the opener never owns this dialog.
  void showOverOpener() {
    QDialog* dialog = q();
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener || opener == dialog) opener = QApplication::activeWindow();
    if (opener == dialog) opener = nullptr;
    if (dialog->layout()) dialog->adjustSize();
    if (!opener) return;
    dialog->winId();
    opener->window()->winId();
    if (QWindow* handle = dialog->windowHandle())
      handle->setTransientParent(opener->window()->windowHandle());
    dialog->move(CentredOver(opener->window()->frameGeometry(), dialog->frameGeometry().size(),
                             opener->window()->screen()));
  }

  bool running_ = false;
  bool stopped_ = false;
  ModalResult result_ = ModalResult::Closed;
};

std::unique_ptr<Widget> MakeWidget(QtToolkit& toolkit, Kind kind) {
  switch (kind) {
    case Kind::PopUp:
      return std::make_unique<QtPopUp>(toolkit, new QComboBox);
    case Kind::CheckBox:
      return std::make_unique<QtStateButton<CheckBox, QCheckBox>>(toolkit, new QCheckBox);
    case Kind::Radio: {
      auto* native = new QRadioButton;
      native->setAutoExclusive(false);  // only radios grouped through joinGroupOf exclude others
      return std::make_unique<QtRadio>(toolkit, native);
    }
    case Kind::TextField:
      return std::make_unique<QtTextField>(toolkit, new SizedLineEdit);
    case Kind::Stepper:
      return std::make_unique<QtStepper>(toolkit, new ArrowStepper);
    case Kind::Label: {
      // Texts come from string tables and the PPD: shown as they are, never as rich text.
      auto* native = new QLabel;
      native->setTextFormat(Qt::PlainText);
      return std::make_unique<QtLabel>(toolkit, native);
    }
    case Kind::Image:
      return std::make_unique<QtImage>(toolkit, new QLabel);
    case Kind::Button:
      return std::make_unique<QtButton>(toolkit, new QPushButton);
    case Kind::TimePicker:
      return std::make_unique<QtTimePicker>(toolkit, new QTimeEdit);
    case Kind::GroupBox:
      return std::make_unique<QtGroupBox>(toolkit, new QGroupBox);
    case Kind::View:
      return std::make_unique<QtView>(toolkit, new QWidget);
    case Kind::Window:
      return std::make_unique<QtWindow>(toolkit, new QDialog);
  }
  return nullptr;
}

QFont ControlFont(const Font& font) {
  QFont qfont = QApplication::font("QLineEdit");
  if (font.pointSize > 0) qfont.setPointSize(font.pointSize);
  qfont.setBold(font.bold);
  return qfont;
}

}  // namespace

QWidget* NativeWidget(Widget& widget) {
  auto* base = dynamic_cast<QtWidgetBase*>(&widget);
  return base ? base->native() : nullptr;
}

std::unique_ptr<Container> QtToolkit::loadLayout(const std::string& path, std::string& error) {
  auto layout = ParseLayoutFile(path, error);
  if (!layout) return nullptr;
  return BuildLayout(*this, *layout, path);
}

std::unique_ptr<Widget> QtToolkit::createWidget(Kind kind, const Rect& frame, int tag) {
  auto widget = MakeWidget(*this, kind);
  widget->setFrame(frame);
  widget->setTag(tag);
  return widget;
}

int QtToolkit::textWidth(const std::string& text, const Font& font) const {
  return QFontMetrics(ControlFont(font)).horizontalAdvance(Q(text));
}

int QtToolkit::runAlert(const Alert& alert) {
  if (alertObserver_) alertObserver_(alert);
  // Over the window the user is working in: the setup window with the field at fault, titled
  // like it.
  QWidget* over = QApplication::activeModalWidget();
  if (!over) over = QApplication::activeWindow();
  QMessageBox box(over ? over->window() : nullptr);
  if (over) box.setWindowTitle(over->window()->windowTitle());
  box.setIcon(alert.style == AlertStyle::Critical        ? QMessageBox::Critical
              : alert.style == AlertStyle::Informational ? QMessageBox::Information
                                                         : QMessageBox::Warning);
  // Most alerts come with the informative text only. QMessageBox gives that text no width of its
  // own, so a short Japanese sentence broke over three lines: alone, it is the box's message.
  if (alert.message.empty()) {
    box.setText(Q(alert.informativeText));
  } else {
    box.setText(Q(alert.message));
    box.setInformativeText(Q(alert.informativeText));
  }
  std::vector<QPushButton*> buttons;
  std::vector<std::string> titles = alert.buttons;
  if (titles.empty()) titles.push_back("OK");
  for (const auto& title : titles)
    buttons.push_back(box.addButton(Q(title), QMessageBox::ActionRole));
  box.setDefaultButton(buttons.front());
  box.setEscapeButton(buttons[static_cast<std::size_t>(alert.escapeAnswer())]);
  if (alertAnswer_) {
    // A negative answer leaves the box as Escape would.
    if (int answer = alertAnswer_(alert); answer < 0)
      QTimer::singleShot(0, &box, &QMessageBox::reject);
    else
      QTimer::singleShot(0, buttons[std::min<std::size_t>(answer, buttons.size() - 1)],
                         &QPushButton::click);
  }
  box.exec();
  auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  // Closed by other means than a button: the Escape answer.
  return it == buttons.end() ? alert.escapeAnswer() : static_cast<int>(it - buttons.begin());
}

void QtToolkit::beep() {
  ++beeps_;
  QApplication::beep();
}

}  // namespace vq::ui::qt
