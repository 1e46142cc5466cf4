// The static tables that steer the Print Features panel: the built-in groups' keyword lists, the
// lock lists, the media-type options, the control IDs of the special rows and their descriptor
// records, the row layout constants and the ticket keys. The product modes and their key lists
// live with the shared utilities (pde/ProductModes.h), since the cache-file tool needs them too.
#pragma once

#include <span>
#include <string_view>

#include "pde/ProductModes.h"
#include "pde/controls/Descriptors.h"
#include "pde/controls/RowLayout.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// ---- Keyword lists ---------------------------------------------------------------------------

using KeywordList = std::span<const char* const>;

// The covers-and-separator page and the layout (booklet) page, in row order.
extern const KeywordList KZNCoverSepGroupKeyArray;
extern const KeywordList KZNLayoutGroupKeyArray;

// Disabled while the print type is mailbox.
extern const KeywordList kZNMailboxConstrainArray;
// Disabled and reset to the default while the print type is mailbox, special pages are set or a
// watermark is set.
extern const KeywordList kZNMailboxConstrainAndRestoreDefaultArray;
extern const KeywordList kZNSpecialPageConstrainAndRestoreDefaultArray;
extern const KeywordList kZNWatermarkConstrainAndRestoreDefaultArray;

// The options whose marked choice may be tabbed or coated paper.
extern const KeywordList ppdKeyArrayMediaType;

// The options that make the advanced features page.
extern const KeywordList kAdvancedFeatureKeys;

// True when `keyword` is in `list` (exact, case-sensitive).
bool ListHasKeyword(KeywordList list, std::string_view keyword);

// The interposer rule: while the interposer tray is in use this choice of this option is out.
struct InterposerConstrainInfo {
  const char* keyword;
  const char* choice;
};
extern const InterposerConstrainInfo Tray8InterposerConstrainInfo;

// ---- Product mode and PPD attributes -----------------------------------------------------------

inline constexpr const char* kLayoutSettingsAttribute = "VQXLayoutSettings";
inline constexpr const char* kCDFSettingAttribute = "VQXCDFSetting";
inline constexpr const char* kCoilPunchFaceAttribute = "VQCoilPunchFace";
inline constexpr const char* kLocalizableFileIndexAttribute = "VQLocalizableFileIndex";
inline constexpr const char* kLayoutPanelMode = "Default00";
inline constexpr const char* kFeaturesBundleID = "com.velmora.rk.pdf15.nt.pde.Features";
inline constexpr const char* kFeaturesPanelKind = "com.velmora.rk.pdf15.nt.pde.PrintFeaturesKind";
inline constexpr const char* kSupportedKeysInfoKey = "PMPPDKeysSupported";
inline constexpr const char* kPanelNibName = "VQPrintFeature";
inline constexpr const char* kConstraintSectionName = "PrintFeaturePDE";
// The help pages every installation must carry.
inline constexpr const char* kRequiredHelpPages[] = {"SpecifyPosition", "TabMarginShift"};
inline constexpr const char* kMarginsHelpPrefix = "Margins_";
// The error of a build that found no supported option at all.
inline constexpr int kNoSupportedKeywordErr = -9530;

// ---- Control IDs -----------------------------------------------------------------------------

extern const ControlID TabMarginSetupBtnCtrlID;       // 101
extern const ControlID SeparatorSetupBtnCtrlID;       // 102
extern const ControlID IntCoverListCtrlID;            // 103
extern const ControlID IntBackCoverListCtrlID;        // 104
extern const ControlID IntSheetListCtrlID;            // 105
extern const ControlID BookletMarginCheckBoxCtrlID;   // 106
extern const ControlID BookletMarginSetupBtnCtrlID;   // 107
extern const ControlID OffsetStackingSetupBtnCtrlID;  // 108
extern const ControlID OffsetStackingListCtrlID;      // 109
extern const ControlID NumInSequenceSetupBtnCtrlID;   // 111
extern const ControlID TrimmerSetupBtnCtrlID;         // 112
extern const ControlID TrimmerListCtrlID;             // 113
// Tags of the panel's own widgets and the first tag of the rows made in code.
inline constexpr int kGroupLabelTag = 1;
inline constexpr int kGroupListTag = 2;
inline constexpr int kGroupBoxTag = 3;
inline constexpr int kTitleTemplateTag = 4;
inline constexpr int kFirstRowTag = 1000;

// ---- Layout constants (group-box coordinates, origin at the bottom) --------------------------

inline constexpr int titleHoffset = 5;
inline constexpr int kControlDistance = 8;
inline constexpr int kControlTopOffset = -20;
inline constexpr int kMaxControlInPanel = 6;
inline constexpr int kPopUpCtrlTotalWidth = 368;
inline constexpr int kPopUpCtrlTotalWidthWithButton = 245;
inline constexpr int kTabMarginCtrlTotalWidth = 220;
inline constexpr int kButtonCtrlWidth = 122;
inline constexpr int kButtonCtrlHeight = 25;
inline constexpr int kButtonHoffset = 240;
inline constexpr int kCheckBoxWidth = 300;
inline constexpr int kNonPPDCheckBoxWidth = 250;
extern const PPDCtrlPositionData pfCtrlPositionData;

// ---- Descriptor records of the special rows ------------------------------------------------

