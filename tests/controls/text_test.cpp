// Text controls: the character filters on grapheme clusters, the typing formatter, the stepper's
// range, and the fields bound to PPD custom text.
#include "fixture.h"
#include "pde/StringHelpers.h"
#include "pde/controls/TextFilters.h"

namespace testpanel {
namespace {

namespace mem = vq::ui::memory;

const TextEditFilterData kNothing{{0, {}}, {0, {}}, nullptr};

TEST(CharacterFilter, DecidesPerUserPerceivedCharacter) {
  struct Case {
    const TextEditFilterData* filter;
    std::u16string text;
    bool valid;
  } cases[] = {
      {&kDigitsFilter, u"0012", true},
      {&kDigitsFilter, u"12a", false},
      {&kDigitsFilter, u"", true},
      {&kNameFilter, u"Smith", true},
      {&kNameFilter, u"日本語", true},
      {&kNameFilter, u"\uFF76\uFF9E", true},  // halfwidth KA + voiced mark
      {&kNameFilter, u"\uFF8A\uFF9F", true},  // halfwidth HA + semi-voiced mark
      {&kNameFilter, u"\uFF9E", false},       // the mark alone is not in a range
      {&kNameFilter, u"e\u0301", false},      // a combining accent
      {&kNameFilter, u"\U0001F600", false},   // a surrogate pair
      {&kNameFilter, u"tab\there", false},
      {&kNothing, u"a", false},
      {&kNothing, u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateInput(c.text, c.filter), c.valid)
        << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_TRUE(validateInput(std::string("\xEF\xBD\xB6\xEF\xBE\x9E"), &kNameFilter));  // UTF-8
}

TEST(CharacterFilter, CompanionRoutines) {
  EXPECT_TRUE(validateInputForUTF8(u"", &kNothing));
  EXPECT_FALSE(validateInputForUTF8(u"1", &kNothing));
  EXPECT_FALSE(validateInputForUTF8(u"\uFF76\uFF9E", &kNameFilter));  // every unit must pass
  EXPECT_TRUE(validateInputForUTF8(u"\uFF76", &kNameFilter));
  const unsigned char byte = '5';
  EXPECT_TRUE(ISByteValid(&byte, kDigitsFilter.byteFilter));
  EXPECT_FALSE(ISByteValid(&byte, kNothing.byteFilter));
  const char16_t unit = u'5';
  EXPECT_TRUE(ISWordValid(&unit, kDigitsFilter.characterFilter));
  EXPECT_TRUE(ISWordSpace(&unit, kDigitsFilter.characterFilter));
  EXPECT_TRUE(validateDensityInput("125", &kDigitsFilter));
  EXPECT_FALSE(validateDensityInput("12.5", &kDigitsFilter));
  EXPECT_TRUE(validateDensityInput("", &kDigitsFilter));
  EXPECT_TRUE(vqpde::IsAllSpace(u"\u3000\u3000"));
  EXPECT_FALSE(vqpde::IsAllSpace(u" \t"));
  // Cluster lengths up to an index: a, b, a surrogate pair, c.
  const std::u16string text = u"ab\U0001D11Ec";
  EXPECT_EQ(getOldLocationlength(text, 0), 0);
  EXPECT_EQ(getOldLocationlength(text, 2), 2);  // a cluster starts there
  EXPECT_EQ(getOldLocationlength(text, 3), 5);  // inside the pair: up to the next cluster
}

TEST(TypingFormatter, LimitsWidthAndBeeps) {
  mem::MemoryToolkit toolkit;
  const TextEditFilterData* filter = &kNameFilter;
  TextEditFormatter formatter(filter, 4, &toolkit);
  std::string error;
  EXPECT_TRUE(formatter.isPartialStringValid("abcd", error));
  EXPECT_TRUE(formatter.isPartialStringValid("日本", error));  // two wide characters
  EXPECT_EQ(toolkit.beeps(), 0);
  EXPECT_FALSE(formatter.isPartialStringValid("abcde", error));
  EXPECT_EQ(error, "String too long.");
  EXPECT_FALSE(formatter.isPartialStringValid("日本a", error));
  EXPECT_FALSE(formatter.isPartialStringValid("a\u0301", error));  // refused by the filter
  EXPECT_EQ(toolkit.beeps(), 3);
}

TEST_F(ControlsTest, TextFieldValidationShowsTheMessageOnce) {
  auto panel = MakePanel();
  vq::ui::Container& view = *panel->GetPanelView();
  auto* field = view.outletAs<vq::ui::TextField>("name");
  // Width 0 is valid; a text past the formatter is checked on commit.
  field->setText("");
  panel->name->GetValueFromUI();
  EXPECT_TRUE(panel->name->InvalidateData());
  field->setText("e\xCC\x81");  // e + combining accent
  panel->name->GetValueFromUI();
  EXPECT_FALSE(panel->name->InvalidateDataAndReturnError());
  EXPECT_TRUE(toolkit_.alerts().empty());
  EXPECT_FALSE(panel->name->InvalidateData());
  ASSERT_EQ(toolkit_.alerts().size(), 1u);
  EXPECT_EQ(toolkit_.alerts()[0].informativeText,
            "The name holds characters the printer cannot take.");
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->text(), "e\xCC\x81");  // kept for the user to correct
  panel->name->CorrectCtrlUI();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(panel->name->GetDataBlkSize(), 0);
}

TEST_F(ControlsTest, StepperWritesOnlyValuesInItsRange) {
  auto panel = MakePanel();
  struct Case {
    const char* value;
    bool written;
  } cases[] = {{"0", false}, {"1", true}, {"254", true}, {"255", false}, {"-3", false}};
  for (const auto& c : cases) {
    panel->copies->ConvertFromPreferenceString(c.value);
    vq::host::PrintSettings settings;
    EXPECT_EQ(panel->copies->SetValueToTicket(&settings, false), c.written) << c.value;
    EXPECT_EQ(settings.GetValue(kCopiesTicket).has_value(), c.written) << c.value;
  }
  host_->printSettings()->SetValue(kCopiesTicket, "42", false);
  ASSERT_TRUE(panel->copies->GetValueToPreset());
  EXPECT_EQ(panel->GetPanelView()->outletAs<vq::ui::Stepper>("copies")->value(), 42);
  EXPECT_EQ(panel->copies->lastValueForTesting(), 42);
  auto* stepper = panel->GetPanelView()->outletAs<vq::ui::Stepper>("copies");
  EXPECT_EQ(stepper->minimum(), 1);
  EXPECT_EQ(stepper->maximum(), 254);
  panel->copies->ConvertFromPreferenceString("5");
  vq::host::SummaryInfo summary;
  panel->copies->GetSummaryText(summary);
  EXPECT_EQ(summary.entries["Copies"], "0.5");
}

TEST_F(ControlsTest, PPDCustomTextFieldAsksTheHostAndRemembersWhatItAccepted) {
  auto panel = MakePanel();
  vq::ui::Container& view = *panel->GetPanelView();
  auto custom = std::make_unique<KPPDTEXTEDITCTRL>();
  custom->CreateControl(view.findByTag(kNameID), "VQPunch", &kDigitsIni, nullptr, nullptr,
                        vq::prefs::Domain::CurrentUser, &kDigitsFilter);
  KPPDTEXTEDITCTRL* field = custom.get();
  custom->SetParentPanel(panel.get());
  ASSERT_TRUE(field->InitializeCtrl(bundle_.get(), host_->ppdFile()));
  EXPECT_EQ(field->rows().size(), 3u);
  field->SetControlValueToDefault();
  EXPECT_EQ(field->ControlText(), "None");  // the PPD's default choice
  EXPECT_EQ(field->GetControlPtr(), view.findByTag(kNameID));

  auto* widget = view.outletAs<vq::ui::TextField>("name");
  widget->setFormatter(nullptr);
  widget->setText("");
  EXPECT_FALSE(field->InvalidateData());  // empty is invalid here, without a message
  widget->setText("12a");
  EXPECT_FALSE(field->InvalidateData());
  widget->setText("0012");
  EXPECT_TRUE(field->InvalidateData());
  EXPECT_TRUE(toolkit_.alerts().empty());

  EXPECT_FALSE(field->GetValueToPreset());  // nothing accepted yet
  field->SetValueFromUIToControl();
  EXPECT_EQ(host_->requests().back(),
            (std::pair<std::string, std::string>{"VQPunch", "Custom.0012"}));
  ASSERT_TRUE(field->GetValueToPreset());
  EXPECT_EQ(field->ControlText(), "0012");
  host_->refuse("VQPunch", "Custom.99");
  widget->setText("99");
  field->GetValueFromUI();
  field->SetValueFromUIToControl();
  ASSERT_TRUE(field->GetValueToPreset());
  EXPECT_EQ(field->ControlText(), "0012");  // the last accepted text
  // While hidden by a rule it remembers nothing, and says it did.
  field->Hide();
  EXPECT_TRUE(field->SetValueToPreference());
  EXPECT_FALSE(std::filesystem::exists(tmp_ + "/user/prefs"));
}

TEST_F(ControlsTest, PPDCustomTextFieldMadeInCodeJoinsItsGroupBox) {
  auto panel = MakePanel();
  vq::ui::Container& view = *panel->GetPanelView();
  auto* box = view.outletAs<vq::ui::GroupBox>("finishing");
  static const PPDCtrlPositionData position{5, 3, 10, 4};
  auto ext = std::make_unique<KPPDTEXTEDITCONTROLEXT>();
  ext->CreateControl(toolkit_, "VQPunch", &kDigitsIni, nullptr, nullptr,
                     vq::prefs::Domain::CurrentUser, &kDigitsFilter, 300, 80, nullptr, 1, 0, box,
                     &position, 150);
  KPPDTEXTEDITCONTROLEXT* raw = ext.get();
  const int registered = static_cast<int>(panel->getCtrlGroupArrayRef().size());
  EXPECT_EQ(box->findByTag(150), nullptr);  // not in the box before initialisation
  // Registered at the next index, with the field made in code as its widget.
  EXPECT_EQ(panel->RunTimeAddNewControl(std::move(ext)), registered);
  const ControlID tag = 150;
  ASSERT_EQ(panel->GetPanelControl(&tag), raw);
  EXPECT_EQ(raw->parentPanel(), panel.get());
  raw->InitializeCtrl(bundle_.get(), host_->ppdFile());
  vq::ui::Widget* field = box->findByTag(150);
  ASSERT_TRUE(field);
  EXPECT_EQ(field, raw->GetControlPtr());
  // Row 1 of the box's grid, in the field column, sized by the toolkit.
  EXPECT_GT(field->frame().width, 0);
  EXPECT_EQ(dynamic_cast<vq::ui::TextField*>(field)->text(), "None");
  // The last row decides: 3 holes conflict while Front is marked.
  ppdMarkOption(host_->ppdFile(), "VQStaple", "Front");
  raw->UpdateConflictsPanelControlFromPPD(host_->ppdFile());
  EXPECT_FALSE(field->isEnabled());
  raw->Hide();
  raw->ResetStatus();
  EXPECT_TRUE(field->isEnabled());
  EXPECT_EQ(raw->hideCount(), 0);
}

}  // namespace
}  // namespace testpanel

