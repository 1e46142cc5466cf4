// Layout files: the widgets of one panel or setup window, each named by outlet and tag, stored as
// Qt Designer .ui files so that they can be opened and edited in Designer. Every backend reads
// them through this parser (pugixml), which accepts a documented subset of the format:
//
//   <ui version="4.0">
//    <widget class="QDialog" name="SetupWindow">        QWidget: a panel, QDialog: a window
//     <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>150</height>
//      </rect></property>
//     <property name="windowTitle"><string>Setup</string></property>
//     <widget class="QComboBox" name="paper">           name = outlet
//      <property name="vqTag" stdset="0"><number>101</number></property>
//      <item><property name="text"><string>Plain</string></property></item>
//      <property name="vqObjects" stdset="0"><stringlist><string>Plain</string></stringlist>
//      </property>
//     </widget>
//    </widget>
//   </ui>
//
// Containers place their widgets with Qt layouts (grid, form, vertical, horizontal, nested, with
// spacers); the toolkit sizes them from their content. A widget outside any layout keeps its
// geometry (pixels, top left origin, relative to the parent). Classes: QComboBox, QCheckBox,
// QRadioButton, QLineEdit, QSpinBox, QLabel (an image when it has a pixmap), QPushButton,
// QGroupBox, QTimeEdit; platform/ui/README.md lists the properties read. A bad value of a property
// read here is an error naming the file and the outlet; properties this layer does not use (font,
// toolTip, ...) are ignored.
//
// The parsed tree keeps the attributes of each kind as normalised text, every one present (Qt's
// default when the file leaves it out): booleans "true"/"false", state "0"/"1", integers in
// decimal. See platform/ui/README.md for the attribute names of each kind.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vq/ui/widgets.h"

namespace vq::ui {

struct LayoutItem {
  std::string title;
  std::string object;
};

// A Qt layout of the file (QGridLayout, QFormLayout, QVBoxLayout, QHBoxLayout), naming its
// widgets by outlet; spacers are stretches. A form layout is a grid of a label column and a field
// column that grows.
struct LayoutBox {
  struct Entry {
    Cell cell;
    std::string outlet;             // a widget, or
    std::vector<LayoutBox> nested;  // a nested layout (one), or neither: a spacer
    bool horizontal = false;        // a spacer's orientation
  };
  Arrangement::Type type = Arrangement::Type::Grid;
  std::vector<Entry> entries;
  std::vector<int> columnStretch;
  std::vector<int> rowStretch;
};

struct LayoutNode {
  Kind kind = Kind::View;
  std::string outlet;
  int tag = 0;
  Rect frame;
  std::map<std::string, std::string> attributes;
  std::vector<LayoutItem> items;     // pop-up items
  std::vector<LayoutNode> children;  // every widget inside, in file order, layouts or not
  std::vector<LayoutBox> layout;     // a container's layout: none or one

  std::string attribute(const std::string& name, const std::string& fallback = {}) const;
  // `fallback` when the attribute is absent or (in a node built in code) not of that type.
  int intAttribute(const std::string& name, int fallback) const;
  bool boolAttribute(const std::string& name, bool fallback) const;
};

// Reads and checks a .ui layout. nullopt and a message on failure: "<file>: <what>", or
// "<file>: outlet \"<name>\": <what>" when it concerns one widget. Pixmap paths are resolved
// against the folder of `path` (of `origin` for a text).
std::optional<LayoutNode> ParseLayoutFile(const std::string& path, std::string& error);
std::optional<LayoutNode> ParseLayoutText(const std::string& text, const std::string& origin,
                                          std::string& error);

// Builds the widgets of a parsed layout with `toolkit` (every backend creates its own widgets
// through Toolkit::createWidget); each widget remembers `origin` for binding errors. Null when the
// root is not a view or a window.
std::unique_ptr<Container> BuildLayout(Toolkit& toolkit, const LayoutNode& layout,
                                       const std::string& origin);

}  // namespace vq::ui
