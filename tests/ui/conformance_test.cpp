// One suite of widget behaviour, run against both backends: what a panel sees must not depend on
// whether the in-memory backend of the tests or Qt runs it. Each backend has a driver that acts as
// a user would (Qt through QTest key and mouse events on the real widgets).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "vq/ui/memory.h"
#include "vq/ui/qt.h"

namespace {

using namespace vq::ui;

// Accepts digits only and beeps on anything else, as the panels' formatters do; counts its calls
// so that a test sees whether text set from code went through it.
struct DigitsFormatter : Formatter {
  explicit DigitsFormatter(Toolkit& toolkit) : toolkit(toolkit) {}
  bool isPartialStringValid(const std::string& text, std::string& error) override {
    ++calls;
    if (text.find_first_not_of("0123456789") == std::string::npos) return true;
    error = "digits only";
    toolkit.beep();
    return false;
  }
  Toolkit& toolkit;
  int calls = 0;
};

class MemoryDriver {
 public:
  Toolkit& toolkit() { return toolkit_; }
  int beeps() const { return toolkit_.beeps(); }
  void show(Widget&) {}
  // Key by key, replacing what the field held, as a user who selected all and typed.
  void type(Container& root, int tag, const std::string& keys) {
    auto* field = dynamic_cast<TextField*>(root.findByTag(tag));
    std::string text;
    for (char key : keys)
      if (memory::Edit(root, tag, text + key)) text = field->text();
  }
  void leaveField(Container& root) { root.endEditing(); }
  void pressReturn(Container& root, int tag) {
    auto* field = dynamic_cast<TextField*>(root.findByTag(tag));
    if (field->isEditing())
      root.endEditing();
    else
      field->performAction();
  }
  bool click(Container& root, int tag) { return memory::Click(root, tag); }
  bool returnInWindow(Window& window) { return memory::PressReturn(window); }
  void settle(Widget&) {}
  bool choose(Container& root, int tag, int index) { return memory::Choose(root, tag, index); }
  bool arrowUp(Container& root, int tag) { return memory::StepUp(root, tag); }
  bool arrowDown(Container& root, int tag) { return memory::StepDown(root, tag); }
  bool tab(Container&) { return memory::Tab(toolkit_); }
  void escape(Window& window) { memory::PressEscape(window); }
  void closeBox(Window& window) { memory::PressCloseBox(window); }
  ModalResult run(Window& window, std::function<void(Window&)> step) {
    toolkit_.script(std::move(step));
    return window.runModal();
  }
  // Alerts: the answer is the button index, or -1 for Escape.
  void answerAlerts(int answer) {
    toolkit_.setAlertHandler(
        [answer](const Alert& alert) { return answer < 0 ? alert.escapeAnswer() : answer; });
  }

