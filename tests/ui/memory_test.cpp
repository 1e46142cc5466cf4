/*
 * Loads a layout fixture into the in-memory toolkit and checks the widgets that come back, then
 * plays the user's part from code. Lookups go by outlet name or by numeric tag, and both lead to
 * the same widget objects. Modal runs are fed from a queue of script steps, while the Click,
 * Choose, Step and Type helpers return whether the input was accepted and run the widget's action
 * when it was.
 */
#include <gtest/gtest.h>

#include "vq/ui/layout.h"
#include "vq/ui/memory.h"

namespace {

using namespace vq::ui;
using vq::ui::memory::MemoryToolkit;

const std::string kLayout = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/controls/all-widgets.ui";

TEST(LayoutFile, GivesEveryWidgetByOutletAndTag) {
  MemoryToolkit toolkit;
  std::string error;
  auto root = toolkit.loadLayout(kLayout, error);
  ASSERT_TRUE(root) << error;
  auto* window = dynamic_cast<Window*>(root.get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title(), "Every Widget");

  auto* list = root->outletAs<PopUp>("list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->tag(), 10);
  EXPECT_EQ(list->itemCount(), 2);
  // Item indexes start at 0, so index 1 is the second and last of the two items.
  EXPECT_EQ(list->itemObject(1), "2");
  EXPECT_EQ(list->frame().width, 150);
  EXPECT_EQ(root->outletAs<CheckBox>("check")->state(), 1);
  EXPECT_TRUE(root->outletAs<TextField>("secret")->isSecure());
  EXPECT_EQ(root->outletAs<Stepper>("count")->maximum(), 9);
  // Times are counted in minutes from midnight: 90 is 01:30.
  EXPECT_EQ(root->outletAs<TimePicker>("start")->minutesOfDay(), 90);
  // Widgets inside a group box are found through it.
  EXPECT_EQ(root->findByTag(21), root->findByOutlet("cancel"));
  EXPECT_EQ(root->findByTag(999), nullptr);
}

// Each modal run takes the next step from one shared queue. The outer run takes step one, which
// starts the inner run; that takes step two and ends, and the outer run goes on with step three.
// Steps must therefore be queued in this order before the first runModal.
TEST(MemoryBackend, ScriptDrivesNestedModalRunsAndAlerts) {
  MemoryToolkit toolkit;
  std::string error;
  auto outer = toolkit.loadLayout(kLayout, error);
  auto inner = toolkit.loadLayout(kLayout, error);
  auto& outerWin = dynamic_cast<Window&>(*outer);
  auto& innerWin = dynamic_cast<Window&>(*inner);
  std::vector<std::string> order;
  outer->findByTag(20)->setAction([&](Widget&) {
    order.push_back("outer ok");
    outerWin.stopModal();
  });
  inner->findByTag(20)->setAction([&](Widget&) {
    order.push_back("inner ok");
    innerWin.close();
  });
  // The outer window opens the inner one; the inner run takes the next steps.
  toolkit.script([&](Window& w) {
    EXPECT_EQ(&w, &outerWin);
    EXPECT_EQ(innerWin.runModal(), ModalResult::Cancel);  // closed from its own code
  });
  toolkit.script([&](Window& w) {
    EXPECT_EQ(&w, &innerWin);
    // Returns at once with no script step of its own; the alert is only recorded, to be read back
    // through alerts().
    toolkit.runAlert({"", "Message", {"OK"}, AlertStyle::Warning});
    memory::Click(w, 20);
  });
  toolkit.script([&](Window& w) { memory::Click(w, 20); });
  EXPECT_EQ(outerWin.runModal(), ModalResult::OK);
  EXPECT_EQ(order, (std::vector<std::string>{"inner ok", "outer ok"}));
  ASSERT_EQ(toolkit.alerts().size(), 1u);
  EXPECT_EQ(toolkit.alerts()[0].informativeText, "Message");
  EXPECT_FALSE(innerWin.isVisible());
  // A run without script ends instead of hanging.
  EXPECT_EQ(outerWin.runModal(), ModalResult::Aborted);
}

TEST(MemoryBackend, UserActionsRespectStateAndFormatter) {
  MemoryToolkit toolkit;
  std::string error;
  auto root = toolkit.loadLayout(kLayout, error);
  int actions = 0;
  // One counter serves five widgets, so its final value also shows that refused input ran no
  // action.
  for (int tag : {10, 11, 12, 14, 16}) root->findByTag(tag)->setAction([&](Widget&) { ++actions; });

  EXPECT_TRUE(memory::Click(*root, 11));
  EXPECT_EQ(root->outletAs<CheckBox>("check")->state(), 0);
  EXPECT_TRUE(memory::Click(*root, 12));
  EXPECT_TRUE(memory::Click(*root, 12));  // a radio button stays on
  EXPECT_EQ(root->outletAs<Radio>("radioA")->state(), 1);

  auto* list = root->outletAs<PopUp>("list");
  list->setItemEnabled(1, false);
  EXPECT_FALSE(memory::Choose(*root, 10, 1));  // a disabled item cannot be chosen
  EXPECT_TRUE(memory::Choose(*root, 10, 0));

  EXPECT_TRUE(memory::Step(*root, 16, 50));
  EXPECT_EQ(root->outletAs<Stepper>("count")->value(), 9);  // kept in range

  struct ShortOnly : Formatter {
    bool isPartialStringValid(const std::string& text, std::string& e) override {
      if (text.size() <= 3) return true;
      e = "too long";
      return false;
    }
  };
  auto* field = root->outletAs<TextField>("name");
  field->setFormatter(std::make_unique<ShortOnly>());
  // Four characters exceed the limit of 3, so Type reports failure and the field holds only three.
  EXPECT_FALSE(memory::Type(*root, 14, "abcd"));
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(memory::LastFormatterError(*field), "too long");
  EXPECT_TRUE(memory::Type(*root, 14, "xy"));
  EXPECT_EQ(field->text(), "xy");

  field->setEnabled(false);
  EXPECT_FALSE(memory::Type(*root, 14, "z"));
  root->findByTag(11)->setHidden(true);
  EXPECT_FALSE(memory::Click(*root, 11));
  // The accepted calls add up to 6: one check box click, two radio clicks, one choice, one step
  // and the typing of "xy".
  EXPECT_EQ(actions, 6);
}

}  // namespace
