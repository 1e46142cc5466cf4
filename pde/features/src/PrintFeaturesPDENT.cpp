/*
 * Builds the printer features panel from the options of the current PPD, keeps its controls in
 * step with the print settings and writes their values out at print or save time.
 * SimulationOpenPDE runs the one-time build: CreatePanel finds the fixed widgets,
 * InitializeUserPane identifies the product mode, and AddUserPaneControl lays the rows out on
 * numbered pages and ends with the constraint table. Controls and windows are handed to the base
 * panel's registries, and this class keeps raw pointers to those it queries later. The mailbox,
 * special page and watermark flags come from the print settings and are refreshed before the panel
 * opens, reads its widgets or collects a summary.
 */
#include "PrintFeaturesPDENT.h"

#include <syslog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FeaturesResources.h"
#include "PFBookletMarginWnd.h"
#include "PFNumInSequenceWnd.h"
#include "PFSeparatorWnd.h"
#include "PFTabMarginWnd.h"
#include "PFTrimmerWnd.h"
#include "pde/HelpBook.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/SettingsAndSession.h"

VQ_PDE_BEGIN

namespace {

// The group texts whose options are gathered on the general page(s).
bool IsGeneralGroupText(const std::optional<std::string>& text) {
  // A group without a text has no title to show, so it counts as general. AddUserPaneControl
  // relies on this: it dereferences the text of the remaining groups without a test.
  return !text || *text == "General" || *text == "Extra";
}

// atoi over at most 255 bytes: leading blanks, a sign and the leading digits.
int LeadingInteger(const std::string& value) {
  // The copy is what bounds the read. Text with no leading digits gives 0, so " 12x" reads as 12
  // and "x12" as 0.
  std::string text = value.substr(0, kTextBlockSize - 1);
  return std::atoi(text.c_str());
}

}  // namespace

// Nothing is built here: the view waits for panelView and the rows for SimulationOpenPDE. The
// bundle is held as a raw pointer and is not owned, so it must outlive the panel.
PrintFeaturesPDENT::PrintFeaturesPDENT(vq::host::PDECallback& host,
                                       const vq::bundle::Bundle* bundle)
    : BasePrintPanel(&host),
      host_(host),
      pluginBundle(bundle),
      cacheFolders_(DefaultConstraintCacheFolders()) {}

PrintFeaturesPDENT::~PrintFeaturesPDENT() = default;

// Takes the control over, registers it and returns a raw pointer for later queries. A control that
// has no widget is destroyed here instead and the result is null, so whoever keeps the pointer
// must allow for null.
template <class T>
T* PrintFeaturesPDENT::Add(std::unique_ptr<T> control) {
  if (!control || !control->GetControlPtr()) return nullptr;  // released by the registry
  // The table name is passed on at this moment, so LocalizeTableName must be settled before the
  // first control is added; CreatePanel does that.
  control->setLocalizeTableName(LocalizeTableName);
  T* raw = control.get();
  RunTimeAddNewControl(std::move(control));
  return raw;
}

std::string PrintFeaturesPDENT::Localize(const char* key) const {
  // A table a PPD selects may lack a key; the default table has every key.
  std::string text = LocalizedString(pluginBundle, LocalizeTableName, key);
  // A missing key is reported by a marker text, not by an empty string. When the default table was
  // already the one searched, a second lookup would give the same answer and is skipped.
  if (text == vq::bundle::kNoTranslation && !LocalizeTableName.empty())
    text = LocalizedString(pluginBundle, {}, key);
  return text;
}

// ---- Host-facing operations
// ----------------------------------------------------------------------

vq::ui::Container* PrintFeaturesPDENT::panelView() {
  // The view is loaded on first use. topLevelObjs owns the loaded tree and PrintFeaturesView only
  // borrows it; while the pointer is null, a further call tries the load again.
  if (!PrintFeaturesView) {
    loadNibNamed(kPanelNibName, pluginBundle);
    PrintFeaturesView = topLevelObjs.get();
    syslog(LOG_DEBUG, "PrintFeaturesPDE : panelView - %d", PrintFeaturesView ? 1 : 0);
  }
  return PrintFeaturesView;
}

std::string PrintFeaturesPDENT::panelName() {
  // The table has to be chosen before the title is looked up, because Localize reads
  // LocalizeTableName. A PPD that names no table leaves the present one in force, and the title
  // found by the first call is kept.
  if (auto table = LocalizableTableName(host_.ppdFile())) LocalizeTableName = *table;
  if (!panelName_) panelName_ = Localize(kPDETitleKey);
  return *panelName_;
}

std::string PrintFeaturesPDENT::panelKind() { return kFeaturesPanelKind; }

std::vector<std::string> PrintFeaturesPDENT::supportedPPDOptionKeys() {
  ppd_file_t* ppd = host_.ppdFile();
  if (!ppd) return {};
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, kFeaturesSettingsAttribute, nullptr);
  if (!attr || !attr->value) return {};
  // The attribute's value names the product mode, and the mode decides the key list. No PPD, no
  // attribute, no value or an unknown mode all give an empty list.
  currentProductMode = attr->value;
  auto keys = KeyListForProductMode(currentProductMode);
  if (!keys) return {};
  std::vector<std::string> out;
  // Keys are compared as text and a repeated key is dropped at its second place, so the result
  // keeps the order of the mode's list.
  for (const char* key : *keys)
    if (std::find(out.begin(), out.end(), key) == out.end()) out.emplace_back(key);
  return out;
}

void PrintFeaturesPDENT::willShow() { Open(); }