 private:
  memory::MemoryToolkit toolkit_;
};

class QtDriver {
 public:
  QtDriver() {
    static int argc = 1;
    static char name[] = "ui_conformance_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the process
  }
  Toolkit& toolkit() { return toolkit_; }
  int beeps() const { return toolkit_.beeps(); }
  void show(Widget& root) {
    QWidget* native = qt::NativeWidget(root);
    native->show();
    native->activateWindow();
    QApplication::processEvents();
  }
  void type(Container& root, int tag, const std::string& keys) {
    auto* edit = qobject_cast<QLineEdit*>(qt::NativeWidget(*root.findByTag(tag)));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(keys));
  }
  void leaveField(Container& root) { root.endEditing(); }
  void pressReturn(Container& root, int tag) {
    QTest::keyClick(qt::NativeWidget(*root.findByTag(tag)), Qt::Key_Return);
  }
  bool click(Container& root, int tag) {
    Widget* widget = root.findByTag(tag);
    QWidget* native = widget ? qt::NativeWidget(*widget) : nullptr;
    if (!native || !native->isEnabled() || widget->isHidden()) return false;
    // Near the left edge: a check box or radio button answers only on its indicator and title.
    QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(6, native->height() / 2));
    return true;
  }
  bool choose(Container& root, int tag, int index) {
    auto* popup = dynamic_cast<PopUp*>(root.findByTag(tag));
    if (!popup || !popup->isEnabled() || !popup->isItemEnabled(index)) return false;
    // Keyboard selection in the closed combo box: Home, then Down to the item; each move is a
    // user choice Qt reports as activated.
    QWidget* native = qt::NativeWidget(*popup);
    native->setFocus();
    QTest::keyClick(native, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(native, Qt::Key_Down);
    return popup->selectedIndex() == index;
  }
  bool returnInWindow(Window& window) {
    QWidget* dialog = qt::NativeWidget(window);
    QWidget* focused = dialog->focusWidget();
    QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
    return true;
  }
  // Lets Qt's layouts place what changed.
  void settle(Widget& root) {
    QWidget* native = qt::NativeWidget(root);
    QApplication::processEvents();
    if (native->layout()) native->layout()->activate();
    QApplication::processEvents();
  }
  bool arrowUp(Container& root, int tag) { return arrow(root, tag, Qt::Key_Up); }
  bool arrowDown(Container& root, int tag) { return arrow(root, tag, Qt::Key_Down); }
  bool tab(Container& root) {
    QWidget* focused = qt::NativeWidget(root)->window()->focusWidget();
    if (!focused) return false;
    QTest::keyClick(focused, Qt::Key_Tab);
    return true;
  }
  void escape(Window& window) { QTest::keyClick(qt::NativeWidget(window), Qt::Key_Escape); }
  void closeBox(Window& window) { qt::NativeWidget(window)->close(); }
  ModalResult run(Window& window, std::function<void(Window&)> step) {
    QTimer::singleShot(0, [&window, step] { step(window); });
    // A test whose step forgets to end the run fails instead of hanging.
    auto* dialog = qobject_cast<QDialog*>(qt::NativeWidget(window));
    QTimer::singleShot(10000, dialog, [dialog] {
      ADD_FAILURE() << "modal run did not end";
      dialog->reject();
    });
    return window.runModal();
  }
  void answerAlerts(int answer) {
    toolkit_.setAlertAnswer([answer](const Alert&) { return answer; });
  }

 private:
  bool arrow(Container& root, int tag, Qt::Key key) {
    Widget* widget = root.findByTag(tag);
    if (!widget || !widget->isEnabled() || widget->isHidden()) return false;
    QTest::keyClick(qt::NativeWidget(*widget), key);
    return true;
  }
  qt::QtToolkit toolkit_;
};

// A window with one widget of each interactive kind, created in code through the toolkit.
enum Tags { kList = 1, kCheck, kRadio, kName, kCode, kCount, kOk, kBox, kImage };

template <class D>
class Conformance : public ::testing::Test {
 protected:
  void SetUp() override {
    Toolkit& tk = driver.toolkit();
    root = tk.createWidget(Kind::Window, {0, 0, 400, 300}, 0);
    window = dynamic_cast<Window*>(root.get());
    auto* box = dynamic_cast<GroupBox*>(
        window->addChild(tk.createWidget(Kind::GroupBox, {10, 150, 300, 100}, kBox)));
    list = dynamic_cast<PopUp*>(window->addChild(tk.create<PopUp>({10, 10, 150, 25}, kList)));
    list->addItem("One", "1");
    list->addItem("Two", "2");
    list->addItem("Three", "3");
    check =
        dynamic_cast<CheckBox*>(window->addChild(tk.create<CheckBox>({10, 40, 150, 25}, kCheck)));
    radio = dynamic_cast<Radio*>(window->addChild(tk.create<Radio>({10, 70, 150, 25}, kRadio)));
    name =
        dynamic_cast<TextField*>(window->addChild(tk.create<TextField>({170, 10, 100, 25}, kName)));
    code = dynamic_cast<TextField*>(box->addChild(tk.create<TextField>({10, 20, 100, 25}, kCode)));
    stepper =
        dynamic_cast<Stepper*>(window->addChild(tk.create<Stepper>({280, 10, 19, 27}, kCount)));
    stepper->setRange(1, 3);
    stepper->setValue(2);
    ok = dynamic_cast<Button*>(window->addChild(tk.create<Button>({300, 260, 80, 25}, kOk)));
    for (Widget* w : std::initializer_list<Widget*>{list, check, radio, name, code, stepper, ok})
      w->setAction([this](Widget& sender) { actions.push_back(sender.tag()); });
    driver.show(*root);
  }

