/*
 * Helpers that work on the widget interfaces alone: they translate kind names through one table,
 * describe a widget for messages and search a container's tree. The searches go depth first in
 * child order, return the first match or nullptr, and never return the container they start from.
 */
#include "vq/ui/widgets.h"

namespace vq::ui {

namespace {

struct NameKind {
  const char* name;
  Kind kind;
};

// Names match exactly, case included. A kind left out of this table would be unknown to
// KindFromName and "?" to KindName.
constexpr NameKind kKinds[] = {
    {"view", Kind::View},         {"window", Kind::Window},         {"popup", Kind::PopUp},
    {"checkbox", Kind::CheckBox}, {"radio", Kind::Radio},           {"textfield", Kind::TextField},
    {"stepper", Kind::Stepper},   {"label", Kind::Label},           {"button", Kind::Button},
    {"groupbox", Kind::GroupBox}, {"timepicker", Kind::TimePicker}, {"image", Kind::Image}};

}  // namespace

std::optional<Kind> KindFromName(const std::string& name) {
  for (const auto& entry : kKinds)
    if (name == entry.name) return entry.kind;
  return std::nullopt;
}

const char* KindName(Kind kind) {
  for (const auto& entry : kKinds)
    if (entry.kind == kind) return entry.name;
  return "?";
}

std::string DescribeWidget(const Widget& widget) {
  std::string where = widget.layoutOrigin().empty() ? "(created in code)" : widget.layoutOrigin();
  // The outlet is preferred to the tag. A widget with neither origin nor outlet and tag 5 reads
  // "(created in code): tag 5".
  std::string name = widget.outlet().empty() ? "tag " + std::to_string(widget.tag())
                                             : "outlet \"" + widget.outlet() + "\"";
  return where + ": " + name;
}

TextField* FirstEditableField(const Container& container) {
  for (Widget* child : container.children()) {
    // Skipping a hidden or disabled container also skips the fields inside it.
    if (child->isHidden() || !child->isEnabled()) continue;
    if (auto* field = dynamic_cast<TextField*>(child)) return field;
    if (auto* nested = dynamic_cast<Container*>(child))
      if (TextField* found = FirstEditableField(*nested)) return found;
  }
  return nullptr;
}

Widget* Container::findByTag(int tag) const {
  for (Widget* child : children()) {
    // A child is tested before its own children, so with a repeated tag the outer one wins over
    // those inside it.
    if (child->tag() == tag) return child;
    if (auto* nested = dynamic_cast<Container*>(child))
      if (Widget* found = nested->findByTag(tag)) return found;
  }
  return nullptr;
}

Widget* Container::findByOutlet(const std::string& outlet) const {
  for (Widget* child : children()) {
    if (child->outlet() == outlet) return child;
    if (auto* nested = dynamic_cast<Container*>(child))
      if (Widget* found = nested->findByOutlet(outlet)) return found;
  }
  return nullptr;
}

}  // namespace vq::ui
