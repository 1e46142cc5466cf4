// The job-attribute block of the PJL opening: who sends the job, from which computer, under which
// document name, with which authentication and accounting data, and the render mode.
#pragma once

#include <string>
#include <string_view>

#include "print_options.h"

namespace jobfilter {

// The job owner's credentials chosen from the three credential groups.
struct JobOwnerInfo {
  std::string ownerID;          // JOAU, UJAU
  std::string ownerPassword;    // JOEP
  std::string accountID;        // DAID
  std::string domain;           // JOAD
  std::string storageID;        // ACID, UACI
  std::string storagePassword;  // ACEP
};

JobOwnerInfo GetJobOwnerInfo(const PrintOptions& options);

// SHA-256 of the bytes as 64 upper-case hexadecimal digits.
std::string DigestHex(std::string_view bytes);

// Writes the attribute lines and the render-mode line; returns 1.
int PutJACommand(const PrintOptions& options);

}  // namespace jobfilter
