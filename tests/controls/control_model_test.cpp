// The control model: counting, the ticket writers, both preference stores, registration and
// lookup, fan-out results, and values at the 255-byte limit.
#include <grp.h>

#include <cstring>
#include <functional>

#include "fixture.h"
#include "secblobenc/secblobenc.h"
#include "vq/prefs/settings_store.h"
#include "vq/text.h"

namespace testpanel {
namespace {

namespace mem = vq::ui::memory;
using vq::prefs::Domain;

// A bare control on a memory widget, outside any panel.
struct Loose {
  mem::MemoryToolkit toolkit;
  std::unique_ptr<vq::ui::Container> view;
  Loose() {
    std::string error;
    view = toolkit.loadLayout(kFixtures + "/TestPanel.bundle/TestPanel.ui", error);
  }
};

TEST(DisableHideCounting, ReleasesOnlyWhenEveryRuleHas) {
  Loose loose;
  BaseControl control;
  vq::ui::Widget* widget = loose.view->findByTag(kDuplexID);
  control.CreateControl(widget);
  // Disable twice, enable once: still disabled; the second enable releases it.
  control.Disable();
  control.Disable();
  control.Enable();
  EXPECT_FALSE(widget->isEnabled());
  control.Enable();
  EXPECT_TRUE(widget->isEnabled());
  // A third enable leaves the count at -1: the next disable does not disable.
  control.Enable();
  EXPECT_EQ(control.constrainCount(), -1);
  control.Disable();
  EXPECT_TRUE(widget->isEnabled());
  // Hiding counts the same way; ResetStatus clears both counts.
  control.Hide();
  control.Hide();
  control.Show();
  EXPECT_TRUE(widget->isHidden());
  control.ResetStatus();
  EXPECT_EQ(control.hideCount(), 0);
  EXPECT_EQ(control.constrainCount(), 0);
  EXPECT_FALSE(widget->isHidden());
  // The PPD's own show and hide bypass the counts.
  control.PPDCtrlHide();
  EXPECT_TRUE(widget->isHidden());
  EXPECT_EQ(control.hideCount(), 0);
}

TEST(TicketText, ByteEncodingOfTroublesomeTexts) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"Smith, J.", "/83/109/105/116/104/44/32/74/46"},
      {"/tmp", "/47/116/109/112"},
      {"a,b", "/97/44/98"},
      {"it's", "/105/116/39/115"},
      {"a\\b", "/97/92/98"},
      {"plain text", "plain text"},
      {"a/b", "a/b"},                // a slash inside is harmless
      {"\xC3\xA9,", "/195/169/44"},  // bytes, not characters
      {"", ""},
  };
  Loose loose;
  for (const auto& c : cases) {
    TextEditCtrl field;
    field.CreateControl(loose.view->findByTag(kNameID), &kNameIni, nullptr, &kNameAccess,
                        Domain::CurrentUser, nullptr);
    field.InitializeCtrl(nullptr, nullptr);
    field.ConvertFromPreferenceString(c.text);
    vq::host::PrintSettings settings;
    EXPECT_TRUE(field.SetValueToTicket(&settings, false)) << c.text;
    EXPECT_EQ(settings.GetValue(kNameTicket), c.written) << c.text;
  }
  // The longest value, every byte encoded, is written whole.
  EXPECT_EQ(EncodeTicketText(std::string(255, ',')).size(), 255u * 3);
}

TEST_F(ControlsTest, ListWritesItsNumberAndLockedKeysStay) {
  auto panel = MakePanel();
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  panel->SetCurrentValueToUI();
  ASSERT_TRUE(mem::Choose(*panel->GetPanelView(), kPaperID, 2));
  panel->SetValueFromUIToControl();
  vq::host::PrintSettings settings;
  EXPECT_TRUE(panel->paper->SetValueToTicket(&settings, false));
  EXPECT_EQ(settings.GetValue(kPaperTicket), "3");
  // A value an administrator locked is not overwritten, and the writer says so.
  vq::host::PrintSettings locked;
  locked.SetValue(kPaperTicket, "1", true);
  EXPECT_FALSE(panel->paper->SetValueToTicket(&locked, false));
  EXPECT_EQ(locked.GetValue(kPaperTicket), "1");
  // A control without a ticket key writes nothing.
  EXPECT_FALSE(panel->nameLabel->SetValueToTicket(&settings, false));
}

