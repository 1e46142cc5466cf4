// The constraint cache file: sections of extended-constraint entries written ahead of time for a
// PPD, so a panel reads its table instead of building it.
//
// Format: per section a line with the section name and a line of entries, each entry four fields
// each ended by "@" (key, group, option, choice index); then the PPD's "*% Last Edit Date:" line.
#pragma once

#include <cups/ppd.h>

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "pde/XPPD.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

inline constexpr const char* strPrintFeaturePDETiger = "PrintFeaturePDETiger";
inline constexpr const char* strPrintFeaturePDEPanther = "PrintFeaturePDEPanther";
inline constexpr const char* strImageOptionPDETiger = "ImageOptionPDETiger";
inline constexpr const char* strImageOptionPDEPanther = "ImageOptionPDEPanther";
inline constexpr const char* STRPPDSTAMP = "*% Last Edit Date:";
inline constexpr char kXPPDSeparator = '@';

// One section to write: its name and the option keywords whose constraints belong to it.
struct x_PDEConstr {
  const char* name = nullptr;
  const std::vector<std::string>* keys = nullptr;
};
inline constexpr std::size_t kXPPDMaxDescriptors = 10;  // the last slot always ends the list

class CQuickXPPD {
 public:
  CQuickXPPD() = default;
  // For reading one section into `table`.
  CQuickXPPD(XConstraintTable* table, std::string section);
  // For writing the sections of `descriptors` (up to the first with no keyword list, at most
  // nine) for `ppd`, stamped from the PPD file at `ppdPath`.
  CQuickXPPD(ppd_file_t* ppd, XConstraintTable* table, const x_PDEConstr* descriptors,
             std::string ppdPath);

  // Enters the PPD's constraint lines that touch the current keyword list. Returns 0.
  int SetXppd(ppd_file_t* ppd, XConstraintTable* table);
  void xConst2Hash_O1O2(ppd_file_t* ppd, XConstraintTable* table, int n);
  void xConst2Hash_O1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n);
  void xConst2Hash_O1C1O2(ppd_file_t* ppd, XConstraintTable* table, int n);
  void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n);

  // Copies the PPD's "*% Last Edit Date:" line to `out` (nothing when there is none).
  void SetFileStamp(std::ostream& out) const;
  // Reserved for a file header; writes nothing.
  void SetFileHead(std::ostream& out, ppd_file_t* ppd) const;
  // Moves the text before the first `delimiter` of `source` to the end of `destination` and
  // drops it and the delimiter from `source`; nothing when `source` has no delimiter.
  static void getoneline(std::string& source, std::string& destination, char delimiter);

  // Entries skipped while writing because their key cannot be stored in the line format.
  std::size_t SkippedEntries() const { return skipped_; }

  friend std::istream& operator>>(std::istream& in, CQuickXPPD& reader);
  friend std::ostream& operator<<(std::ostream& out, CQuickXPPD& writer);

 private:
  XConstraintTable* table_ = nullptr;
  ppd_file_t* ppd_ = nullptr;
  std::string section_;
  std::string ppdPath_;
  std::vector<std::string> keywords_;
  std::array<x_PDEConstr, kXPPDMaxDescriptors> descriptors_{};
  std::size_t skipped_ = 0;
};

VQ_PDE_END
