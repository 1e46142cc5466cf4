// The wrapper of one choice of a PPD option, as the PPD-bound controls keep them.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <vector>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// One choice of a PPD option, with its title and keyword cached as text.
class PDEChoice {
 public:
  static std::unique_ptr<PDEChoice> choiceWithChoice(ppd_choice_t* choice);
  ppd_choice_t* choice() const { return choice_; }
  const std::string& userTitle() const { return userTitle_; }  // the choice's text
  const std::string& ppdTitle() const { return ppdTitle_; }    // the choice keyword
  const char* description() const { return nullptr; }

 private:
  ppd_choice_t* choice_ = nullptr;
  std::string userTitle_;
  std::string ppdTitle_;
};

// One PDEChoice per choice of the option, in PPD order; empty for a null option.
std::vector<std::unique_ptr<PDEChoice>> ArrayFromPPDOption(ppd_option_t* option);

VQ_PDE_END