TEST_F(ControlsTest, EncryptedTicketsAndTheirLimits) {
  auto panel = MakePanel();
  vq::ui::Widget* encrypt[] = {panel->GetPanelView()->findByTag(kPasswordID)};
  vq::host::PrintSettings settings;
  // An empty value is written empty, never as the encryption of nothing.
  panel->password->ConvertFromPreferenceString("");
  EXPECT_TRUE(panel->password->SetValueToTicket(&settings, false, encrypt));
  EXPECT_EQ(settings.GetValue(kPasswordTicket), "");
  // A control not in the list is written plainly.
  panel->name->ConvertFromPreferenceString("Ann");
  EXPECT_TRUE(panel->name->SetValueToTicket(&settings, false, encrypt));
  EXPECT_EQ(settings.GetValue(kNameTicket), "Ann");
  // The longest value keeps the whole tail of its encrypted form.
  const std::string longest(255, 'x');
  panel->password->ConvertFromPreferenceString(longest.c_str());
  EXPECT_TRUE(panel->password->SetValueToTicket(&settings, false, encrypt));
  auto cipher = settings.GetValue(kPasswordTicket);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(secblobenc::StorageDecryptText(*cipher, secblobenc::BuiltinStorageSeeds()), longest);
}

TEST_F(ControlsTest, EncryptionUsesTheConfiguredSeedsAndRefusesABrokenConfiguration) {
  auto panel = MakePanel();
  vq::ui::Widget* encrypt[] = {panel->GetPanelView()->findByTag(kPasswordID)};
  secblobenc::StorageSeeds seeds{};
  seeds.seed1.fill(1);
  panel->SetStorageSeeds(seeds);
  panel->password->ConvertFromPreferenceString("pw");
  vq::host::PrintSettings settings;
  ASSERT_TRUE(panel->password->SetValueToTicket(&settings, false, encrypt));
  EXPECT_EQ(secblobenc::StorageDecryptText(*settings.GetValue(kPasswordTicket), seeds), "pw");

  std::ofstream(tmp_ + "/driver.conf") << "storage_seed1 = not-hex\n";
  auto broken = MakePanel();
  broken->password->ConvertFromPreferenceString("pw");
  vq::host::PrintSettings none;
  EXPECT_FALSE(broken->password->SetValueToTicket(&none, false, encrypt));
  EXPECT_FALSE(none.GetValue(kPasswordTicket));  // nothing, rather than the wrong key
}

TEST_F(ControlsTest, ValuesAreNeverCutInsideACharacter) {
  auto panel = MakePanel();
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // 400 bytes
  auto* field = panel->GetPanelView()->outletAs<vq::ui::TextField>("name");
  field->setText(accents);  // pasted: the formatter would not have allowed it
  ASSERT_TRUE(panel->name->GetValueFromUI());
  panel->name->SetValueFromUIToControl();
  std::string kept = panel->name->ControlText();
  EXPECT_EQ(kept.size(), 254u);
  EXPECT_TRUE(vq::text::IsValidUtf8(kept));
  // Remembered values keep the full 255 bytes, encrypted or not.
  const std::string longest = std::string(254, 'y') + "z";
  panel->password->ConvertFromPreferenceString(longest.c_str());
  panel->name->ConvertFromPreferenceString(longest.c_str());
  ASSERT_TRUE(panel->password->SetValueToPreferenceWithPrinterSettings());
  ASSERT_TRUE(panel->name->SetValueToPreferenceWithPrinterSettings());
  panel->password->ConvertFromPreferenceString("");
  panel->name->ConvertFromPreferenceString("");
  ASSERT_TRUE(panel->password->GetValueFromPreferenceWithPrinterSettings());
  ASSERT_TRUE(panel->name->GetValueFromPreferenceWithPrinterSettings());
  EXPECT_EQ(panel->password->ControlText(), longest);
  EXPECT_EQ(panel->name->ControlText(), longest);
}