extern const PopupIniData PFListIniData;
extern const CheckBoxIniData TabMarginCheckboxIniData;
extern const CheckBoxIniData TrimmerCheckboxIniData;
extern const CheckBoxIniData NumInSequenceCheckboxIniData;
extern const CheckBoxIniData BookletMarginCheckboxIniData;

extern const ConstrainInfo SeparatorListCtrlCnstrnInfo;
extern const ConstrainInfo TabMarginShiftListCnstrnInfo;
extern const ConstrainInfo NumInSequenceCnstrnInfo;
extern const ConstrainInfo OffsetStackingListCtrlCnstrnInfo;
extern const ConstrainInfo TrimmerListCtrlCnstrnInfo;
extern const ConstrainInfo TrimmerCnstrnInfo;
extern const ConstrainInfo BookletSelectionListCnstrnInfo;
extern const ConstrainInfo BookletMarginShiftListCnstrnInfo;

// The cover media-type list is usable only while one of these selects the bypass tray.
extern const std::span<const ControlID* const> coverTypeListBringConsArray;
inline constexpr const char* kBypassTrayChoice = "MSI";

extern const AccessInfo SeparatorListAccessInfo;
extern const AccessInfo BookletMarginSwitchAccessInfo;
extern const AccessInfo TabMarginSwitchAccessInfo;
extern const AccessInfo NumInSequenceSwitchAccessInfo;
extern const AccessInfo OffsetStackingListAccessInfo;
extern const AccessInfo TrimmerSelectAccessInfo;
extern const AccessInfo TrimmerSwitchAccessInfo;
extern const AccessInfo EjectOptionsListAccessInfo;

// ---- Ticket keys -------------------------------------------------------------------------------

#define VQ_FEATURES_TICKET(name) VQ_JOB_OPTION_KEY(name)
inline constexpr const char* kCoilPunchFaceTicket = VQ_FEATURES_TICKET("CoilPunchFaceTicket");
inline constexpr const char* kFeaturesMediaTypeTabTicket =
    VQ_FEATURES_TICKET("featuresMediaTypeTabTicket");
inline constexpr const char* kPrintTypeTicketKey = VQ_FEATURES_TICKET("PrintTypeTicketKey");
inline constexpr const char* kSpecialPageRecordCountTicket =
    VQ_FEATURES_TICKET("SpecialPageRecordCountTicket");
inline constexpr const char* kWMARKNameTicket = VQ_FEATURES_TICKET("WMARKNameTicket");
inline constexpr const char* kPageSizeArrayTicket = VQ_FEATURES_TICKET("pageSizeArrayTicket");
inline constexpr const char* kMediaTypeArrayTicket = VQ_FEATURES_TICKET("mediaTypeArrayTicket");
inline constexpr const char* kMediaColorArrayTicket = VQ_FEATURES_TICKET("mediaColorArrayTicket");
inline constexpr const char* kWhetherInterposerTicket =
    VQ_FEATURES_TICKET("whetherInterposerTicket");
inline constexpr const char* kSeparatorPageListTicket =
    VQ_FEATURES_TICKET("SeparatorPageListTicket");
inline constexpr const char* kBookletMarginSwitchTicket =
    VQ_FEATURES_TICKET("BookletMarginSwitchTicket");
inline constexpr const char* kTabMarginSwitchTicket = VQ_FEATURES_TICKET("TabMarginSwitchTicket");
inline constexpr const char* kNumInSequenceSwitchTicket =
    VQ_FEATURES_TICKET("NumInSequenceSwitchTicket");
inline constexpr const char* kOffsetStackingListTicket =
    VQ_FEATURES_TICKET("OffsetStackingListTicket");
inline constexpr const char* kTrimmerSelectTicket = VQ_FEATURES_TICKET("TrimmerSelectTicket");
inline constexpr const char* kTrimmerSwitchTicket = VQ_FEATURES_TICKET("TrimmerSwitchTicket");
inline constexpr const char* kEjectOptionsListTicket = VQ_FEATURES_TICKET("EjectOptionsListTicket");
#undef VQ_FEATURES_TICKET

// The print type the Print Type panel writes for mailbox printing.
inline constexpr int kPrintTypeMailbox = 5;

// ---- Localization keys
// ---------------------------------------------------------------------------

inline constexpr const char* kPDETitleKey = "PDE Title";
inline constexpr const char* kGroupListTitleKey = "GroupUI List Control Title";
inline constexpr const char* kGeneralGroupTextKey = "GeneralGroupText";
inline constexpr const char* kCoversSeparatorTitleKey = "Covers Separator Ttitle String";
inline constexpr const char* kLayoutTitleKey = "Layout Ttitle String";
inline constexpr const char* kAdvancedFeaturesTitleKey = "Adavaned Features Title";
inline constexpr const char* kSetupButtonTextKey = "Setup Button Text";
inline constexpr const char* kShiftButtonTextKey = "Shift Button Text";
inline constexpr const char* kNumInSequenceButtonTextKey = "Num In Sequence Button Text";
inline constexpr const char* kOffsetStackingButtonTextKey = "Offset Stacking Button Text";
inline constexpr const char* kHelpViewerTitleKey = "Help Viewer Title for Features";
inline constexpr const char* kOnKey = "On";
inline constexpr const char* kOffKey = "Off";

VQ_PDE_END
