#include "job_credentials.h"

#include <openssl/crypto.h>

#include <cstring>
#include <vector>

namespace printerapp {

SecretString::SecretString(SecretString&& other) noexcept : value_(std::move(other.value_)) {
  other.Wipe();
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    Wipe();
    value_ = std::move(other.value_);
    other.Wipe();
  }
  return *this;
}

SecretString::~SecretString() { Wipe(); }

void SecretString::Wipe() {
  if (!value_.empty()) OPENSSL_cleanse(value_.data(), value_.size());
  value_.clear();
}

namespace {

// The bytes of an octetString or text value; anything else is not a password we understand.
std::optional<std::string> PasswordValue(ipp_attribute_t* attr) {
  if (ippGetCount(attr) != 1) return std::nullopt;
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_STRING: {
      int length = 0;
      const void* data = ippGetOctetString(attr, 0, &length);
      std::string value(static_cast<const char*>(data), static_cast<std::size_t>(length));
      // An octetString's bytes belong to this attribute alone: wipe them before it is freed.
      if (data && length > 0) OPENSSL_cleanse(const_cast<void*>(data), static_cast<size_t>(length));
      return value;
    }
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
      return std::string(ippGetString(attr, 0, nullptr));
    default:
      return std::nullopt;
  }
}

// Every value of every copy of `name`, in any group, removed from the request. A copy that is
// not one password (several values, another type) leaves nullopt in its place.
std::vector<std::optional<std::string>> TakeAll(ipp_t* request, const char* name) {
  std::vector<std::optional<std::string>> values;
  while (ipp_attribute_t* attr = ippFindAttribute(request, name, IPP_TAG_ZERO)) {
    values.push_back(PasswordValue(attr));
    ippDeleteAttribute(request, attr);
  }
  return values;
}

// The one password sent in `copies`: copies that disagree, or one we cannot read, refuse it.
std::optional<std::string> OnePassword(std::vector<std::optional<std::string>>& copies,
                                       const char* name, std::string& refusal) {
  if (copies.empty()) return std::nullopt;
  for (auto& copy : copies) {
    if (!copy) {
      refusal = std::string(name) + " must be one octetString value";
      break;
    }
    if (*copy != *copies.front()) {
      refusal = std::string(name) + " was sent more than once with different values";
      break;
    }
  }
  std::optional<std::string> value;
  if (refusal.empty()) value = *copies.front();
  for (auto& copy : copies)
    if (copy) OPENSSL_cleanse(copy->data(), copy->size());
  return value;
}

}  // namespace

bool StripSecrets(ipp_t* request) {
  if (!request) return false;
  bool found = false;
  for (const char* name : {kJobPasswordAttr, kAccountingPasswordAttr}) {
    auto copies = TakeAll(request, name);
    found = found || !copies.empty();
    for (auto& copy : copies)
      if (copy) OPENSSL_cleanse(copy->data(), copy->size());
  }
  for (const char* name : {kJobPasswordEncryptionAttr, kSecretsExpectedAttr})
    while (ipp_attribute_t* attr = ippFindAttribute(request, name, IPP_TAG_ZERO))
      ippDeleteAttribute(request, attr);
  return found;
}

JobSecrets TakeSecretsFromRequest(ipp_t* request) {
  JobSecrets secrets;
  if (!request) return secrets;

  while (ipp_attribute_t* attr = ippFindAttribute(request, kSecretsExpectedAttr, IPP_TAG_ZERO))
    ippDeleteAttribute(request, attr);
  std::string encryption = "none";
  while (ipp_attribute_t* attr =
             ippFindAttribute(request, kJobPasswordEncryptionAttr, IPP_TAG_ZERO)) {
    const char* value = ippGetString(attr, 0, nullptr);
    if (!value || std::strcmp(value, "none") != 0) encryption = value ? value : "?";
    ippDeleteAttribute(request, attr);
  }
  auto passcodes = TakeAll(request, kJobPasswordAttr);
  auto accounting = TakeAll(request, kAccountingPasswordAttr);
  const bool sent = !passcodes.empty() || !accounting.empty();

  if (std::optional<std::string> passcode =
          OnePassword(passcodes, kJobPasswordAttr, secrets.refusal)) {
    if (encryption != "none")
      secrets.refusal = "job-password-encryption '" + encryption +
                        "' is not supported: the printer needs the passcode itself ('none')";
    else if (passcode->empty())
      secrets.refusal = "job-password is empty: a secure job needs its passcode";
    else
      secrets.passcode = SecretString(std::move(*passcode));
    if (passcode) OPENSSL_cleanse(passcode->data(), passcode->size());
  }
  std::string accountingRefusal;
  if (std::optional<std::string> password =
          OnePassword(accounting, kAccountingPasswordAttr, accountingRefusal))
    secrets.accountingPassword = SecretString(std::move(*password));
  if (secrets.refusal.empty()) secrets.refusal = accountingRefusal;
  // The job itself remembers that it came with secrets, so that no path prints it without them.
  if (sent) ippAddBoolean(request, IPP_TAG_JOB, kSecretsExpectedAttr, 1);

  if (ipp_attribute_t* attr = ippFindAttribute(request, "job-hold-until-time", IPP_TAG_ZERO)) {
    if (ippGetValueTag(attr) == IPP_TAG_DATE && ippGetCount(attr) == 1) {
      // Copy the date before the attribute goes: ippAddDate copies from the pointer given.
      ipp_uchar_t date[11];
      std::memcpy(date, ippGetDate(attr, 0), sizeof date);
      ippDeleteAttribute(request, attr);
      ippAddDate(request, IPP_TAG_JOB, kDelayPrintTimeAttr, date);
    }
  }
  return secrets;
}

void CredentialVault::Put(int printerId, int jobId, JobSecrets secrets) {
  std::lock_guard lock(mutex_);
  secrets_[{printerId, jobId}] = std::move(secrets);
}

JobSecrets CredentialVault::Take(int printerId, int jobId) {
  std::lock_guard lock(mutex_);
  auto it = secrets_.find({printerId, jobId});
  if (it == secrets_.end()) return {};
  JobSecrets secrets = std::move(it->second);
  secrets_.erase(it);
  return secrets;
}

std::size_t CredentialVault::size() const {
  std::lock_guard lock(mutex_);
  return secrets_.size();
}

}  // namespace printerapp
