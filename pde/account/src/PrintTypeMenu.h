// Which print types the list offers for a printer: the short menu of OPS PDF driver mode and of
// "Default04" products, the mailbox item only with a mailbox attribute, and the items the storage
// of the printer leaves enabled (VQHardDisk, VQRAMDisk, unless VQPTSecurePrintDefault is "True").
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// The menu item keys before the mailbox and storage rules: the short menu (None, Secure, Sample)
// in OPS PDF driver mode or when VQXPrintTypeSettings begins with "Default04", else all five.
std::span<const char* const> PrintTypeMenuKeys(ppd_file_t* ppd, bool opsDriver);

// True when the PPD has an attribute whose name begins with `mailboxKeyword`.
bool HasMailBoxSupport(ppd_file_t* ppd, const char* mailboxKeyword);

// The item keys left enabled by the printer's storage; nullopt when every item stays enabled.
std::optional<std::span<const char* const>> EnabledPrintTypeItems(ppd_file_t* ppd);

struct PrintTypeMenuItem {
  const char* key;  // menu item key, also the item's represented object
  bool enabled;
};

// The items of the list, in order: the menu keys without the mailbox item when the printer has
// no mailbox, each enabled or not by the storage rules.
std::vector<PrintTypeMenuItem> BuildPrintTypeMenu(
    std::span<const char* const> keys, bool mailboxSupport,
    std::optional<std::span<const char* const>> enabled);

// The value the list shows for a stored value: 1 (normal print) when the value is outside the
// menu, names a disabled item, or the list itself is disabled.
int CorrectPrintTypeValue(int value, std::span<const PrintTypeMenuItem> items, bool listEnabled);

VQ_PDE_END