bool PrintFeaturesPDENT::shouldPrint() {
  // A job can be printed without the panel having been opened. The build then happens here, so
  // that there are rows holding values to write.
  if (bFirstInitializePDE) SimulationOpenPDE();
  if (PrintFeaturesView) SetValueFromUIToControl();
  WriteFeatureTickets();
  WriteAllValues();
  // Tells a following saveValuesAndReturnError that the values are already written, so that it
  // does not write them a second time.
  isShouldPrintCalled = true;
  return true;
}

bool PrintFeaturesPDENT::saveValuesAndReturnError(std::string&) {
  if (PrintFeaturesView && !bFirstInitializePDE) SetValueFromUIToControl();
  // Before the first build there are no rows, so there is nothing to write. The flag is cleared on
  // either path: a save right after a print is skipped once, and the next save writes again.
  if (!isShouldPrintCalled && !bFirstInitializePDE) WriteAllValues();
  isShouldPrintCalled = false;
  return true;
}

bool PrintFeaturesPDENT::restoreValuesAndReturnError(std::string&) { return SimulationOpenPDE(); }

vq::host::SummaryInfo PrintFeaturesPDENT::summaryInfo() {
  // A summary can be asked for without an opening just before it, so the flags are read afresh
  // here.
  RefreshStateFlags();
  return CollectSummary();
}

// ---- Building
// ------------------------------------------------------------------------------------

bool PrintFeaturesPDENT::SimulationOpenPDE() {
  // Builds the panel on the first call and reloads its values on every call that has a PPD.
  // Without a PPD it reports success and leaves bFirstInitializePDE set, so a later call can still
  // build. The only false result comes from a help book that could not be registered during the
  // first pass, and the panel is filled even then.
  ppd_file_t* ppd = host_.ppdFile();
  if (!ppd) return true;
  if (!PrintFeaturesView) panelView();
  int helpError = 0;
  const bool first = bFirstInitializePDE;
  if (first) {
    CreatePanel(PrintFeaturesView);
    SetCurrentPPD(ppd);  // the rows read the PPD's defaults while they are made
    helpError = RegisterMyHelpBook();
    // The table's address is handed over while the table is still empty. BuildConstraintTable
    // later clears and fills the same object, so the address stays good; replacing the member by
    // another object would break that.
    SetxppdPtr(&xppdTable_);
    RefreshStateFlags();
    InitializeUserPane(pluginBundle, ppd);
  }
  SetCurrentPrintSettings(host_.printSettings(), ppd, &host_, host_.printSession());
  if (first) SetUIDataToIniData();
  // The controls take their values first and the widgets show them afterwards. In the other order
  // the widgets would show what the controls held before this pass.
  GetValueFromPreset();
  SetCurrentValueToUI();
  if (!first) {
    conflictRecheck_.Invalidate();  // the values were read again: every row is checked
    UpdateConflictsPanelControlFromPPD(ppd);
  }
  // Cleared last, so that code running during the build still sees the first pass.
  bFirstInitializePDE = false;
  return helpError == 0;
}

// Finds the fixed widgets in the loaded view, adds the panel's own label and group pop-up, and
// resets what the build is going to fill. With a null view all the outlets looked up here are
// null.
void PrintFeaturesPDENT::CreatePanel(vq::ui::Container* view) {
  BasePrintPanel::CreatePanel(view);
  PrintFeaturesView = view;
  if (auto table = LocalizableTableName(host_.ppdFile())) LocalizeTableName = *table;
  FeaturesSetSText = view ? view->outletAs<vq::ui::Label>("FeaturesSetSText") : nullptr;
  printFeatureGroupList = view ? view->outletAs<vq::ui::PopUp>("printFeatureGroupList") : nullptr;
  printFeatureGroupBox = view ? view->outletAs<vq::ui::GroupBox>("printFeatureGroupBox") : nullptr;
  pfPopupButtonTitle = view ? view->outletAs<vq::ui::Label>("pfPopupButtonTitle") : nullptr;
  auto button = [view](const char* outlet) {
    return view ? view->outletAs<vq::ui::Button>(outlet) : nullptr;
  };
  pfSeparatorSetupButton = button("pfSeparatorSetupButton");
  pfTabMarginSetupButton = button("pfTabMarginSetupButton");
  pfTrimmerSetupButton = button("pfTrimmerSetupButton");
  pfBookletMarginSetupButton = button("pfBookletMarginSetupButton");
  pfOffsetStackingSetupButton = button("pfOffsetStackingSetupButton");
  pfNumInSeqSetupButton = button("pfNumInSeqSetupButton");

  auto label = std::make_unique<StaticTextEditControl>();
  label->CreateControl(FeaturesSetSText, nullptr, nullptr, nullptr, vq::prefs::Domain::CurrentUser,
                       nullptr, kGroupListTitleKey);
  FeaturesSetSTextCtrl = Add(std::move(label));
  auto groups = std::make_unique<PFGroupList>();
  groups->CreateControl(printFeatureGroupList, nullptr, nullptr, nullptr,
                        vq::prefs::Domain::CurrentUser);
  printFeatureGroupListCtrl = Add(std::move(groups));

  coversSeparatorKeyArray = KZNCoverSepGroupKeyArray;
  layoutKeyArray = KZNLayoutGroupKeyArray;
  // These lists are only appended to during the build, so they have to start empty. They hold
  // pointers into the PPD and are valid only while that PPD stays open.
  CoverSeparatorRealOptionKeyArray.clear();
  LayoutOptionKeyArray.clear();
  PrintFeaturesMode.clear();
  // The rule lists start empty and get their contents in InitializeUserPane, and only once the
  // product mode is known.
  SavetoMailboxConstrainArray = {};
  SavetoMailboxConstrainAndRestoreArray = {};
  SpecialPageConstrainAndRestoreArray = {};
  WatermarkConstrainAndRestoreArray = {};
  isLayoutPanelExist = false;
  // Rows that have no fixed control ID draw their tags from this counter, while the fixed IDs are
  // passed in by the code that makes the row.
  nextTag_ = kFirstRowTag;
}

