// Fails the running test when the real panels wrote a job option key that the kit's job-option
// table does not list, so a key added to a panel cannot be forgotten by the filter, the dialog or
// the printer application.
#pragma once

#include <gtest/gtest.h>

#include "vq/host/print_settings.h"
#include "vq/joboptions.h"

namespace vqsupport {

inline void ExpectListedJobOptionKeys(const vq::host::PrintSettings& settings) {
  for (const auto& key : vq::joboptions::UnlistedKeys(settings.Keys()))
    ADD_FAILURE() << "a panel wrote " << key << ", which the job-option table does not list";
}

}  // namespace vqsupport
