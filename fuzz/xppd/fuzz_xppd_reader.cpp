// Feeds arbitrary bytes to the constraint cache reader, then asks the conflict questions a panel
// would ask with the table it got, against a real PPD.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "pde/CQuickXPPD.h"
#include "pde/XPPD.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ppd_file_t* ppd = [] {
    ppd_file_t* p = ppdOpenFile(VQ_FIXTURE_PPD);
    if (p != nullptr) {
      ppdMarkDefaults(p);
      ppdMarkOption(p, "VQStaple", "Front");
      ppdMarkOption(p, "VQFold", "ZFold");
    }
    return p;
  }();

  const std::string text(reinterpret_cast<const char*>(data), size);
  // Half the inputs get the section line in front, so the records parser is reached often.
  for (const std::string& input :
       {text, std::string(vqpde::strPrintFeaturePDETiger) + "\n" + text}) {
    vqpde::XConstraintTable table;
    std::istringstream in(input);
    vqpde::CQuickXPPD reader(&table, vqpde::strPrintFeaturePDETiger);
    in >> reader;
    for (const auto& [key, position] : table) {
      const auto colon = key.find(':');
      const std::string option = key.substr(0, colon);
      const std::string choice = colon == std::string::npos ? "" : key.substr(colon + 1);
      vqpde::IsPPDChoiceConflicted(ppd, &table, option.c_str(), choice.c_str());
      vqpde::IsChoiceConflictedWithKey(&table, key, "VQStaple", "Front", ppd);
      vqpde::ChoiceAtPosition(ppd, position);
    }
  }
  return 0;
}