bool PrintFeaturesPDENT::GetCurrentProductType(const vq::bundle::Bundle* bundle) {
  ppd_file_t* ppd = host_.ppdFile();
  // The attribute's name is first adapted to the kind of PPD. PrintFeaturesMode is set even if the
  // bundle has no entry for the mode, so callers must go by the result and not by the string being
  // filled.
  const std::string name = FixPPDKeywordAccordingToType(ppd, kFeaturesSettingsAttribute);
  ppd_attr_t* attr = ppd ? ppdFindAttr_ALT(ppd, name.c_str(), nullptr) : nullptr;
  if (!attr || !attr->value) return false;
  PrintFeaturesMode = attr->value;
  return bundle && bundle->HasInfoKey(PrintFeaturesMode);
}

int PrintFeaturesPDENT::InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  if (!GetCurrentProductType(bundle)) {
    // No rows for an unknown mode; the panel's own label and pop-up still get their texts.
    lastBuildResult_ = 1;
    BasePrintPanel::InitializeUserPane(bundle, ppd);
    return 1;
  }
  // These buttons exist in the view whatever the printer offers. One whose keyword the PPD lacks
  // gets no row to stand beside, so it is hidden.
  const std::pair<vq::ui::Button*, const char*> buttons[] = {
      {pfTabMarginSetupButton, "VQTabMarginShiftEx"},
      {pfTrimmerSetupButton, "VQTrimming"},
      {pfSeparatorSetupButton, "VQIntSheet"},
      {pfOffsetStackingSetupButton, "VQJog"}};
  for (const auto& [button, keyword] : buttons)
    if (button && !CheckPPDKeyIsExist(ppd, keyword)) button->setHidden(true);

  SavetoMailboxConstrainArray = kZNMailboxConstrainArray;
  SavetoMailboxConstrainAndRestoreArray = kZNMailboxConstrainAndRestoreDefaultArray;
  SpecialPageConstrainAndRestoreArray = kZNSpecialPageConstrainAndRestoreDefaultArray;
  WatermarkConstrainAndRestoreArray = kZNWatermarkConstrainAndRestoreDefaultArray;

  // This must be settled before AddUserPaneControl runs: the flag decides there whether the layout
  // keys are kept off the ordinary pages and whether a layout page is made.
  const std::string layoutName = FixPPDKeywordAccordingToType(ppd, kLayoutSettingsAttribute);
  ppd_attr_t* layout = ppdFindAttr_ALT(ppd, layoutName.c_str(), nullptr);
  isLayoutPanelExist =
      layout && layout->value && GetAppResourceName(layout->value, 0) == kLayoutPanelMode;

  lastBuildResult_ = AddUserPaneControl(bundle, ppd);
  if (lastBuildResult_ != 0)
    // Rows made before the failure are initialised all the same: no control may stay without its
    // values and then be written out at print time.
    syslog(LOG_WARNING, "PrintFeaturesPDE : no supported option in the PPD (%d)", lastBuildResult_);
  BasePrintPanel::InitializeUserPane(bundle, ppd);
  return lastBuildResult_;
}

// An option gets an ordinary row only if the bundle lists it as supported and nothing has excluded
// it. The exclusion wins when a keyword is in both lists.
bool PrintFeaturesPDENT::BundleLists::Supported(const std::string& keyword) const {
  return std::find(support.begin(), support.end(), keyword) != support.end() &&
         std::find(noSupport.begin(), noSupport.end(), keyword) == noSupport.end();
}

// Uses the same test as the loop in AddPPDOptionToUserPane, so the count that decides on numbered
// titles equals the number of row positions taken. Options of a kind that shows nothing are
// counted too, because they also take a position.
int PrintFeaturesPDENT::GetGroupRealPPDKeyCount(const std::vector<ppd_option_t*>& options,
                                                const BundleLists& lists) {
  return static_cast<int>(std::count_if(options.begin(), options.end(), [&](ppd_option_t* o) {
    return lists.Supported(o->keyword);
  }));
}