  D driver;
  std::unique_ptr<Widget> root;
  Window* window = nullptr;
  PopUp* list = nullptr;
  CheckBox* check = nullptr;
  Radio* radio = nullptr;
  TextField* name = nullptr;
  TextField* code = nullptr;
  Stepper* stepper = nullptr;
  Button* ok = nullptr;
  std::vector<int> actions;
};

using Backends = ::testing::Types<MemoryDriver, QtDriver>;
class BackendNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryDriver> ? "Memory" : "Qt";
  }
};
TYPED_TEST_SUITE(Conformance, Backends, BackendNames);

TYPED_TEST(Conformance, WidgetsCreatedInCodeKeepFrameTagAndParent) {
  auto& tk = this->driver.toolkit();
  EXPECT_EQ(this->name->frame(), (Rect{170, 10, 100, 25}));
  EXPECT_EQ(this->window->findByTag(kCode), this->code);  // found through the group box
  for (Kind kind : {Kind::PopUp, Kind::CheckBox, Kind::Radio, Kind::TextField, Kind::Stepper,
                    Kind::Label, Kind::Button, Kind::GroupBox, Kind::TimePicker, Kind::Image}) {
    auto widget = tk.createWidget(kind, {1, 2, 30, 20}, 90);
    ASSERT_TRUE(widget) << KindName(kind);
    EXPECT_EQ(widget->kind(), kind);
    Widget* added = this->window->addChild(std::move(widget));
    ASSERT_TRUE(added) << KindName(kind);
    EXPECT_EQ(added->frame(), (Rect{1, 2, 30, 20})) << KindName(kind);
  }
  // Views and windows are roots: a container refuses them.
  EXPECT_EQ(this->window->addChild(tk.createWidget(Kind::Window, {}, 91)), nullptr);
  EXPECT_EQ(this->window->addChild(tk.createWidget(Kind::View, {}, 92)), nullptr);
  EXPECT_EQ(this->window->findByTag(91), nullptr);
}

TYPED_TEST(Conformance, TypingGoesThroughTheFormatterButCodeDoesNot) {
  auto formatter = std::make_unique<DigitsFormatter>(this->driver.toolkit());
  DigitsFormatter* digits = formatter.get();
  this->code->setFormatter(std::move(formatter));

  // Text set from code is shown as it is: no formatter call, no beep, no action.
  this->code->setText("not digits");
  EXPECT_EQ(this->code->text(), "not digits");
  EXPECT_EQ(digits->calls, 0);
  EXPECT_EQ(this->driver.beeps(), 0);
  EXPECT_FALSE(this->code->isEditing());

  // Each key is judged as a whole new text; refused keys leave the field as it was, with a beep.
  this->driver.type(*this->window, kCode, "12a3");
  EXPECT_EQ(this->code->text(), "123");
  EXPECT_EQ(this->driver.beeps(), 1);
  EXPECT_TRUE(this->code->isEditing());
  EXPECT_TRUE(this->actions.empty());  // nothing until the edit ends

  this->driver.leaveField(*this->window);
  EXPECT_EQ(this->actions, std::vector<int>{kCode});
  EXPECT_FALSE(this->code->isEditing());
  this->driver.leaveField(*this->window);  // nothing edited any more: no second action
  EXPECT_EQ(this->actions.size(), 1u);
}

