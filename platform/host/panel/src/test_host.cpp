/*
 * Answers panel requests against a real PPD: the constructor opens it, marks its default choices
 * and shares the pointer with the session, later requests change those marks, and the destructor
 * closes it. With no path, or a file libcups cannot open, the PPD stays null, every request is
 * refused and every marked choice reads as empty.
 */
#include "vq/host/test_host.h"

namespace vq::host {

TestHost::TestHost(ui::Toolkit& toolkit, const std::string& ppdPath, std::string printerId)
    : toolkit_(toolkit) {
  if (!ppdPath.empty()) {
    ppd_ = ppdOpenFile(ppdPath.c_str());
    if (ppd_) ppdMarkDefaults(ppd_);
  }
  session_.SetPPD(ppd_);
  if (!printerId.empty()) session_.SetCurrentPrinterID(std::move(printerId));
}

TestHost::~TestHost() {
  if (ppd_) ppdClose(ppd_);
}

bool TestHost::willChangePPDOptionKeyValue(const std::string& option, const std::string& choice) {
  // Recording comes before the early returns, so a refused request is still logged.
  requests_.push_back({option, choice});
  if (!ppd_ || refused_.count({option, choice})) return false;
  ppd_option_t* opt = ppdFindOption(ppd_, option.c_str());
  if (!opt) return false;
  // A custom value ("Custom.text") is accepted for options that declare custom values.
  if (choice.rfind("Custom.", 0) != 0 && !ppdFindChoice(opt, choice.c_str())) return false;
  ppdMarkOption(ppd_, option.c_str(), choice.c_str());
  return true;
}

std::string TestHost::markedChoice(const std::string& option) const {
  if (!ppd_) return {};
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd_, option.c_str());
  return marked ? marked->choice : "";
}

}  // namespace vq::host
