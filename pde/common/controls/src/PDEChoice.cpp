/*
 * Wraps a PPD option's choices in owned objects, in the option's own order, so a vector position
 * is also a position in its choices array. The wrapped pointers still refer into the PPD data.
 */
#include "pde/controls/PDEChoice.h"

VQ_PDE_BEGIN

std::unique_ptr<PDEChoice> PDEChoice::choiceWithChoice(ppd_choice_t* choice) {
  auto wrapper = std::make_unique<PDEChoice>();
  wrapper->choice_ = choice;
  if (choice) {
    wrapper->userTitle_ = choice->text;
    wrapper->ppdTitle_ = choice->choice;
  }
  return wrapper;
}

std::vector<std::unique_ptr<PDEChoice>> ArrayFromPPDOption(ppd_option_t* option) {
  std::vector<std::unique_ptr<PDEChoice>> choices;
  if (!option) return choices;
  for (int i = 0; i < option->num_choices; ++i)
    choices.push_back(PDEChoice::choiceWithChoice(&option->choices[i]));
  return choices;
}

VQ_PDE_END