TYPED_TEST(Conformance, ReturnEndsTheEditOnce) {
  this->driver.type(*this->window, kName, "Ann");
  this->driver.pressReturn(*this->window, kName);
  EXPECT_EQ(this->name->text(), "Ann");
  EXPECT_EQ(this->actions, std::vector<int>{kName});
}

TYPED_TEST(Conformance, ChoosingClickingAndSteppingRunActions) {
  this->list->selectIndex(1);  // from code: no action
  EXPECT_TRUE(this->actions.empty());
  this->list->setItemEnabled(2, false);
  EXPECT_FALSE(this->driver.choose(*this->window, kList, 2));
  EXPECT_TRUE(this->driver.choose(*this->window, kList, 0));
  EXPECT_EQ(this->list->selectedIndex(), 0);
  EXPECT_EQ(this->list->itemObject(0), "1");

  EXPECT_TRUE(this->driver.click(*this->window, kCheck));
  EXPECT_EQ(this->check->state(), 1);
  EXPECT_TRUE(this->driver.click(*this->window, kCheck));
  EXPECT_EQ(this->check->state(), 0);
  EXPECT_TRUE(this->driver.click(*this->window, kRadio));
  EXPECT_TRUE(this->driver.click(*this->window, kRadio));
  EXPECT_EQ(this->radio->state(), 1);  // a radio button stays on

  this->check->setEnabled(false);
  EXPECT_FALSE(this->driver.click(*this->window, kCheck));
  EXPECT_EQ(this->check->state(), 0);

  ASSERT_FALSE(this->actions.empty());
  EXPECT_EQ(this->actions.front(), kList);
  EXPECT_EQ(std::count(this->actions.begin(), this->actions.end(), kCheck), 2);
  EXPECT_EQ(std::count(this->actions.begin(), this->actions.end(), kRadio), 2);
}

// A disabled widget says why as its tooltip; enabling it takes the reason away on every kind,
// and the widget's own tooltip, if any, shows again.
TYPED_TEST(Conformance, DisabledReasonsLastUntilTheWidgetIsEnabled) {
  this->ok->setToolTip("Prints the job");
  for (Widget* w : std::initializer_list<Widget*>{this->list, this->check, this->radio, this->name,
                                                  this->stepper, this->ok}) {
    const std::string own = w->toolTip();
    w->setEnabled(false);
    w->setDisabledReason("Not available with Staple: Top Left");
    EXPECT_EQ(w->disabledReason(), "Not available with Staple: Top Left");
    if constexpr (std::is_same_v<TypeParam, QtDriver>) {
      EXPECT_EQ(qt::NativeWidget(*w)->toolTip(), "Not available with Staple: Top Left");
    }
    w->setEnabled(false);  // still disabled: the reason stays
    EXPECT_FALSE(w->disabledReason().empty());
    w->setEnabled(true);
    EXPECT_EQ(w->disabledReason(), "");
    EXPECT_EQ(w->toolTip(), own);
    if constexpr (std::is_same_v<TypeParam, QtDriver>) {
      EXPECT_EQ(qt::NativeWidget(*w)->toolTip().toStdString(), own);
    }
  }
}

TYPED_TEST(Conformance, DisabledItemsSayWhyUntilEnabled) {
  this->list->setItemEnabled(2, false);
  this->list->setItemDisabledReason(2, "Not available with Staple: Top Left");
  EXPECT_EQ(this->list->itemDisabledReason(2), "Not available with Staple: Top Left");
  EXPECT_EQ(this->list->itemDisabledReason(1), "");
  this->list->setItemEnabled(2, true);
  EXPECT_EQ(this->list->itemDisabledReason(2), "");
}

