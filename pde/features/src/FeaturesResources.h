// Names and files that the PPD chooses for the Features plug-in: the string table
// ("Localizable" + VQLocalizableFileIndex), the margins help page ("Margins_" + the part of
// VQXLayoutSettings after the first "-") and the constraint cache file (VQXCDFSetting).
//
// A PPD is outside input. A resource name may hold only letters, digits, "_" and "-" and is looked
// up inside the plug-in's bundle; anything else reads as absent. A cache file is read only from the
// driver's data folders; a path that leaves them is refused with a log line.
#pragma once

#include <cups/ppd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pde/XPPD.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

// "Localizable" + the PPD's VQLocalizableFileIndex when that forms a safe name; nullopt when the
// attribute is missing or unsafe (the default table is used then).
std::optional<std::string> LocalizableTableName(ppd_file_t* ppd);

// The help page name the layout settings select ("Margins_" + the part after the first "-"), or
// nullopt when VQXLayoutSettings is missing; an unsafe name is returned as the empty string so
// that it can never be found.
std::optional<std::string> MarginsHelpPageName(ppd_file_t* ppd);

// The folders a constraint cache file may come from: the driver's data folder and the folder of
// the installed PPDs.
std::vector<std::filesystem::path> DefaultConstraintCacheFolders();

// The cache file `named` resolves to inside one of `folders` (a relative name is looked up in
// each folder in turn); nullopt when it would leave them or does not exist.
std::optional<std::filesystem::path> ResolveConstraintCacheFile(
    std::string_view named, const std::vector<std::filesystem::path>& folders);

enum class CacheReadResult { kNoAttribute, kRead, kRefused, kUnreadable };

// Fills `table` from the cache file the PPD's VQXCDFSetting names, section `panelName` + the host
// profile's section suffix ("Tiger"), when the file lies in `folders`.
CacheReadResult ReadConstraintCache(ppd_file_t* ppd, XConstraintTable& table,
                                    std::string_view panelName,
                                    const std::vector<std::filesystem::path>& folders);

VQ_PDE_END