int PrintFeaturesPDENT::AddUserPaneControl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // A result of 0 does not prove that rows were made: the early exits here return it as well,
  // before any page or constraint table exists.
  if (!bundle || !ppd) return 0;
  auto modeEntry = bundle->InfoStringArrays(PrintFeaturesMode);
  auto support = bundle->InfoStringArray(kSupportedKeysInfoKey);
  if (!modeEntry) return 0;
  if (!support) {
    // Without the support list no option is known to be supported; nothing is shown.
    syslog(LOG_ERR, "PrintFeaturesPDE : the bundle has no %s list", kSupportedKeysInfoKey);
    return 0;
  }
  BundleLists lists;
  lists.support = *support;
  // An entry that is not the one-element array still keeps the built-in pages' options off the
  // ordinary pages.
  if (modeEntry->size() == 1) lists.noSupport = (*modeEntry)[0];
  // The covers and separator page places these two itself. Left out of the exclusions, they could
  // get a second row on an ordinary page.
  if (CheckPPDKeyIsExist(ppd, "VQIntSheet")) {
    lists.noSupport.emplace_back("VQIntCoverSheet");
    lists.noSupport.emplace_back("VQIntBackCoverSheet");
  }
  if (isLayoutPanelExist)
    for (const char* key : KZNLayoutGroupKeyArray) lists.noSupport.emplace_back(key);

  // Group texts come in the PPD's own encoding. They are converted once here, since the general
  // pass compares them and the later pass also shows them as titles.
  vq::text::Encoding encoding{};
  GetCFStringEncodingFromPPD(ppd, encoding);
  struct Group {
    std::optional<std::string> text;
    std::vector<ppd_option_t*> options;
  };
  std::vector<Group> groups;
  for (int g = 0; g < ppd->num_groups; ++g) {
    ppd_group_t& group = ppd->groups[g];
    Group entry{vq::text::DecodeToUtf8(group.text, encoding), {}};
    // The options are borrowed by address from the PPD, so its groups must not be freed or
    // reallocated while the rows are being made.
    for (int o = 0; o < group.num_options; ++o) entry.options.push_back(&group.options[o]);
    groups.push_back(std::move(entry));
  }

  // The counter is the next free page, starting at 0, and one title is pushed for each page
  // opened, which keeps titles and page numbers in step. If the general options fill pages 0 and
  // 1, AddPPDOptionToUserPane returns 1 and the next step starts at page 2.
  int counter = 0;
  int total = 0;
  // 1. General page(s): the "General" and "Extra" groups together.
  generalOptions_.clear();
  GeneralGroupOptionArray.clear();
  for (const Group& group : groups) {
    if (!IsGeneralGroupText(group.text)) continue;
    for (ppd_option_t* option : group.options) {
      generalOptions_.push_back(option);
      GeneralGroupOptionArray.emplace_back(option->keyword);
    }
  }
  const int generalCount = GetGroupRealPPDKeyCount(generalOptions_, lists);
  total += generalCount;
  if (generalCount > 0)
    counter = AddPPDOptionToUserPane(Localize(kGeneralGroupTextKey), generalOptions_, lists, 0,
                                     generalCount, true, ppd) +
              1;

  // 2. Covers and separator.
  if (CheckPPDKeyIsExist(ppd, "VQIntSheet")) {
    // Only keys the PPD really has are kept, in the order of the key array, and that order becomes
    // the order of the rows. If none is found, no title is pushed and no page number is used up.
    for (const char* key : coversSeparatorKeyArray)
      if (ppd_option_t* option = ppdFindOption(ppd, key))
        CoverSeparatorRealOptionKeyArray.push_back(option);
    if (!CoverSeparatorRealOptionKeyArray.empty()) {
      AllGroupNameStrArray.push_back(Localize(kCoversSeparatorTitleKey));
      CreateCoversSepControl(ppd, counter);
      ++counter;
    }
  }

  // 3. Layout (booklet).
  if (CheckPPDKeyIsExist(ppd, "VQSignature") && isLayoutPanelExist) {
    // Collected in key order, though CreateLayoutControl places the pop-ups ahead of the check
    // boxes whatever their order here.
    for (const char* key : layoutKeyArray)
      if (ppd_option_t* option = ppdFindOption(ppd, key)) LayoutOptionKeyArray.push_back(option);
    if (!LayoutOptionKeyArray.empty()) {
      AllGroupNameStrArray.push_back(Localize(kLayoutTitleKey));
      CreateLayoutControl(ppd, counter);
      ++counter;
    }
  }

  // 4. One or more pages per other group, in PPD order.
  for (const Group& group : groups) {
    const int count = GetGroupRealPPDKeyCount(group.options, lists);
    if (IsGeneralGroupText(group.text)) {
      total += count;  // counted again, as the general page already did
      continue;
    }
    total += count;
    if (count > 0)
      counter =
          AddPPDOptionToUserPane(*group.text, group.options, lists, counter, count, false, ppd) + 1;
  }

  // 5. Advanced features.
  if (std::any_of(kAdvancedFeatureKeys.begin(), kAdvancedFeatureKeys.end(),
                  [ppd](const char* key) { return CheckPPDKeyIsExist(ppd, key); })) {
    AllGroupNameStrArray.push_back(Localize(kAdvancedFeaturesTitleKey));
    CreateAdvancedFeaturesControl(ppd, counter);
  }

  // 6. The extended-constraint table, once, for every row made above.
  BuildConstraintTable(ppd);
  // The total is only compared with 0, so counting the general groups twice does no harm. The
  // built-in pages add nothing to it: a PPD whose only usable options are on those pages gets the
  // error code although its rows exist, and InitializeUserPane goes on to initialise them.
  return total == 0 ? kNoSupportedKeywordErr : 0;
}

void PrintFeaturesPDENT::BuildConstraintTable(ppd_file_t* ppd) {
  // The re-check's index was made from the table being replaced.
  conflictRecheck_.Invalidate();
  xppdTable_.clear();
  // A cache that can be read replaces the scan of the PPD; the other outcomes end in
  // FillXConstraintTable below. After a refused or unreadable cache the table is cleared once
  // more, so nothing from the failed read can mix with the PPD's own constraints.
  switch (ReadConstraintCache(ppd, xppdTable_, kConstraintSectionName, cacheFolders_)) {
    case CacheReadResult::kRead:
      return;
    case CacheReadResult::kNoAttribute:
      break;
    case CacheReadResult::kRefused:
    case CacheReadResult::kUnreadable:
      // The panel still knows its constraints: they come from the PPD itself.
      xppdTable_.clear();
      break;
  }
  FillXConstraintTable(ppd, &xppdTable_, znPPDKeywordList);
}