TEST_F(ControlsTest, AnyUserValuesNeedAnAdministrator) {
  const AccessInfo access{0, 0, kDuplexTicket, kDuplexRef};
  auto panel = MakePanel();
  auto control = std::make_unique<CheckBox>();
  control->CreateControl(panel->GetPanelView()->findByTag(kDuplexID), &kDuplexIni, nullptr, &access,
                         Domain::AnyUser);
  control->SetParentPanel(panel.get());
  control->InitializeCtrl(bundle_.get(), nullptr);
  control->SetControlValueToDefault();
  // Not an administrator: success, and nothing stored.
  EXPECT_TRUE(control->SetValueToPreferenceWithPrinterSettings());
  EXPECT_FALSE(host_->printSettings()->GetValue(kDuplexRef));
  // A member of the configured administrators' group stores it.
  group* own = getgrgid(getgid());
  ASSERT_TRUE(own);
  WriteConfig(own->gr_name);
  EXPECT_TRUE(control->SetValueToPreferenceWithPrinterSettings());
  EXPECT_EQ(host_->printSettings()->GetValue(kDuplexRef), "0");
}

TEST_F(ControlsTest, PlainControlsLeaveThePreferenceFilesAlone) {
  // A plain control remembers through the print settings; the preference files stay untouched.
  auto panel = MakePanel();
  panel->name->ConvertFromPreferenceString("Bob");
  EXPECT_TRUE(panel->name->SetValueToPreference());
  EXPECT_FALSE(panel->name->GetValueFromPreference());
  EXPECT_FALSE(std::filesystem::exists(tmp_ + "/user/prefs"));
}

TEST_F(ControlsTest, RegistrationAndLookupByTag) {
  BasePrintPanel panel(host_.get());
  Loose loose;
  panel.CreatePanel(loose.view.get());
  // A control without a widget is released and not counted.
  auto orphan = std::make_unique<BaseControl>();
  orphan->CreateControl(nullptr);
  EXPECT_EQ(panel.RunTimeAddNewControl(std::move(orphan)), 0);
  EXPECT_TRUE(panel.getCtrlGroupArrayRef().empty());

  auto first = std::make_unique<BaseControl>();
  first->CreateControl(loose.view->findByTag(kDuplexID));
  BaseControl* firstRaw = first.get();
  auto twin = std::make_unique<BaseControl>();
  twin->CreateControl(loose.view->findByTag(kDuplexID));
  EXPECT_EQ(panel.RunTimeAddNewControl(std::move(first)), 0);
  EXPECT_EQ(panel.RunTimeAddNewControl(std::move(twin)), 1);
  EXPECT_EQ(panel.GetPanelControl(&kDuplexID), firstRaw);  // the first registered wins
  EXPECT_EQ(firstRaw->parentPanel(), &panel);

  // A control of a sub-window is found through the window.
  std::string error;
  SetupWindow window(toolkit_.loadLayout(kFixtures + "/TestPanel.bundle/SetupWindow.ui", error));
  panel.RunTimeAddNewWindow(&window);
  EXPECT_EQ(panel.GetPanelControl(&kDigitsID), window.digits);
  const ControlID unknown = 999;
  EXPECT_EQ(panel.GetPanelControl(&unknown), nullptr);
  EXPECT_EQ(window.GetParentWnd(), &panel);
}