namespace testpanel {
namespace {

// Rows of a page in a group box: row 0 at the top, each next row lower, all in one column, inside
// the box.
void ExpectRowsRunTopDown(vq::ui::Toolkit& toolkit, BasePrintPanel& panel, vq::ui::GroupBox& box,
                          const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  static const PPDCtrlPositionData position{5, 3, 0, 4};
  std::vector<vq::ui::Widget*> fields;
  for (int row = 0; row < 4; ++row) {
    auto ext = std::make_unique<KPPDTEXTEDITCONTROLEXT>();
    ext->CreateControl(toolkit, "VQPunch", &kDigitsIni, nullptr, nullptr,
                       vq::prefs::Domain::CurrentUser, &kDigitsFilter, 300, 80, nullptr, row, 0,
                       &box, &position, 160 + row);
    KPPDTEXTEDITCONTROLEXT* raw = ext.get();
    panel.RunTimeAddNewControl(std::move(ext));
    raw->InitializeCtrl(bundle, ppd);
    vq::ui::Widget* field = box.findByTag(160 + row);
    ASSERT_TRUE(field) << row;
    fields.push_back(field);
  }
  const vq::ui::Rect outer = box.frame();
  for (std::size_t row = 0; row < fields.size(); ++row) {
    const vq::ui::Rect f = fields[row]->frame();
    EXPECT_EQ(f.x, fields[0]->frame().x) << row;
    if (row > 0) EXPECT_GT(f.y, fields[row - 1]->frame().y) << row;
    EXPECT_GE(f.y, 0);
    EXPECT_LE(f.y + f.height, outer.height);
  }
}

TEST_F(ControlsTest, RowsOfAGroupBoxRunFromTheTopDown) {
  auto panel = MakePanel();
  auto* box = panel->GetPanelView()->outletAs<vq::ui::GroupBox>("finishing");
  ASSERT_TRUE(box);
  ExpectRowsRunTopDown(toolkit_, *panel, *box, bundle_.get(), host_->ppdFile());
}

TEST(RowLayout, BottomOffsetFollowsTheRowFormula) {
  // The features page's constants: x offset 5, distance 8, top offset -20, six rows.
  const PPDCtrlPositionData page{5, 8, -20, 6};
  EXPECT_EQ(RowBottomOffset(page, 0), -20 + 33 * 6);
  EXPECT_EQ(RowBottomOffset(page, 5), -20 + 33);
}

TEST_F(ControlsTest, PPDCustomTextFieldOutsideAGroupBoxIsReleasedSafely) {
  auto panel = MakePanel();
  static const PPDCtrlPositionData position{0, 0, 0, 1};
  auto ext = std::make_unique<KPPDTEXTEDITCONTROLEXT>();
  ext->CreateControl(toolkit_, "VQPunch", &kDigitsIni, nullptr, nullptr,
                     vq::prefs::Domain::CurrentUser, &kDigitsFilter, 100, 20, nullptr, 0, 0,
                     nullptr, &position, 151);
  ext->SetParentPanel(panel.get());
  ASSERT_TRUE(ext->InitializeCtrl(bundle_.get(), host_->ppdFile()));
  ext->setTargetAndAction();
  ext.reset();  // its own field goes with it
}

}  // namespace
}  // namespace testpanel