int PrintFeaturesPDENT::AddPPDOptionToUserPane(const std::string& title,
                                               const std::vector<ppd_option_t*>& options,
                                               const BundleLists& lists, int groupNo, int realCount,
                                               bool generalGroup, ppd_file_t*) {
  // The function returns the last page it used, not the next free one, so its callers add 1.
  // General pages are numbered even when there is just one, while another group's title gets a
  // number only if its rows need more than one page.
  int page = groupNo;
  AllGroupNameStrArray.push_back(generalGroup || realCount > kMaxControlInPanel ? title + " 1"
                                                                                : title);
  int position = 0;
  int pageInGroup = 1;
  for (ppd_option_t* option : options) {
    if (!lists.Supported(option->keyword)) continue;  // takes no position
    // The position counts the rows of the whole group, and the test runs before a row is placed. A
    // group that exactly fills a page therefore opens no empty second one; the next row would open
    // it, with the title ending in 2, and would land at index 0.
    if (position > 0 && position % kMaxControlInPanel == 0) {
      ++page;
      ++pageInGroup;
      AllGroupNameStrArray.push_back(title + " " + std::to_string(pageInGroup));
    }
    AddOrdinaryRow(option, position % kMaxControlInPanel, page);
    ++position;
  }
  return page;
}

// Makes one row from a title label and a pop-up list. The label comes first because the list is
// given a pointer to it. A tag of 0 asks for the next running number, and a positive one is used
// as it stands. The result is null without a toolkit or when the list got no widget.
template <class T>
T* PrintFeaturesPDENT::AddListRow(const char* keyword, int index, int page, int totalWidth,
                                  const PopupIniData* ini, const ConstrainInfo* rules,
                                  const AccessInfo* access, int tag) {
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit) return nullptr;
  // The grid sizes the title column from the titles themselves, so no title is measured here
  // (measuring shapes the text: a tenth of building a page of rows).
  const int titleLength = 0;
  auto label = std::make_unique<PPDStaticTextCtrlExt>();
  label->CreateControl(*toolkit, pfPopupButtonTitle, keyword, titleLength, Place(index, page),
                       NextTag());
  PPDStaticTextCtrlExt* titleCtrl = Add(std::move(label));
  auto list = std::make_unique<T>();
  list->CreateControl(*toolkit, keyword, ini, rules, access, vq::prefs::Domain::CurrentUser,
                      totalWidth, titleLength, titleCtrl, Place(index, page),
                      tag > 0 ? tag : NextTag());
  T* raw = Add(std::move(list));
  AddKeyword(keyword);
  return raw;
}

void PrintFeaturesPDENT::AddOrdinaryRow(ppd_option_t* option, int index, int page) {
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit) return;
  const char* keyword = option->keyword;
  // The PPD's kind of option decides the control: a pick-one option becomes a pop-up and a boolean
  // one a check box. Only the eject options need a list type and an access record of their own,
  // and their pointer is kept.
  if (option->ui == PPD_UI_PICKONE) {
    if (std::strcmp(keyword, "VQEjectOptions") == 0)
      pEjectOptionsListCtrlPtr =
          AddListRow<PFEjectOptionsListCtrl>(keyword, index, page, kPopUpCtrlTotalWidth, nullptr,
                                             nullptr, &EjectOptionsListAccessInfo, 0);
    else
      AddListRow<PFList>(keyword, index, page, kPopUpCtrlTotalWidth, nullptr, nullptr, nullptr, 0);
  } else if (option->ui == PPD_UI_BOOLEAN) {
    auto box = std::make_unique<PFCheckBox>();
    box->CreateControl(*toolkit, keyword, nullptr, nullptr, nullptr, vq::prefs::Domain::CurrentUser,
                       Place(index, page), NextTag());
    Add(std::move(box));
    AddKeyword(keyword);
  }
  // Any other kind of option takes its row and shows nothing.
}

std::unique_ptr<vq::ui::Container> PrintFeaturesPDENT::LoadWindowLayout(const char* name) {
  // A null result means that the toolkit, the layout file or a successful load was lacking, and
  // the reason is logged. The separator and tab margin code then goes without the window and still
  // makes the rest of its page.
  vq::ui::Toolkit* toolkit = GetToolkit();
  auto path = pluginBundle ? pluginBundle->ResourcePath(name, "ui") : std::nullopt;
  if (!toolkit || !path) {
    syslog(LOG_ERR, "PrintFeaturesPDE : no layout %s", name);
    return nullptr;
  }
  std::string error;
  auto layout = toolkit->loadLayout(path->string(), error);
  if (!layout) syslog(LOG_ERR, "PrintFeaturesPDE : %s", error.c_str());
  return layout;
}

template <class T>
T* PrintFeaturesPDENT::AddSetupButton(vq::ui::Button* button, const char* titleKey, int index,
                                      int page, int ctrlTag) {
  // The button comes from the loaded view and is not created here; the control ties it to a row
  // and page inside the group box. A view without that button gives null and registers nothing.
  if (!button) return nullptr;
  auto control = std::make_unique<T>();
  control->CreateControl(button, titleKey, index, page, printFeatureGroupBox, ctrlTag);
  return Add(std::move(control));
}

