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

}  // namespace

JobSecrets TakeSecretsFromRequest(ipp_t* request) {
  JobSecrets secrets;
  if (!request) return secrets;

  std::string encryption = "none";
  if (ipp_attribute_t* attr = ippFindAttribute(request, kJobPasswordEncryptionAttr, IPP_TAG_ZERO)) {
    if (const char* value = ippGetString(attr, 0, nullptr)) encryption = value;
    ippDeleteAttribute(request, attr);
  }
  if (ipp_attribute_t* attr = ippFindAttribute(request, kJobPasswordAttr, IPP_TAG_ZERO)) {
    std::optional<std::string> value = PasswordValue(attr);
    ippDeleteAttribute(request, attr);
    if (!value)
      secrets.refusal = "job-password must be one octetString value";
    else if (encryption != "none")
      secrets.refusal = "job-password-encryption '" + encryption +
                        "' is not supported: the printer needs the passcode itself ('none')";
    else
      secrets.passcode = SecretString(std::move(*value));
  }
  if (ipp_attribute_t* attr = ippFindAttribute(request, kAccountingPasswordAttr, IPP_TAG_ZERO)) {
    std::optional<std::string> value = PasswordValue(attr);
    ippDeleteAttribute(request, attr);
    if (!value)
      secrets.refusal = std::string(kAccountingPasswordAttr) + " must be one octetString value";
    else
      secrets.accountingPassword = SecretString(std::move(*value));
  }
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