TYPED_TEST(Conformance, AStepperClickAtItsLimitStillReachesTheModel) {
  struct Case {
    bool up;
    int expected;
  } clicks[] = {{true, 3}, {true, 3}, {false, 2}, {false, 1}, {false, 1}};
  for (const auto& c : clicks) {
    this->actions.clear();
    ASSERT_TRUE(c.up ? this->driver.arrowUp(*this->window, kCount)
                     : this->driver.arrowDown(*this->window, kCount));
    EXPECT_EQ(this->stepper->value(), c.expected);
    // Every click runs the action, the ones at the limit too, so the model can beep there.
    EXPECT_EQ(this->actions, std::vector<int>{kCount});
  }
  this->stepper->setIncrement(2);
  this->stepper->setValue(1);
  this->driver.arrowUp(*this->window, kCount);
  EXPECT_EQ(this->stepper->value(), 3);
  this->stepper->setValue(9);  // from code: kept in range
  EXPECT_EQ(this->stepper->value(), 3);
}

TYPED_TEST(Conformance, FocusAndTabOrder) {
  EXPECT_TRUE(this->name->focus());
  EXPECT_TRUE(this->name->hasFocus());
  this->name->setNextKeyView(this->code);
  EXPECT_EQ(this->name->nextKeyView(), this->code);
  EXPECT_TRUE(this->driver.tab(*this->window));
  EXPECT_TRUE(this->code->hasFocus());
  EXPECT_FALSE(this->name->hasFocus());

  this->stepper->setHidden(true);
  EXPECT_FALSE(this->stepper->focus());
  this->check->setEnabled(false);
  EXPECT_FALSE(this->check->focus());
  EXPECT_TRUE(this->code->hasFocus());
}

// Grouped radios: one on at a time whoever turns it on, none on when code clears it, and the
// group is one Tab stop on its selected radio.
TYPED_TEST(Conformance, GroupedRadiosShowOneOnAndAreOneTabStop) {
  auto& tk = this->driver.toolkit();
  auto* other = dynamic_cast<Radio*>(
      this->window->addChild(tk.template create<Radio>({10, 100, 150, 25}, 20)));
  ASSERT_TRUE(other);
  this->radio->setState(1);
  other->joinGroupOf(*this->radio);
  EXPECT_TRUE(other->isGrouped());
  EXPECT_TRUE(this->radio->isGrouped());
  this->driver.settle(*this->window);

  EXPECT_TRUE(this->driver.click(*this->window, 20));
  EXPECT_EQ(other->state(), 1);
  EXPECT_EQ(this->radio->state(), 0);  // turned off at once, not by a later rule
  this->radio->setState(1);            // from code too
  EXPECT_EQ(other->state(), 0);
  this->radio->setState(0);  // code may leave a group with none on
  EXPECT_EQ(this->radio->state(), 0);
  EXPECT_EQ(other->state(), 0);

  // Tab from the selected radio passes over the rest of its group.
  this->radio->setState(1);
  this->radio->setNextKeyView(other);
  other->setNextKeyView(this->name);
  ASSERT_TRUE(this->radio->focus());
  EXPECT_TRUE(this->driver.tab(*this->window));
  EXPECT_FALSE(other->hasFocus());
  EXPECT_TRUE(this->name->hasFocus());
}