// A layout that does not match its panel fails at creation, naming the file and the outlet, for
// every kind of control; a missing widget stays allowed (the panel releases such a control).
TEST(Binding, AWidgetOfAnotherKindIsAnErrorNamingLayoutAndOutlet) {
  Loose loose;
  ASSERT_TRUE(loose.view);
  const Domain user = Domain::CurrentUser;
  using Bind = std::function<void(vq::ui::Widget*)>;
  struct Case {
    const char* outlet;
    const char* what;
    Bind bind;
  } cases[] = {
      {"duplex", "check box as pop-up",
       [&](vq::ui::Widget* w) {
         PopupControl().CreateControl(w, &kPaperIni, nullptr, nullptr, user);
       }},
      {"duplex", "check box as PPD pop-up",
       [&](vq::ui::Widget* w) {
         PPDPopupControl().CreateControl(w, "VQPunch", &kPPDListIni, nullptr, nullptr, user,
                                         nullptr);
       }},
      {"paper", "pop-up as check box",
       [&](vq::ui::Widget* w) {
         CheckBox().CreateControl(w, &kDuplexIni, nullptr, nullptr, user);
       }},
      {"paper", "pop-up as PPD check box",
       [&](vq::ui::Widget* w) {
         PPDCheckBox().CreateControl(w, "VQFold", &kPPDCheckIni, nullptr, nullptr, user);
       }},
      {"duplex", "check box as radio",
       [&](vq::ui::Widget* w) {
         RadioButton().CreateControl(w, &kSortIni, nullptr, nullptr, user);
       }},
      {"sort", "radio as check box",
       [&](vq::ui::Widget* w) {
         CheckBox().CreateControl(w, &kDuplexIni, nullptr, nullptr, user);
       }},
      {"paper", "pop-up as text field",
       [&](vq::ui::Widget* w) {
         TextEditCtrl().CreateControl(w, &kNameIni, nullptr, nullptr, user, nullptr);
       }},
      {"copies", "stepper as PPD text field",
       [&](vq::ui::Widget* w) {
         KPPDTEXTEDITCTRL().CreateControl(w, "VQPunch", &kNameIni, nullptr, nullptr, user, nullptr);
       }},
      {"name", "text field as stepper",
       [&](vq::ui::Widget* w) {
         LittleArray().LittleArrayControl(w, &kCopiesIni, nullptr, nullptr, user, nullptr);
       }},
      {"name", "text field as label",
       [&](vq::ui::Widget* w) {
         StaticTextEditControl().CreateControl(w, nullptr, nullptr, nullptr, user, nullptr,
                                               nullptr);
       }},
      {"nameLabel", "label as button",
       [&](vq::ui::Widget* w) { BaseButton().CreateControl(w, "SetupButton"); }},
      {"setup", "button as group box",
       [&](vq::ui::Widget* w) { GroupBoxControl().CreateControl(w, "Finishing"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.bind(loose.view->findByOutlet(c.outlet));
      ADD_FAILURE() << "bound without complaint";
    } catch (const vq::ui::BindingError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("TestPanel.ui"), std::string::npos) << message;
      EXPECT_NE(message.find(std::string("\"") + c.outlet + "\""), std::string::npos) << message;
    }
    EXPECT_NO_THROW(c.bind(nullptr));
  }
}

TEST_F(ControlsTest, ASetupWindowLayoutMustHaveAWindowAtItsRoot) {
  std::string error;
  auto panelLayout = toolkit_.loadLayout(kFixtures + "/TestPanel.bundle/TestPanel.ui", error);
  ASSERT_TRUE(panelLayout) << error;
  try {
    SetupWindow window(std::move(panelLayout));
    ADD_FAILURE() << "a view became a window";
  } catch (const vq::ui::BindingError& e) {
    EXPECT_NE(std::string(e.what()).find("TestPanel.ui"), std::string::npos) << e.what();
  }
  EXPECT_THROW(SetupWindow{nullptr}, vq::ui::BindingError);
}

// Records its release, and whether its widget was still there.
class ReleaseRecorder : public BaseControl {
 public:
  ReleaseRecorder(std::string name, std::vector<std::string>& log,
                  const mem::MemoryToolkit& toolkit)
      : name_(std::move(name)), log_(log), toolkit_(toolkit) {}
  ~ReleaseRecorder() override {
    log_.push_back(name_ + (toolkit_.isLive(GetControlPtr()) ? "" : " after its widget"));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  const mem::MemoryToolkit& toolkit_;
};

TEST_F(ControlsTest, APanelReleasesItsControlsThenItsWindowsThenTheLayouts) {
  std::vector<std::string> log;
  {
    auto panel = MakePanel();
    auto inWindow = std::make_unique<ReleaseRecorder>("window control", log, toolkit_);
    inWindow->CreateControl(panel->window->GetPanelView()->findByTag(kLevelID));
    panel->window->RunTimeAddNewControl(std::move(inWindow));
    auto inPanel = std::make_unique<ReleaseRecorder>("panel control", log, toolkit_);
    inPanel->CreateControl(panel->GetPanelView()->findByTag(kDuplexID));
    panel->RunTimeAddNewControl(std::move(inPanel));
    // The owned window and radio group need no code in the subclass to go.
    EXPECT_EQ(panel->radios->buttons().size(), 2u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"panel control", "window control"}));
}

TEST_F(ControlsTest, OwnedAndBorrowedWindowsShareOneRegistry) {
  BasePrintPanel panel(host_.get());
  Loose loose;
  panel.CreatePanel(loose.view.get());
  std::string error;
  SetupWindow borrowed(toolkit_.loadLayout(kFixtures + "/TestPanel.bundle/SetupWindow.ui", error));
  auto owned = std::make_unique<SetupWindow>(
      toolkit_.loadLayout(kFixtures + "/TestPanel.bundle/SetupWindow.ui", error));
  SetupWindow* ownedRaw = owned.get();
  EXPECT_EQ(panel.RunTimeAddNewWindow(&borrowed), 0);
  EXPECT_EQ(panel.RunTimeAddNewWindow(std::move(owned)), 1);
  EXPECT_EQ(panel.RunTimeAddNewWindow(std::unique_ptr<PopupWinInPanel>()), 2);  // nothing added
  ASSERT_EQ(panel.windows().size(), 2u);
  EXPECT_EQ(panel.windows()[0], &borrowed);
  EXPECT_EQ(panel.windows()[1], ownedRaw);
  EXPECT_EQ(ownedRaw->GetParentWnd(), &panel);
  // The first registered window answers first.
  EXPECT_EQ(panel.GetPanelControl(&kDigitsID), borrowed.digits);
}

TEST_F(ControlsTest, PreferenceStoreAnswersForTheLastControlWithoutWindows) {
  Loose loose;
  auto makePanel = [&](bool lastFails) {
    auto panel = std::make_unique<BasePrintPanel>(host_.get());
    panel->CreatePanel(loose.view.get());
    panel->SetCurrentPrintSettings(host_->printSettings(), host_->ppdFile(), host_.get(),
                                   host_->printSession());
    for (int i = 0; i < 2; ++i) {
      auto box = std::make_unique<CheckBox>();
      box->CreateControl(loose.view->findByTag(i == 0 ? kDuplexID : kFoldID), &kDuplexIni, nullptr,
                         &kDuplexAccess, Domain::CurrentUser);
      // A control that was never initialised has no value to store.
      bool fails = (i == 1) == lastFails;
      if (!fails) box->InitializeCtrl(nullptr, nullptr);
      panel->RunTimeAddNewControl(std::move(box));
    }
    return panel;
  };
  EXPECT_EQ(makePanel(true)->SetValueToPreferenceWithPrinterSettings(), 1);
  EXPECT_EQ(makePanel(false)->SetValueToPreferenceWithPrinterSettings(), 0);
}

TEST_F(ControlsTest, RulesSeeTheFinalValuesOfLaterControls) {
  host_->printSettings()->SetValue(kPaperTicket, "3", false);   // Film disables duplex, copies
  host_->printSettings()->SetValue(kDuplexTicket, "1", false);  // checked disables copies
  auto panel = MakePanel();
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  panel->SetCurrentValueToUI();
  vq::ui::Container& view = *panel->GetPanelView();
  EXPECT_EQ(view.outletAs<vq::ui::CheckBox>("duplex")->state(), 1);
  EXPECT_FALSE(view.findByTag(kDuplexID)->isEnabled());
  EXPECT_EQ(panel->copies->constrainCount(), 2);
  ASSERT_TRUE(mem::Choose(view, kPaperID, 0));
  EXPECT_EQ(panel->copies->constrainCount(), 1);
  EXPECT_FALSE(view.findByTag(kCopiesID)->isEnabled());  // duplex still holds it
  ASSERT_TRUE(mem::Click(view, kDuplexID));
  EXPECT_TRUE(view.findByTag(kCopiesID)->isEnabled());
}

// A control disabled by rules names each choice that holds it, and loses a reason as soon as
// that choice is released; once usable again it explains nothing.
TEST_F(ControlsTest, RuleDisabledControlsSayWhichChoicesHoldThem) {
  host_->printSettings()->SetValue(kPaperTicket, "3", false);
  host_->printSettings()->SetValue(kDuplexTicket, "1", false);
  auto panel = MakePanel();
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  panel->SetCurrentValueToUI();
  vq::ui::Container& view = *panel->GetPanelView();
  vq::ui::Widget* duplex = view.findByTag(kDuplexID);
  vq::ui::Widget* copies = view.findByTag(kCopiesID);
  EXPECT_EQ(duplex->disabledReason(), "Not available with PaperFilm");
  EXPECT_EQ(copies->disabledReason(),
            "Not available with PaperFilm\nNot available with Print on Both Sides");
  ASSERT_TRUE(mem::Choose(view, kPaperID, 0));
  EXPECT_EQ(duplex->disabledReason(), "");
  EXPECT_EQ(copies->disabledReason(), "Not available with Print on Both Sides");
  ASSERT_TRUE(mem::Click(view, kDuplexID));
  EXPECT_TRUE(copies->isEnabled());
  EXPECT_EQ(copies->disabledReason(), "");
  ASSERT_TRUE(mem::Click(view, kDuplexID));
  EXPECT_EQ(copies->disabledReason(), "Not available with Print on Both Sides");
  panel->copies->ResetStatus();
  EXPECT_EQ(copies->disabledReason(), "");
}

TEST(ExternalValues, StayInsideTheControlsBlock) {
  Loose loose;
  CheckBox box;
  box.CreateControl(loose.view->findByTag(kDuplexID), &kDuplexIni, nullptr, &kDuplexAccess,
                    Domain::CurrentUser);
  box.InitializeCtrl(nullptr, nullptr);
  const char text[] = "a long text for a four-byte block";
  box.setExternalValueToData(text, sizeof text, 0);
  // Three bytes of the text and the terminator: nothing past the block.
  EXPECT_EQ(std::memcmp(box.GetControlBlkPtr(), "a l\0", 4), 0);
  std::int32_t value = 5;
  box.setExternalValueToData(&value, sizeof value, 2);
  EXPECT_EQ(std::memcmp(box.GetControlBlkPtr(), &value, sizeof value), 0);
}

}  // namespace
}  // namespace testpanel