void PrintFeaturesPDENT::CreateCoversSepControl(ppd_file_t*, int page) {
  int index = 0;
  for (ppd_option_t* option : CoverSeparatorRealOptionKeyArray) {
    const std::string keyword = option->keyword;
    if (keyword == "VQIntCoverSheet") {
      AddListRow<PFCoverList>(option->keyword, index, page, kPopUpCtrlTotalWidth, nullptr, nullptr,
                              nullptr, IntCoverListCtrlID);
    } else if (keyword == "VQIntBackCoverSheet") {
      AddListRow<PFCoverList>(option->keyword, index, page, kPopUpCtrlTotalWidth, nullptr, nullptr,
                              nullptr, IntBackCoverListCtrlID);
    } else if (keyword == "VQIntSheet") {
      pfSeparatorListCtrlPtr = AddListRow<PFListExt>(
          option->keyword, index, page, kTabMarginCtrlTotalWidth, &PFListIniData,
          &SeparatorListCtrlCnstrnInfo, &SeparatorListAccessInfo, IntSheetListCtrlID);
      // The window is made once. Its raw pointer is taken before the move, because the unique_ptr
      // is empty afterwards and the registry is then the owner.
      if (!separatorWnd_)
        if (auto layout = LoadWindowLayout(kSeparatorWndNibName)) {
          auto window = std::make_unique<PFSeparatorWnd>(std::move(layout), kSeparatorWndTitleKey);
          separatorWnd_ = window.get();
          RunTimeAddNewWindow(std::move(window));
        }
      AddSetupButton<PFSepSetupButton>(pfSeparatorSetupButton, kSetupButtonTextKey, index, page);
    } else if (keyword == "VQIntSheetMediaType") {
      // AddListRow can return null, so the list of related keywords is set only on a list that was
      // really made.
      if (auto* list =
              AddListRow<PFCoverTypeList>(option->keyword, index, page, kPopUpCtrlTotalWidth,
                                          &PFListIniData, nullptr, nullptr, 0))
        list->SetBringList(coverTypeListBringConsArray);
    }
    // The row is used up even if no branch made a control for the keyword, so row positions follow
    // the key list exactly.
    ++index;
  }
}

void PrintFeaturesPDENT::CreateLayoutControl(ppd_file_t*, int page) {
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit) return;
  // The index runs on through both loops: two pop-ups and one check box take rows 0, 1 and 2, and
  // the margin box then takes row 3. An option of another kind is skipped without using a row,
  // unlike on the ordinary pages.
  int index = 0;
  for (ppd_option_t* option : LayoutOptionKeyArray) {
    if (option->ui != PPD_UI_PICKONE) continue;
    const bool signature = std::strcmp(option->keyword, "VQSignature") == 0;
    AddListRow<PFList>(option->keyword, index++, page, kPopUpCtrlTotalWidth, nullptr,
                       signature ? &BookletSelectionListCnstrnInfo : nullptr, nullptr, 0);
  }
  for (ppd_option_t* option : LayoutOptionKeyArray) {
    if (option->ui != PPD_UI_BOOLEAN) continue;
    auto box = std::make_unique<PFCheckBox>();
    box->CreateControl(*toolkit, option->keyword, nullptr, nullptr, nullptr,
                       vq::prefs::Domain::CurrentUser, Place(index++, page), NextTag());
    Add(std::move(box));
    AddKeyword(option->keyword);
  }
  // This switch has no PPD keyword behind it, so it is not passed to AddKeyword. The setup button
  // below is given the same index and so shares its row.
  auto margin = std::make_unique<PFNonPPDCheckBox>();
  margin->CreateControl(*toolkit, &BookletMarginCheckboxIniData, &BookletMarginShiftListCnstrnInfo,
                        &BookletMarginSwitchAccessInfo, vq::prefs::Domain::CurrentUser,
                        Place(index, page), BookletMarginCheckBoxCtrlID);
  pfBookletMarginCheckBoxPtr = Add(std::move(margin));
  AddSetupWindow<PFBookletMarginWnd>(bookletMarginWnd_, kBookletMarginWndNibName,
                                     kBookletMarginWndTitleKey);
  AddSetupButton<PFBookletSetupButton>(pfBookletMarginSetupButton, kSetupButtonTextKey, index, page,
                                       BookletMarginSetupBtnCtrlID);
}

