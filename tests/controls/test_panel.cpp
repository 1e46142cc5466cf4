/*
 * Builds a print panel and its modal setup window from static descriptor tables. The tables give
 * each control its default, its print settings keys, its text filter and the rules by which it
 * affects other controls. Build ties each control to a layout widget by tag, hands ownership to
 * the panel and keeps a plain pointer for direct access. The setup window registers its own
 * controls in the same way when it is constructed. The constraint table and print settings are
 * attached next, and initialisation runs last, over everything registered by then.
 */
#include "test_panel.h"

namespace testpanel {

namespace {

constexpr std::uint32_t kPlain = kPlainStringType;
constexpr std::uint32_t kPassword = kPasswordStringType;

// Rule lists.
const ControlID* const kDuplexAndCopies[] = {&kDuplexID, &kCopiesID};
const ControlID* const kCopiesOnly[] = {&kCopiesID};
const ControlID* const kGroupOnly[] = {&kGroupID};
const ControlID* const kSortOnly[] = {&kSortID};
const ControlID* const kNameLabelOnly[] = {&kNameLabelID};

// Paper: Thick (index 1) hides the copies stepper; Film (index 2) disables duplex and copies.
const ControlList kPaperDisable[] = {{}, {}, kDuplexAndCopies};
// There is no entry for index 2, so choosing Film after Thick hides nothing and the copies stepper
// comes back, though disabled by the list above.
const ControlList kPaperHide[] = {{}, kCopiesOnly};
// Duplex checked disables copies.
const ControlList kDuplexDisable[] = {{}, kCopiesOnly};
// The radio pair tells the other button to turn off; Group on hides the name label.
const ControlList kSortUpdate[] = {kGroupOnly};
const ControlList kGroupUpdate[] = {kSortOnly};
const ControlList kGroupHide[] = {{}, kNameLabelOnly};

// The position here is the index into kPaperDisable and kPaperHide, so reordering the items means
// reordering both rule lists.
const char* const kPaperItems[] = {"PaperPlain", "PaperThick", "PaperFilm"};

}  // namespace

// The last two members are the key of the job ticket and the key of the remembered value; a null
// last member gives the control no key to be remembered under.
const AccessInfo kPaperAccess{0, 0, kPaperTicket, kPaperRef};
const AccessInfo kDuplexAccess{0, 0, kDuplexTicket, kDuplexRef};
const AccessInfo kNameAccess{kPlain, kPlain, kNameTicket, kNameRef};
const AccessInfo kPasswordAccess{kPassword, kPassword, kPasswordTicket, kJBApasswordStr[0]};
const AccessInfo kCopiesAccess{0, 0, kCopiesTicket, nullptr};
const AccessInfo kSortAccess{0, 0, kSortTicket, nullptr};
const AccessInfo kGroupAccess{0, 0, kGroupTicket, nullptr};
const AccessInfo kDigitsAccess{kPlain, kPlain, kDigitsTicket, nullptr};
const AccessInfo kLevelAccess{0, 0, kLevelTicket, nullptr};

// Paper values count from one while widget and rule indexes count from zero: ticket "2" selects
// index 1 (Thick), and index 0 is saved as "1".
const PopupIniData kPaperIni{0, 1, -1, kPaperItems};
// The item list is empty because the PPD supplies the choices, which lets staple and punch share
// this descriptor.
const PopupIniData kPPDListIni{0, 1, -1, {}};
const CheckBoxIniData kDuplexIni{0, 0, -1, "DuplexTitle"};
const CheckBoxIniData kPPDCheckIni{0, 0, -1, nullptr};
// The 10 is the widest text accepted: the eleven letters of ABCDEFGHIJK are refused with a beep.
const TextIniData kNameIni{"", "Guest", 0, 10};
const TextIniData kPasswordIni{"", "", 0, 255};
const TextIniData kDigitsIni{"", "7", 1, 4};
// Values are whole numbers but the summary shows tenths: the default 10 here reads "1.0", and the
// 5 of kLevelIni reads "0.5".
const StepperIniData kCopiesIni{0, 10, -1, 1, 254, 1, nullptr};
const StepperIniData kLevelIni{0, 5, -1, 0, 100, 1, nullptr};
const RadioIniData kSortIni{0, 1, -1, "SortTitle", nullptr};
const RadioIniData kGroupIni{0, 0, -1, "GroupTitle", nullptr};

// The number that opens each set equals its count of ranges, 2 and then 6, so adding a range means
// raising that number too.
const TextEditFilterData kNameFilter{{2, {{{0x20, 0x7E}, {0xA1, 0xDF}}}},
                                     {6,
                                      {{{0x20, 0x7E},
                                        {0xA5, 0xA5},
                                        {0x3040, 0x309F},
                                        {0x30A0, 0x30FF},
                                        {0x4E00, 0x9FFF},
                                        {0xFF01, 0xFF9D}}}},
                                     "Message22c"};
// The single range is the ASCII digits 0 to 9. Typing "12a3" leaves "123", and "9a" set directly
// into the field is refused when OK is pressed.
const TextEditFilterData kDigitsFilter{{1, {{{0x30, 0x39}}}}, {1, {{{0x30, 0x39}}}}, "Message22k"};

// The members are, in order, the disable, hide and update lists; no control of this panel fills
// the fourth.
const ConstrainInfo kPaperRules{kPaperDisable, kPaperHide, {}, {}};
const ConstrainInfo kDuplexRules{kDuplexDisable, {}, {}, {}};
const ConstrainInfo kSortRules{{}, {}, kSortUpdate, {}};
const ConstrainInfo kGroupRules{{}, kGroupHide, kGroupUpdate, {}};

// Only binds the controls to their widgets. A window used without a panel needs its own
// InitializeUserPane call before it is shown.
SetupWindow::SetupWindow(std::unique_ptr<vq::ui::Container> layout)
    : PopupWinInPanel(std::move(layout), "SetupWindowTitle") {
  vq::ui::Container* view = GetPanelView();
  auto d = std::make_unique<TextEditCtrl>();
  d->CreateControl(view->findByTag(kDigitsID), &kDigitsIni, nullptr, &kDigitsAccess,
                   vq::prefs::Domain::CurrentUser, &kDigitsFilter);
  // The plain pointer is taken before the move, which leaves d empty.
  digits = d.get();
  RunTimeAddNewControl(std::move(d));
  auto l = std::make_unique<LittleArray>();
  l->LittleArrayControl(view->findByTag(kLevelID), &kLevelIni, nullptr, &kLevelAccess,
                        vq::prefs::Domain::CurrentUser, "Level");
  level = l.get();
  RunTimeAddNewControl(std::move(l));
  struct Spec {
    ControlID tag;
    // OnCancel is virtual, so the Cancel button reaches the override that counts cancels.
    std::function<void()> run;
  } buttons[] = {{kOkID, [this] { OnOK(); }},
                 {kCancelID, [this] { OnCancel(); }},
                 {kRestoreID, [this] { OnRestoreDefaults(); }}};
  for (auto& spec : buttons) {
    auto b = std::make_unique<ActionButton>();
    b->CreateControl(view->findByTag(spec.tag), nullptr);
    b->onClick = spec.run;
    RunTimeAddNewControl(std::move(b));
  }
}

TestPanel::TestPanel(vq::host::PDECallback& host, const vq::bundle::Bundle& bundle)
    : BasePrintPanel(&host), host(host), bundle(bundle) {}

// Returns false when either layout fails to load. If it is the setup window's, the panel's
// controls are already registered but nothing has been initialised.
bool TestPanel::Build() {
  if (!loadNibNamed("TestPanel", &bundle)) return false;
  CreatePanel(topLevelObjs.get());
  vq::ui::Container* view = GetPanelView();
  using vq::prefs::Domain;

  auto p = std::make_unique<PopupControl>();
  p->CreateControl(view->findByTag(kPaperID), &kPaperIni, &kPaperRules, &kPaperAccess,
                   Domain::CurrentUser);
  // Add returns null, and drops the control, when it has no widget, so a tag absent from the
  // layout shows up as a null member.
  paper = Add(std::move(p));

  auto d = std::make_unique<CheckBox>();
  d->CreateControl(view->findByTag(kDuplexID), &kDuplexIni, &kDuplexRules, &kDuplexAccess,
                   Domain::CurrentUser);
  duplex = Add(std::move(d));

  auto lbl = std::make_unique<StaticTextEditControl>();
  lbl->CreateControl(view->findByTag(kNameLabelID), nullptr, nullptr, nullptr, Domain::CurrentUser,
                     nullptr, "NameLabel");
  nameLabel = Add(std::move(lbl));

  auto n = std::make_unique<TextEditCtrl>();
  n->CreateControl(view->findByTag(kNameID), &kNameIni, nullptr, &kNameAccess, Domain::CurrentUser,
                   &kNameFilter);
  name = Add(std::move(n));

  auto pw = std::make_unique<TextEditCtrl>();
  pw->CreateControl(view->findByTag(kPasswordID), &kPasswordIni, nullptr, &kPasswordAccess,
                    Domain::CurrentUser, &kNameFilter);
  password = Add(std::move(pw));

  auto c = std::make_unique<LittleArray>();
  c->LittleArrayControl(view->findByTag(kCopiesID), &kCopiesIni, nullptr, &kCopiesAccess,
                        Domain::CurrentUser, "Copies");
  copies = Add(std::move(c));

  auto s = std::make_unique<RadioButton>();
  s->CreateControl(view->findByTag(kSortID), &kSortIni, &kSortRules, &kSortAccess,
                   Domain::CurrentUser);
  sort = Add(std::move(s));
  auto g = std::make_unique<RadioButton>();
  g->CreateControl(view->findByTag(kGroupID), &kGroupIni, &kGroupRules, &kGroupAccess,
                   Domain::CurrentUser);
  group = Add(std::move(g));
  radios = &AddRadioGroup();
  // The group receives plain pointers to buttons the panel already owns, so both must have been
  // through Add first.
  radios->RunTimeAddNewControl(sort);
  radios->RunTimeAddNewControl(group);

  auto title = std::make_unique<StaticTextEditControl>();
  title->CreateControl(view->findByTag(kStapleTitleID), nullptr, nullptr, nullptr,
                       Domain::CurrentUser, nullptr, nullptr);
  Add(std::move(title));

  auto st = std::make_unique<PPDPopupControl>();
  // The popup refers to its title label by tag address; punch below passes null because it has no
  // such label.
  st->CreateControl(view->findByTag(kStapleID), "VQStaple", &kPPDListIni, nullptr, nullptr,
                    Domain::CurrentUser, &kStapleTitleID);
  staple = Add(std::move(st));
  auto pu = std::make_unique<PPDPopupControl>();
  pu->CreateControl(view->findByTag(kPunchID), "VQPunch", &kPPDListIni, nullptr, nullptr,
                    Domain::CurrentUser, nullptr);
  punch = Add(std::move(pu));
  auto f = std::make_unique<PPDCheckBox>();
  f->CreateControl(view->findByTag(kFoldID), "VQFold", &kPPDCheckIni, nullptr, nullptr,
                   Domain::CurrentUser);
  fold = Add(std::move(f));

  std::string error;
  auto windowLayout =
      host.toolkit().loadLayout(bundle.ResourcePath("SetupWindow", "ui")->string(), error);
  if (!windowLayout) return false;
  auto setupWindow = std::make_unique<SetupWindow>(std::move(windowLayout));
  // Kept for tests and for the setup button; ownership moves to the panel on the next line.
  window = setupWindow.get();
  RunTimeAddNewWindow(std::move(setupWindow));

  auto setup = std::make_unique<ActionButton>();
  setup->CreateControl(view->findByTag(kSetupID), "SetupButton");
  // Blocks until the window is left. The result can be ignored because OK commits the values
  // inside the window and Cancel leaves them as they were.
  setup->onClick = [this] { window->ActivateWindow(); };
  Add(std::move(setup));

  ppd_file_t* ppd = host.ppdFile();
  // Conflicts are looked up among these keywords: with staple at "Front", punch item 2 becomes
  // disabled. A new PPD-bound control that takes part in constraints needs its keyword here.
  const std::string keywords[] = {"VQStaple", "VQPunch", "VQFold"};
  FillXConstraintTable(ppd, &table, keywords);
  // The table is a member, not a local, so the address handed over stays valid after Build
  // returns.
  SetxppdPtr(&table);
  SetCurrentPrintSettings(host.printSettings(), ppd, &host, host.printSession());
  // Comes last so that it covers every control and the window. A control added after Build needs
  // its own InitializeCtrl call.
  InitializeUserPane(&bundle, ppd);
  return true;
}

}  // namespace testpanel

// The application identity each plug-in defines for the shared code; the test panel's bundle.
VQ_PDE_BEGIN
const char* GetAppClientID() { return "com.velmora.test.controls.Kind"; }
// The result is empty when the bundle cannot be opened, so callers must check it before use.
std::optional<vq::bundle::Bundle> GetAppBundleRef() {
  return vq::bundle::Bundle::Open(std::string(VQ_SOURCE_DIR) +
                                  "/tests/fixtures/controls/TestPanel.bundle");
}
VQ_PDE_END