namespace testpanel {
namespace {

TEST_F(ControlsTest, RememberedValuesOutliveTheDialogThroughTheUserFile) {
  const std::string file = tmp_ + "/user/remembered";
  {
    auto panel = MakePanel();
    panel->name->ConvertFromPreferenceString("Ann");
    panel->password->ConvertFromPreferenceString("pw");
    ASSERT_EQ(panel->SetValueToPreferenceWithPrinterSettings(), 0);
    std::string error;
    ASSERT_TRUE(vq::prefs::SettingsBackedStore(file).SaveFrom(*host_->printSettings(), error));
  }
  // The file holds the password reference only as ciphertext.
  std::string error;
  auto stored = vq::prefs::PreferenceFile::ReadFile(file, error);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at(kNameRef), "Ann");
  EXPECT_NE(stored->at(kJBApasswordStr[0]), "pw");

  // A new dialog with fresh print settings gets them back.
  host_ = std::make_unique<vq::host::TestHost>(toolkit_, kFixtures + "/controls-test.ppd");
  vq::prefs::SettingsBackedStore(file).LoadInto(*host_->printSettings());
  auto next = MakePanel();
  next->GetValueFromPreferenceWithPrinterSettings();
  EXPECT_EQ(next->name->ControlText(), "Ann");
  EXPECT_EQ(next->password->ControlText(), "pw");
}

}  // namespace
}  // namespace testpanel

