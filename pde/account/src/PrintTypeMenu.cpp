/*
 * Works out which print types the list shows for a printer and which of them can be chosen. The
 * PPD supplies a key menu, a mailbox answer and the keys its storage allows. BuildPrintTypeMenu
 * joins the three into an ordered item list, and CorrectPrintTypeValue checks a stored value
 * against that list. The functions keep no state of their own between calls.
 */
#include "PrintTypeMenu.h"

#include <algorithm>
#include <cstring>

#include "PrintTypeTables.h"
#include "pde/PPDQueries.h"

VQ_PDE_BEGIN

namespace {

std::optional<std::span<const char* const>> Lookup(std::span<const StorageConstrainInfo> table,
                                                   const char* choice) {
  for (const auto& entry : table)
    if (std::strcmp(entry.choice, choice) == 0) return entry.enabledItems;
  // A choice the table does not list puts no restriction on the menu, whereas a listed choice with
  // an empty item span would disable every item.
  return std::nullopt;
}

}  // namespace

std::span<const char* const> PrintTypeMenuKeys(ppd_file_t* ppd, bool opsDriver) {
  if (opsDriver || CheckIfPPDKeywordSupported(ppd, kPrintTypeSettingsKey, kShortMenuProduct))
    return opspdfprintTypeListIniMenu;
  return printTypeListIniMenu;
}

bool HasMailBoxSupport(ppd_file_t* ppd, const char* mailboxKeyword) {
  return mailboxKeyword && ppdFindAttr_ALT(ppd, mailboxKeyword, nullptr) != nullptr;
}

std::optional<std::span<const char* const>> EnabledPrintTypeItems(ppd_file_t* ppd) {
  if (!ppd) return std::nullopt;
  if (ppd_attr_t* secure = ppdFindAttr_ALT(ppd, kSecurePrintDefaultKey, nullptr);
      secure && secure->value && std::strcmp(secure->value, "True") == 0)
    return std::nullopt;
  ppd_choice_t* disk = ppdFindMarkedChoice(ppd, kHardDiskKey);
  if (!disk || !disk->option) return std::nullopt;
  if (disk->option->ui == PPD_UI_PICKONE)
    return Lookup(Storage_Device_ConstrainInfoArray, disk->choice);
  if (disk->option->ui == PPD_UI_BOOLEAN && std::strcmp(disk->choice, "False") == 0) {
    ppd_choice_t* ram = ppdFindMarkedChoice(ppd, kRAMDiskKey);
    // With no RAM disk choice marked, the hard disk's "False" serves as the lookup key in the
    // external memory table.
    return Lookup(External_Memory_ConstrainInfoArray, ram ? ram->choice : disk->choice);
  }
  return std::nullopt;
}

std::vector<PrintTypeMenuItem> BuildPrintTypeMenu(
    std::span<const char* const> keys, bool mailboxSupport,
    std::optional<std::span<const char* const>> enabled) {
  std::vector<PrintTypeMenuItem> items;
  for (const char* key : keys) {
    if (!key) continue;
    if (!mailboxSupport && std::strcmp(key, kJobTypeMBN) == 0) continue;
    bool on = !enabled || std::any_of(enabled->begin(), enabled->end(),
                                      [key](const char* k) { return std::strcmp(k, key) == 0; });
    items.push_back({key, on});
  }
  return items;
}

int CorrectPrintTypeValue(int value, std::span<const PrintTypeMenuItem> items, bool listEnabled) {
  if (!listEnabled) return kPrintTypeNone;
  // Values count from 1, so value 3 is items[2]; with a three-item menu, 4 falls back to 1 before
  // it is used as an index.
  if (value < 1 || static_cast<std::size_t>(value) > items.size()) return kPrintTypeNone;
  if (!items[static_cast<std::size_t>(value - 1)].enabled) return kPrintTypeNone;
  return value;
}

VQ_PDE_END
