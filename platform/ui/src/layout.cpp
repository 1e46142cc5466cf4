#include "vq/ui/layout.h"

#include <pugixml.hpp>

#include <charconv>
#include <set>

namespace vq::ui {

namespace {

struct NameKind {
  const char* name;
  Kind kind;
};

constexpr NameKind kKinds[] = {
    {"view", Kind::View},         {"window", Kind::Window},        {"popup", Kind::PopUp},
    {"checkbox", Kind::CheckBox}, {"radio", Kind::Radio},          {"textfield", Kind::TextField},
    {"stepper", Kind::Stepper},   {"label", Kind::Label},          {"button", Kind::Button},
    {"groupbox", Kind::GroupBox}, {"timepicker", Kind::TimePicker}};

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

class Reader {
 public:
  explicit Reader(std::string origin) : origin_(std::move(origin)) {}

  bool read(const pugi::xml_node& element, LayoutNode& node, bool root) {
    auto kind = KindFromName(element.name());
    if (!kind) return fail(std::string("unknown element <") + element.name() + ">");
    if (root && *kind != Kind::View && *kind != Kind::Window)
      return fail("the layout kind must be view or window");
    if (!root && (*kind == Kind::View || *kind == Kind::Window))
      return fail("a view or window cannot be nested");
    node.kind = *kind;
    for (const auto& attr : element.attributes()) {
      std::string name = attr.name();
      std::string value = attr.value();
      if (root && name == "kind") continue;
      if (name == "outlet") {
        node.outlet = value;
        if (!value.empty() && !outlets_.insert(value).second)
          return fail("outlet \"" + value + "\" is used twice");
        continue;
      }
      if (name == "tag" || name == "x" || name == "y" || name == "width" || name == "height") {
        auto number = ParseInt(value);
        if (!number)
          return fail("attribute " + name + " of \"" + node.outlet + "\" is not an integer");
        if (name == "tag") node.tag = *number;
        if (name == "x") node.frame.x = *number;
        if (name == "y") node.frame.y = *number;
        if (name == "width") node.frame.width = *number;
        if (name == "height") node.frame.height = *number;
        continue;
      }
      node.attributes[name] = value;
    }
    for (const auto& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::string(child.name()) == "item") {
        if (node.kind != Kind::PopUp) return fail("<item> outside a pop-up");
        node.items.push_back({child.attribute("title").value(), child.attribute("object").value()});
        continue;
      }
      if (node.kind != Kind::View && node.kind != Kind::Window && node.kind != Kind::GroupBox)
        return fail(std::string("<") + element.name() + "> cannot hold widgets");
      LayoutNode sub;
      if (!read(child, sub, false)) return false;
      node.children.push_back(std::move(sub));
    }
    return true;
  }

  bool fail(const std::string& message) {
    error = origin_ + ": " + message;
    return false;
  }

  std::string error;

 private:
  std::string origin_;
  std::set<std::string> outlets_;
};

std::optional<LayoutNode> FromDocument(const pugi::xml_document& doc,
                                       const pugi::xml_parse_result& parsed,
                                       const std::string& origin, std::string& error) {
  if (!parsed) {
    error = origin + ": " + parsed.description();
    return std::nullopt;
  }
  pugi::xml_node root = doc.child("layout");
  if (!root) {
    error = origin + ": no <layout> element";
    return std::nullopt;
  }
  // <layout kind="..."> names the root kind; the element itself is read as that kind.
  std::string kindName = root.attribute("kind").as_string("view");
  pugi::xml_document copy;
  pugi::xml_node renamed = copy.append_copy(root);
  renamed.set_name(kindName.c_str());
  Reader reader(origin);
  LayoutNode node;
  if (!reader.read(renamed, node, true)) {
    error = reader.error;
    return std::nullopt;
  }
  return node;
}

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

std::string LayoutNode::attribute(const std::string& name, const std::string& fallback) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? fallback : it->second;
}

int LayoutNode::intAttribute(const std::string& name, int fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  return ParseInt(it->second).value_or(fallback);
}

bool LayoutNode::boolAttribute(const std::string& name, bool fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  return it->second == "true" || it->second == "1" || it->second == "yes";
}

std::optional<LayoutNode> ParseLayoutFile(const std::string& path, std::string& error) {
  pugi::xml_document doc;
  auto parsed = doc.load_file(path.c_str());
  return FromDocument(doc, parsed, path, error);
}

std::optional<LayoutNode> ParseLayoutText(const std::string& text, const std::string& origin,
                                          std::string& error) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(text.data(), text.size());
  return FromDocument(doc, parsed, origin, error);
}

Widget* Container::findByTag(int tag) const {
  for (Widget* child : children()) {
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