// Rows and columns: a grid takes its column widths from its widest content, so fields line up
// and no title is cut; a row with nothing shown takes no room; a window is as large as its
// content; a widget moved to another cell goes there.
TYPED_TEST(Conformance, GridsAlignColumnsAndSkipHiddenRows) {
  Toolkit& tk = this->driver.toolkit();
  auto root = tk.createWidget(Kind::Window, {}, 0);
  auto* win = dynamic_cast<Window*>(root.get());
  auto label = [&](int row, const std::string& text, int tag) {
    auto* l = dynamic_cast<Label*>(win->addChild(tk.create<Label>({}, tag), Cell{row, 0}));
    l->setText(text);
    return l;
  };
  Label* first = label(0, "A:", 1);
  Label* longest = label(1, "A much longer row title:", 2);
  Label* hidden = label(2, "Hidden:", 3);
  Label* last = label(3, "Last:", 4);
  auto* list = dynamic_cast<PopUp*>(win->addChild(tk.create<PopUp>({}, 5), Cell{0, 1, 1, 2}));
  list->addItem("Per Number of Copies", "Copies");
  auto* field = win->addChild(tk.create<TextField>({}, 6), Cell{1, 1});
  auto* hiddenField = win->addChild(tk.create<TextField>({}, 7), Cell{2, 1});
  auto* check = dynamic_cast<CheckBox*>(win->addChild(tk.create<CheckBox>({}, 8), Cell{3, 1}));
  check->setTitle("Check");
  auto* button = dynamic_cast<Button*>(win->addChild(tk.create<Button>({}, 9), Cell{1, 2}));
  button->setTitle("Setup...");
  hidden->setHidden(true);
  hiddenField->setHidden(true);
  this->driver.show(*root);
  this->driver.settle(*root);

  const Rect l0 = first->frame(), l1 = longest->frame(), l3 = last->frame();
  EXPECT_GE(l1.width, tk.textWidth(longest->text()));
  EXPECT_EQ(list->frame().x, field->frame().x);  // one field column
  EXPECT_EQ(check->frame().x, field->frame().x);
  EXPECT_LE(l1.x + l1.width, field->frame().x);
  EXPECT_GE(list->frame().width, tk.textWidth(list->itemTitle(0)));
  EXPECT_GE(button->frame().x, field->frame().x + field->frame().width);
  EXPECT_GE(button->frame().width, tk.textWidth(button->title()));
  EXPECT_LT(l0.y, l1.y);
  EXPECT_LT(l1.y, l3.y);
  const Rect window = win->frame();
  EXPECT_GE(window.width, button->frame().x + button->frame().width);
  EXPECT_GE(window.height, l3.y + l3.height);
  // The hidden row took no room: showing it moves the last row down.
  hidden->setHidden(false);
  hiddenField->setHidden(false);
  this->driver.settle(*root);
  EXPECT_GT(last->frame().y, l3.y);
  EXPECT_GT(hidden->frame().y, l1.y);
  // Moved to the first row, the button stands beside the list.
  EXPECT_TRUE(win->place(*button, Cell{3, 2}));
  this->driver.settle(*root);
  EXPECT_GT(button->frame().y, field->frame().y);
  EXPECT_FALSE(win->place(*this->ok, Cell{0, 0}));  // not a child of this window
}

// A window that runs starts in its first field that can take the keys: the group box comes
// first in this window, then the name field.
TYPED_TEST(Conformance, ARunningWindowFocusesItsFirstField) {
  this->check->focus();
  auto focusedOnRun = [this] {
    Widget* focused = nullptr;
    this->driver.run(*this->window, [&](Window& w) {
      for (Widget* field : {static_cast<Widget*>(this->code), static_cast<Widget*>(this->name)})
        if (field->hasFocus()) focused = field;
      w.stopModal(ModalResult::OK);
    });
    return focused;
  };
  EXPECT_EQ(focusedOnRun(), this->code);
  this->code->setEnabled(false);
  EXPECT_EQ(focusedOnRun(), this->name);
}

// Return presses the window's default button, after the field being edited ended its edit.
TYPED_TEST(Conformance, ReturnPressesTheDefaultButton) {
  EXPECT_FALSE(this->ok->isDefault());
  this->ok->setDefault(true);
  EXPECT_TRUE(this->ok->isDefault());
  this->driver.run(*this->window, [this](Window& w) {
    this->driver.type(*this->window, kName, "abc");
    this->driver.returnInWindow(w);
    w.stopModal(ModalResult::OK);
  });
  EXPECT_EQ(this->actions, (std::vector<int>{kName, kOk}));
}

