// Help books: registering the plug-in's book, opening pages through the host, and cleaning the
// user's help registry.
#include "pde/HelpBook.h"

#include <plist/plist.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "pde/AtomicFile.h"
#include "pde/ResultCodes.h"
#include "pde/SystemAndUser.h"
#include "vq/host/host_services.h"

// Opens help pages through the host and deletes stale entries from the help registry. Both
// GotoHelpPage overloads work out a book name from the bundle, one from a localized string and one
// from the bundle's information, and pass it with the bundle's help folder to the current host.
// RemoveHelpCacheForBundleID works on the registry file itself: it parses the file, edits the tree
// in memory and replaces the file as a whole.
VQ_PDE_BEGIN

namespace {

// Frees a whole tree from its root. Nodes fetched with plist_dict_get_item or plist_array_get_item
// belong to the tree, so only the root may go into a PlistPtr.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Gives the empty string for a missing or non-string node, so callers can search or compare the
// result without checks of their own.
std::string StringValue(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return {};
  char* value = nullptr;
  // The library hands back a copy that the caller must free.
  plist_get_string_val(node, &value);
  std::string out = value != nullptr ? value : "";
  std::free(value);
  return out;
}

}  // namespace

void RegisterHelpBook(const vq::bundle::Bundle* /*bundle*/) {
  // Pages open straight from the bundle's Help folder: there is nothing to register here.
}

int RegisterMyHelpBook() {
  const auto bundle = GetAppBundleRef();
  if (!bundle) return kFnfErr;
  std::error_code ec;
  // The error code overload reports a failed lookup as "not a directory" instead of throwing.
  if (!std::filesystem::is_directory(bundle->Path(), ec)) return kFnfErr;
  RegisterHelpBook(&*bundle);
  return kNoErr;
}

int GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page, std::string_view anchor,
                 std::string_view bookKey) {
  if (bundle == nullptr) return kFnfErr;
  const std::string book = bundle->LocalizedString(bookKey);
  if (book.empty()) return kFnfErr;
  return vq::host::CurrentHost().OpenHelpPage(
      {book, bundle->HelpFolder(), std::string(page), std::string(anchor)});
}

void GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page,
                  std::string_view anchor) {
  if (bundle == nullptr) return;
  const auto book = bundle->InfoString(vq::bundle::kHelpBookNameKey);
  if (!book) return;
  vq::host::CurrentHost().OpenHelpPage(
      {*book, bundle->HelpFolder(), std::string(page), std::string(anchor)});
}

void RemoveHelpCacheForBundleID(std::string_view bundleId) {
  const auto path = vq::host::CurrentHost().HelpRegistryPath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream data;
  data << in.rdbuf();
  const std::string bytes = data.str();
  // plist_from_memory takes a 32-bit length, so a larger file would be cut by the cast.
  if (bytes.empty() || bytes.size() > UINT32_MAX) return;

  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  PlistPtr root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return;

  plist_t books = plist_dict_get_item(root.get(), "RegisteredBooks");
  if (books == nullptr || plist_get_node_type(books) != PLIST_DICT) return;
  const std::string id(bundleId);
  plist_t entry = plist_dict_get_item(books, id.c_str());
  if (entry == nullptr || plist_get_node_type(entry) != PLIST_ARRAY ||
      plist_array_get_size(entry) == 0) {
    return;
  }
  plist_t first = plist_array_get_item(entry, 0);
  if (first == nullptr || plist_get_node_type(first) != PLIST_DICT) return;
  // Only the first record decides: unless its url contains ".lproj", the registry stays as it is.
  if (StringValue(plist_dict_get_item(first, "url")).find(".lproj") == std::string::npos) return;

  // This frees the node, so entry and first must not be used from here on.
  plist_dict_remove_item(books, id.c_str());
  plist_t order = plist_dict_get_item(root.get(), "RegistrationOrder");
  if (order != nullptr && plist_get_node_type(order) == PLIST_ARRAY) {
    // Walks from the end because each removal shifts the later items down; every duplicate of the
    // identifier goes.
    for (std::uint32_t i = plist_array_get_size(order); i-- > 0;) {
      if (StringValue(plist_array_get_item(order, i)) == id) plist_array_remove_item(order, i);
    }
  }

  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr || length == 0) {
    // Never replace the registry with something unreadable.
    syslog(LOG_ERR, "Illegal Property List.");
    plist_to_xml_free(xml);
    return;
  }
  ReplaceFileAtomically(path, std::string_view(xml, length), 0600);
  plist_to_xml_free(xml);
}

VQ_PDE_END