void PrintFeaturesPDENT::CreateAdvancedFeaturesControl(ppd_file_t* ppd, int page) {
  vq::ui::Toolkit* toolkit = GetToolkit();
  if (!toolkit) return;
  // The index moves on only for a feature the PPD has, so the rows close up without gaps.
  int index = 0;
  // The index is captured by reference and read when the switch is made. It may be raised only
  // after both the switch and its setup button are placed, or the two would end up on different
  // rows.
  auto addSwitch = [&](const char* keyword, const CheckBoxIniData* ini, const ConstrainInfo* rules,
                       const AccessInfo* access) {
    auto box = std::make_unique<PFCheckBoxExt>();
    box->CreateControl(*toolkit, keyword, ini, rules, access, vq::prefs::Domain::CurrentUser,
                       Place(index, page), NextTag());
    AddKeyword(keyword);
    return Add(std::move(box));
  };
  if (CheckPPDKeyIsExist(ppd, "VQTabMarginShiftEx")) {
    pfTabMarginCheckBoxPtr = addSwitch("VQTabMarginShiftEx", &TabMarginCheckboxIniData,
                                       &TabMarginShiftListCnstrnInfo, &TabMarginSwitchAccessInfo);
    if (!tabMarginWnd_)
      if (auto layout = LoadWindowLayout(kTabMarginWndNibName)) {
        auto window = std::make_unique<PFTabMarginWnd>(std::move(layout), kTabMarginWndTitleKey);
        tabMarginWnd_ = window.get();
        RunTimeAddNewWindow(std::move(window));
      }
    AddSetupButton<PFTabSetupButton>(pfTabMarginSetupButton, kShiftButtonTextKey, index, page);
    ++index;
  }
  if (CheckPPDKeyIsExist(ppd, "VQTabNumberInSequence")) {
    pfNumInSequenceCheckBoxPtr =
        addSwitch("VQTabNumberInSequence", &NumInSequenceCheckboxIniData, &NumInSequenceCnstrnInfo,
                  &NumInSequenceSwitchAccessInfo);
    AddSetupWindow<PFNumInSequenceWnd>(numInSeqWnd_, kNumInSequenceWndNibName,
                                       kNumInSequenceWndTitleKey);
    AddSetupButton<PFNumInSeqButton>(pfNumInSeqSetupButton, kNumInSequenceButtonTextKey, index,
                                     page);
    ++index;
  }
  if (CheckPPDKeyIsExist(ppd, "VQJog")) {
    pOffsetStackingListCtrlPtr = AddListRow<PFOffsetStackingListCtrl>(
        "VQJog", index, page, kPopUpCtrlTotalWidthWithButton, &PFListIniData,
        &OffsetStackingListCtrlCnstrnInfo, &OffsetStackingListAccessInfo, OffsetStackingListCtrlID);
    // Both windows are made in advance although the row has a single button, because the choice
    // between them depends on the value selected later; SetupWindowFor makes it.
    AddSetupWindow<PFOffsetStackingPagesWnd>(offsetPagesWnd_, kOffsetStackingPagesWndNibName,
                                             kOffsetStackingPagesWndTitleKey);
    AddSetupWindow<PFOffsetStackingUnitsWnd>(offsetUnitsWnd_, kOffsetStackingUnitsWndNibName,
                                             kOffsetStackingUnitsWndTitleKey);
    AddSetupButton<PFOffsetStackingButton>(pfOffsetStackingSetupButton,
                                           kOffsetStackingButtonTextKey, index, page,
                                           OffsetStackingSetupBtnCtrlID);
    ++index;
  }
  // The keyword can be a pick-one or a boolean option, and only the pointer for the form found is
  // set here. IsTrimmer looks at the check box and getTrimmerListValue at the list, so neither
  // alone covers both forms.
  if (ppd_option_t* trimming = ppdFindOption(ppd, "VQTrimming")) {
    if (trimming->ui == PPD_UI_PICKONE)
      pfTrimmerListCtrlPtr = AddListRow<KPFTRIMMERLISTCTRL>(
          "VQTrimming", index, page, kPopUpCtrlTotalWidthWithButton, &PFListIniData,
          &TrimmerListCtrlCnstrnInfo, &TrimmerSelectAccessInfo, TrimmerListCtrlID);
    else if (trimming->ui == PPD_UI_BOOLEAN)
      pfTrimmerCheckBoxPtr = addSwitch("VQTrimming", &TrimmerCheckboxIniData, &TrimmerCnstrnInfo,
                                       &TrimmerSwitchAccessInfo);
    // Registered in this order: the trimmer window writes before the three-edge window.
    AddSetupWindow<PFTrimmerWnd>(trimmerWnd_, kTrimmerWndNibName, kTrimmerWndTitleKey);
    AddSetupWindow<PFTrimmerTopLowerWnd>(trimmerTopLowerWnd_, kTrimmerTopLowerWndNibName,
                                         kTrimmerTopLowerWndTitleKey);
    AddSetupButton<PFTrimmerSetupButton>(pfTrimmerSetupButton, kShiftButtonTextKey, index, page);
  }
}

// ---- Queries
// -------------------------------------------------------------------------------------

PopupWinInPanel* PrintFeaturesPDENT::SetupWindowFor(SetupWindowKind kind) {
  // Turns a kind of setup window into the window itself. The result can be null, as for a window
  // that was never made, so callers have to test it.
  switch (kind) {
    case SetupWindowKind::Separator:
      return getSepWnd();
    case SetupWindowKind::TabMargin:
      return getTabMarginWnd();
    case SetupWindowKind::BookletMargin:
      return getBookletMarginWnd();
    case SetupWindowKind::NumInSeq:
      return getNumInSeqWnd();
    case SetupWindowKind::OffsetStacking:
      // The value is the one-based position in the list: the item at index 3 gives 4 and the pages
      // window, the item at index 4 gives 5 and the units window. Other choices have no window.
      switch (getOffsetStackingValue()) {
        case 4:
          return getOffsetStackingPagesWnd();
        case 5:
          return getOffsetStackingUnitsWnd();
        default:
          return nullptr;
      }
    case SetupWindowKind::OffsetStackingAny:
      // This kind ignores the selection and settles for whichever window exists, the pages window
      // first.
      return getOffsetStackingPagesWnd() ? getOffsetStackingPagesWnd()
                                         : getOffsetStackingUnitsWnd();
    case SetupWindowKind::Trimmer:
      return getTrimmerWnd();
    case SetupWindowKind::TrimmerTopLower:
      return getTrimmerTopLowerWnd();
  }
  return nullptr;
}

namespace {

// A switch is on as the summary shows it, so a setup window's values are listed exactly while
// its switch reads On there, also before the panel stores the box.
template <typename Box>
bool ShownOn(Box* box) {
  // A null pointer means the switch was not made for this PPD, and that counts as off.
  return box && box->ShownOn();
}

int SelectedItem(BaseControl* control) {
  // Positions count from 1, which leaves 0 for a missing control or one whose widget is not a
  // pop-up.
  auto* list = control ? dynamic_cast<vq::ui::PopUp*>(control->GetControlPtr()) : nullptr;
  return list ? list->selectedIndex() + 1 : 0;
}

}  // namespace

bool PrintFeaturesPDENT::IsSeparatorOff() {
  // A panel without the separator list answers false, whereas a list that has no value block yet
  // answers true.
  if (!pfSeparatorListCtrlPtr) return false;
  const std::uint8_t* block = pfSeparatorListCtrlPtr->GetControlBlkPtr();
  if (!block) return true;
  std::int32_t value = 0;
  // The block is a plain byte pointer, so the number is copied out rather than read through a
  // cast, which could break alignment and aliasing rules. The block must hold at least four bytes.
  std::memcpy(&value, block, sizeof value);
  return value == 1;
}