TYPED_TEST(Conformance, ModalRunsAnswerHowTheyEnded) {
  using D = TypeParam;
  struct Case {
    const char* what;
    std::function<void(D&, Window&)> act;
    ModalResult expected;
  };
  const Case cases[] = {
      {"OK", [](D&, Window& w) { w.stopModal(ModalResult::OK); }, ModalResult::OK},
      {"Cancel", [](D&, Window& w) { w.stopModal(ModalResult::Cancel); }, ModalResult::Cancel},
      {"Escape", [](D& d, Window& w) { d.escape(w); }, ModalResult::Closed},
      {"close box", [](D& d, Window& w) { d.closeBox(w); }, ModalResult::Closed},
      {"close from code", [](D&, Window& w) { w.close(); }, ModalResult::Cancel},
  };
  for (const auto& c : cases) {
    bool sawRunning = false;
    ModalResult result = this->driver.run(*this->window, [&](Window& w) {
      sawRunning = w.isRunningModal();
      c.act(this->driver, w);
    });
    EXPECT_TRUE(sawRunning) << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_FALSE(this->window->isRunningModal()) << c.what;
  }
}

TYPED_TEST(Conformance, AlertsAnswerTheButtonPressed) {
  Alert confirm{"", "Keep the 40 characters?", {"OK", "Cancel"}, AlertStyle::Warning};
  this->driver.answerAlerts(1);
  EXPECT_EQ(this->driver.toolkit().runAlert(confirm), 1);
  this->driver.answerAlerts(0);
  EXPECT_EQ(this->driver.toolkit().runAlert(confirm), 0);
  this->driver.answerAlerts(-1);  // Escape
  EXPECT_EQ(this->driver.toolkit().runAlert(confirm), 1);
  Alert single{"", "Check the name.", {"OK"}, AlertStyle::Warning};
  EXPECT_EQ(this->driver.toolkit().runAlert(single), 0);
}

TYPED_TEST(Conformance, TextWidthGrowsWithTheText) {
  const Toolkit& tk = this->driver.toolkit();
  EXPECT_EQ(tk.textWidth(""), 0);
  int one = tk.textWidth("Staple");
  EXPECT_GT(one, 0);
  EXPECT_GT(tk.textWidth("Staple Staple"), one);
  EXPECT_GE(tk.textWidth("Staple", Font{0, true}), one);
  EXPECT_GT(tk.textWidth("Staple", Font{24, false}), one);
}

TYPED_TEST(Conformance, ImagesComeFromFiles) {
  auto image = this->driver.toolkit().template create<ImageView>({0, 0, 32, 32}, kImage);
  EXPECT_FALSE(image->setImageFile("/nonexistent/notice.png"));
  EXPECT_FALSE(image->hasImage());
  const std::string icon = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/controls/notice.png";
  EXPECT_TRUE(image->setImageFile(icon));
  EXPECT_TRUE(image->hasImage());
  EXPECT_EQ(image->imageFile(), icon);
}

// A shown window destroyed while a field has the focus and edited text: the toolkit finishes the
// edit as the widgets go, and nothing may reach the freed models (AddressSanitizer checks this).
TYPED_TEST(Conformance, DestroyingAWindowWhileEditingReachesNoFreedModel) {
  auto alive = std::make_shared<bool>(true);
  struct Model {
    std::shared_ptr<bool> alive;
    void act() { EXPECT_TRUE(*alive) << "action reached a destroyed model"; }
  };
  auto model = std::make_unique<Model>(Model{alive});
  this->name->setAction([m = model.get()](Widget&) { m->act(); });
  this->driver.type(*this->window, kName, "half");
  ASSERT_TRUE(this->name->isEditing());
  // The models go first, as a panel's controls do, then the window.
  *alive = false;
  model.reset();
  this->root.reset();
  SUCCEED();
}

TEST(CoordinateOrigin, BottomOriginRowsTurnIntoTopOriginFrames) {
  // In a box 200 high, a 25-high row whose bottom edge is 150 above the box's bottom has its top
  // 25 below the box's top.
  EXPECT_EQ(FromBottomOrigin({5, 150, 100, 25}, 200), (Rect{5, 25, 100, 25}));
  EXPECT_EQ(FromBottomOrigin({0, 0, 10, 20}, 20), (Rect{0, 0, 10, 20}));
}

}  // namespace