namespace testpanel {
namespace {

// A dialog opened on a PPD file has no printer: the windows' controls still load their values
// from the settings they are given.
TEST_F(ControlsTest, WithoutAPrinterTheWindowsGetTheContextToo) {
  auto panel = MakePanel();
  vq::host::PrintSettings other;
  other.SetValue(kLevelTicket, "42", false);
  vq::host::PrintSession noPrinter;  // no current printer
  EXPECT_FALSE(panel->SetCurrentPrintSettings(&other, host_->ppdFile(), host_.get(), &noPrinter));
  EXPECT_EQ(panel->GetCurrentPMPrintSettings(), &other);
  EXPECT_EQ(panel->window->GetCurrentPMPrintSettings(), &other);
  EXPECT_EQ(panel->window->GetCurrentPrinterString(), "");
  panel->SetUIDataToIniData();
  panel->GetValueFromPreset();
  std::int32_t level = 0;
  std::memcpy(&level, panel->window->level->GetControlBlkPtr(), sizeof level);
  EXPECT_EQ(level, 42);

  EXPECT_TRUE(
      panel->SetCurrentPrintSettings(&other, host_->ppdFile(), host_.get(), host_->printSession()));
  EXPECT_EQ(panel->window->GetCurrentPMPrintSettings(), &other);
  EXPECT_EQ(panel->window->GetCurrentPrinterString(), "TestQueue");
}

}  // namespace
}  // namespace testpanel