bool PrintFeaturesPDENT::IsTabMarginShift() { return ShownOn(pfTabMarginCheckBoxPtr); }
bool PrintFeaturesPDENT::IsTrimmer() { return ShownOn(pfTrimmerCheckBoxPtr); }
bool PrintFeaturesPDENT::IsBookletMarginShift() { return ShownOn(pfBookletMarginCheckBoxPtr); }
bool PrintFeaturesPDENT::IsNumberInSequence() { return ShownOn(pfNumInSequenceCheckBoxPtr); }

bool PrintFeaturesPDENT::IsOffsetStacking() {
  // Reads the block from GetValueFromUIDataBlk, where IsSeparatorOff uses the control's own block.
  // No list gives false and a list without a block gives true; otherwise only 4 and 5 count, the
  // two values that have a setup window.
  if (!pOffsetStackingListCtrlPtr) return false;
  const std::uint8_t* block = pOffsetStackingListCtrlPtr->GetValueFromUIDataBlk();
  if (!block) return true;
  std::int32_t value = 0;
  std::memcpy(&value, block, sizeof value);
  return value == 4 || value == 5;
}

int PrintFeaturesPDENT::getOffsetStackingValue() {
  return SelectedItem(pOffsetStackingListCtrlPtr);
}
int PrintFeaturesPDENT::getTrimmerListValue() { return SelectedItem(pfTrimmerListCtrlPtr); }

bool PrintFeaturesPDENT::IsJobTypeMailbox() {
  vq::host::PrintSettings* settings = host_.printSettings();
  auto value = settings ? settings->GetValue(kPrintTypeTicketKey) : std::nullopt;
  // Without settings or without the ticket the answer is false. The ticket's text is compared by
  // its leading number, so trailing characters do not matter.
  return value && LeadingInteger(*value) == kPrintTypeMailbox;
}

bool PrintFeaturesPDENT::IsSpecialPage() {
  vq::host::PrintSettings* settings = host_.printSettings();
  auto value = settings ? settings->GetValue(kSpecialPageRecordCountTicket) : std::nullopt;
  // A count of 0 and a text that does not start with a number both mean no special page.
  return value && LeadingInteger(*value) > 0;
}

bool PrintFeaturesPDENT::IsWatermark() {
  vq::host::PrintSettings* settings = host_.printSettings();
  auto value = settings ? settings->GetValue(kWMARKNameTicket) : std::nullopt;
  // An empty name counts as no watermark, just like an absent ticket.
  return value && !value->empty();
}

void PrintFeaturesPDENT::RefreshStateFlags() {
  // The conflict re-check takes these three members as they stand, so a change in the print
  // settings reaches it only after this function has run.
  isPrintTypeSavetoMailbox = IsJobTypeMailbox();
  isSpecialPage = IsSpecialPage();
  isWatermark = IsWatermark();
}

int PrintFeaturesPDENT::Open() {
  RefreshStateFlags();
  return BasePrintPanel::Open();
}

void PrintFeaturesPDENT::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  // With the incremental check switched off the base class does the work. The index is dropped as
  // well, so that a later incremental run does not build on results from before this one.
  if (!incrementalRecheck_) {
    conflictRecheck_.Invalidate();
    BasePrintPanel::UpdateConflictsPanelControlFromPPD(ppd);
    return;
  }
  // Besides the rows themselves, the check gets the paper selection and the three state flags,
  // gathered afresh for each run.
  const ConflictRecheck::PanelInputs inputs{
      PaperSelection::FromSettings(GetCurrentPMPrintSettings()),
      {isPrintTypeSavetoMailbox, isSpecialPage, isWatermark}};
  conflictRecheck_.Run(ppd, Getxppd(), fCtrlGroupArray, inputs);
}

void PrintFeaturesPDENT::SetValueFromUIToControl() {
  // The flags are refreshed before the base class moves the widget values into the controls, so
  // anything that consults them during that pass sees the current job.
  RefreshStateFlags();
  BasePrintPanel::SetValueFromUIToControl();
}

// ---- Writing
// -------------------------------------------------------------------------------------

void PrintFeaturesPDENT::WriteFeatureTickets() {
  vq::host::PrintSettings* settings = host_.printSettings();
  ppd_file_t* ppd = host_.ppdFile();
  if (!settings) return;
  // Given print settings, both tickets are written either way, as "true" or "false", so a value
  // from an earlier job cannot linger. Without a PPD both become "false". The attribute must read
  // exactly "True" to count.
  const std::string coilName = FixPPDKeywordAccordingToType(ppd, kCoilPunchFaceAttribute);
  ppd_attr_t* coil = ppd ? ppdFindAttr_ALT(ppd, coilName.c_str(), nullptr) : nullptr;
  const bool coilFace = coil && coil->value && std::strcmp(coil->value, "True") == 0;
  SetCStringToTicket(settings, coilFace ? "true" : "false", kCoilPunchFaceTicket, false);

  // One matching media key is enough, and later keys never reset the flag. The match is on part of
  // the choice name and is case-sensitive: "TabbedA" would count and "tabbed" would not.
  bool tabbed = false;
  for (const char* key : ppdKeyArrayMediaType) {
    ppd_choice_t* marked = ppd ? ppdFindMarkedChoice(ppd, key) : nullptr;
    if (marked && (std::strstr(marked->choice, "Tabbed") || std::strstr(marked->choice, "Coating")))
      tabbed = true;
  }
  SetCStringToTicket(settings, tabbed ? "true" : "false", kFeaturesMediaTypeTabTicket, false);
}

// Writes what the controls hold, not what the widgets show. Both callers therefore run
// SetValueFromUIToControl first when there is a view.
bool PrintFeaturesPDENT::WriteAllValues() { return SetValueToTicket(host_.printSettings(), false); }

VQ_PDE_END
