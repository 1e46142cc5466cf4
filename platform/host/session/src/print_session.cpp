/*
 * Keeps the session's named items in one map, with the PPD handle as an ordinary item under
 * kPPDReferenceItem. SetPPD and PPD are thus shortcuts over the same store that SetDataItem and
 * GetDataItem use, and a change through either route shows in the other.
 */
#include "vq/host/print_session.h"

namespace vq::host {

void PrintSession::SetPPD(ppd_file_t* ppd) {
  if (ppd == nullptr) {
    RemoveDataItem(kPPDReferenceItem);
  } else {
    SetDataItem(kPPDReferenceItem, ppd);
  }
}

void PrintSession::SetDataItem(std::string_view key, SessionItem item) {
  items_.insert_or_assign(std::string(key), std::move(item));
}

void PrintSession::RemoveDataItem(std::string_view key) {
  if (auto it = items_.find(key); it != items_.end()) items_.erase(it);
}

std::optional<SessionItem> PrintSession::GetDataItem(std::string_view key, int* error) const {
  auto it = items_.find(key);
  if (it == items_.end()) {
    if (error != nullptr) *error = kSessionItemNotFound;
    return std::nullopt;
  }
  if (error != nullptr) *error = kSessionNoErr;
  return it->second;
}

ppd_file_t* PrintSession::PPD() const {
  auto it = items_.find(std::string_view(kPPDReferenceItem));
  if (it == items_.end()) return nullptr;
  // A number or text stored under the PPD key makes get_if return null, so the caller gets nullptr
  // instead of an exception.
  if (auto* const* ppd = std::get_if<ppd_file_t*>(&it->second)) return *ppd;
  return nullptr;
}

}  // namespace vq::host
