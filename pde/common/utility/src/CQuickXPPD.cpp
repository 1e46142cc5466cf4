// Writing and reading the constraint cache file.
#include "pde/CQuickXPPD.h"

#include <algorithm>
#include <fstream>

VQ_PDE_BEGIN

CQuickXPPD::CQuickXPPD(XConstraintTable* table, std::string section)
    : table_(table), section_(std::move(section)) {}

CQuickXPPD::CQuickXPPD(ppd_file_t* ppd, XConstraintTable* table, const x_PDEConstr* descriptors,
                       std::string ppdPath)
    : table_(table), ppd_(ppd), ppdPath_(std::move(ppdPath)) {
  if (descriptors == nullptr) return;
  // The last slot always stays empty: it ends the list.
  for (std::size_t i = 0; i + 1 < descriptors_.size() && descriptors[i].keys != nullptr; ++i) {
    descriptors_[i] = descriptors[i];
  }
}

int CQuickXPPD::SetXppd(ppd_file_t* ppd, XConstraintTable* table) {
  FillXConstraintTable(ppd, table, keywords_);
  return 0;
}

void CQuickXPPD::xConst2Hash_O1O2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  VQ_PDE_NS::xConst2Hash_O1O2(ppd, table, n);
}
void CQuickXPPD::xConst2Hash_O1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  VQ_PDE_NS::xConst2Hash_O1O2C2(ppd, table, n);
}
void CQuickXPPD::xConst2Hash_O1C1O2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  VQ_PDE_NS::xConst2Hash_O1C1O2(ppd, table, n);
}
void CQuickXPPD::xConst2Hash_O1C1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  VQ_PDE_NS::xConst2Hash_O1C1O2C2(ppd, table, n);
}

void CQuickXPPD::SetFileStamp(std::ostream& out) const {
  if (ppdPath_.empty()) return;
  std::ifstream in(ppdPath_, std::ios::binary);
  if (!in.is_open()) return;
  // Lines may end in CR (classic files) or LF: the stamp is the one line holding the marker.
  std::string line;
  char c;
  auto check = [&] {
    if (line.find(STRPPDSTAMP) != std::string::npos) {
      out << line;
      return true;
    }
    line.clear();
    return false;
  };
  while (in.get(c)) {
    if (c == '\r' || c == '\n') {
      if (check()) return;
    } else {
      line.push_back(c);
    }
  }
  check();
}

void CQuickXPPD::SetFileHead(std::ostream& /*out*/, ppd_file_t* /*ppd*/) const {}

void CQuickXPPD::getoneline(std::string& source, std::string& destination, char delimiter) {
  const auto at = source.find(delimiter);
  if (at == std::string::npos) return;
  destination.append(source, 0, at);
  source.erase(0, at + 1);
}

namespace {

// An index field: decimal digits after optional blanks and sign; no digits read as 0. A value
// that does not fit 16 bits (or a negative one) becomes 65535, which no PPD position reaches, so
// the entry is skipped when used instead of pointing at some unrelated choice.
std::uint16_t ParseIndex(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::uint32_t value = 0;
  bool digits = false;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    digits = true;
    value =
        std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(field[i] - '0'), 0x10000);
  }
  if (!digits) return 0;
  if ((negative && value != 0) || value > 0xFFFF) return 0xFFFF;
  return static_cast<std::uint16_t>(value);
}

bool StorableKey(const std::string& key) {
  return !key.empty() && key.find_first_of("@\r\n") == std::string::npos;
}

}  // namespace

std::istream& operator>>(std::istream& in, CQuickXPPD& reader) {
  if (!in.good() || reader.table_ == nullptr) return in;
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line == reader.section_) {
      found = true;
      break;
    }
  }
  if (!found) return in;
  std::string records;
  std::getline(in, records);
  // Entries are taken field by field from the front of the line (as getoneline would), by
  // position, so a long line costs linear time.
  std::size_t at = 0;
  while (at < records.size()) {
    std::string_view fields[4];
    bool complete = true;
    for (auto& field : fields) {
      const auto end = records.find(kXPPDSeparator, at);
      if (end == std::string::npos) {
        complete = false;
        break;
      }
      field = std::string_view(records).substr(at, end - at);
      at = end + 1;
    }
    if (!complete) break;  // the rest holds no whole entry
    if (fields[0].empty()) continue;
    reader.table_->emplace(
        std::string(fields[0]),
        x_constraints{ParseIndex(fields[1]), ParseIndex(fields[2]), ParseIndex(fields[3])});
  }
  return in;
}

std::ostream& operator<<(std::ostream& out, CQuickXPPD& writer) {
  XConstraintTable scratch;
  XConstraintTable* table = writer.table_ != nullptr ? writer.table_ : &scratch;
  for (const x_PDEConstr& section : writer.descriptors_) {
    if (section.keys == nullptr) break;
    writer.keywords_ = *section.keys;
    writer.SetXppd(writer.ppd_, table);
    out << (section.name != nullptr ? section.name : "") << '\n';
    out.flush();
    for (const auto& [key, position] : *table) {
      // A key holding the separator or a line end would break the line format.
      if (!StorableKey(key)) {
        ++writer.skipped_;
        continue;
      }
      out << key << kXPPDSeparator << position.group << kXPPDSeparator << position.option
          << kXPPDSeparator << position.choice << kXPPDSeparator;
    }
    writer.keywords_.clear();
    table->clear();
    out << '\n';
    out.flush();
  }
  writer.SetFileStamp(out);
  return out;
}

VQ_PDE_END
