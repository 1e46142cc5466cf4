// Help books: registering the plug-in's book, opening its pages and cleaning the help cache.
#pragma once

#include <string_view>

#include "pde/namespace.h"
#include "vq/bundle.h"

VQ_PDE_BEGIN

int RegisterMyHelpBook();
void RegisterHelpBook(const vq::bundle::Bundle* bundle);
// Opens the book named by the localized string `bookKey`; -43 without a bundle or name.
int GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page, std::string_view anchor,
                 std::string_view bookKey);
// Opens the book named by the bundle's CFBundleHelpBookName; nothing when it is missing.
void GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page, std::string_view anchor);
void RemoveHelpCacheForBundleID(std::string_view bundleId);

VQ_PDE_END
