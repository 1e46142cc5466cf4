// Layout files: the widgets of one panel or window, each named by outlet and tag.
//
// Format (XML, read with pugixml by every backend):
//   <layout kind="view|window" title="..." width="480" height="300">
//     <popup outlet="paperType" tag="101" x="10" y="10" width="200" height="25">
//       <item title="Plain" object="Plain"/>
//     </popup>
//     <checkbox outlet="staple" tag="102" title="Staple" state="0"/>
//     <radio .../> <textfield ... text="" secure="false"/> <stepper ... min="0" max="10"
//     value="0"/> <label ... text="..."/> <button ... title="OK"/> <timepicker ... minutes="0"/>
//     <groupbox outlet="box" tag="200" title="..."> ...children... </groupbox>
//   </layout>
// Attributes other than outlet, tag and the frame are kept as text for the backend to read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vq/ui/widgets.h"

namespace vq::ui {

struct LayoutItem {
  std::string title;
  std::string object;
};

struct LayoutNode {
  Kind kind = Kind::View;
  std::string outlet;
  int tag = 0;
  Rect frame;
  std::map<std::string, std::string> attributes;
  std::vector<LayoutItem> items;  // pop-up items
  std::vector<LayoutNode> children;

  std::string attribute(const std::string& name, const std::string& fallback = {}) const;
  int intAttribute(const std::string& name, int fallback) const;
  bool boolAttribute(const std::string& name, bool fallback) const;
};

// Reads and checks a layout: the root is a view or a window, every element is a known widget kind,
// tags and frame values are integers, outlets are unique. nullopt and a message naming the file on
// failure.
std::optional<LayoutNode> ParseLayoutFile(const std::string& path, std::string& error);
std::optional<LayoutNode> ParseLayoutText(const std::string& text, const std::string& origin,
                                          std::string& error);

}  // namespace vq::ui
