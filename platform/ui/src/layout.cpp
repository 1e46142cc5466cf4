/*
 * Turns Qt Designer XML into a tree of LayoutNode and, as a separate step, turns such a tree into
 * widgets made by a Toolkit. Text from a file or from memory goes through Parse, which loads the
 * XML and gives it to a Reader; the Reader checks as it walks and stops at the first problem with
 * one message. Between the two steps most settings travel as text in the attributes map, so the
 * names and spellings the Reader writes must match those that BuildWidget and SizeLimitsOf read.
 * Building goes depth first, because an arrangement finds its widgets by outlet among children
 * that already exist.
 */
#include "vq/ui/layout.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

namespace vq::ui {

namespace {

// The Designer classes a layout may use below its top-level widget. A QLabel with a pixmap
// becomes an image once its properties are known.
struct ClassKind {
  std::string_view name;
  Kind kind;
};

// QWidget and QDialog are absent because readWidget takes them by depth instead. A new class here
// needs its settings read in readKind and applied in BuildWidget, or it is created with the common
// settings alone.
constexpr ClassKind kClasses[] = {
    {"QComboBox", Kind::PopUp},     {"QCheckBox", Kind::CheckBox}, {"QRadioButton", Kind::Radio},
    {"QLineEdit", Kind::TextField}, {"QSpinBox", Kind::Stepper},   {"QLabel", Kind::Label},
    {"QPushButton", Kind::Button},  {"QGroupBox", Kind::GroupBox}, {"QTimeEdit", Kind::TimePicker}};

// Dynamic properties of this layer; any other "vq" property is a typing error in the file.
constexpr std::string_view kDynamicProperties[] = {"vqTag", "vqHidden", "vqObjects", "vqWidthText"};
// Designer's horizontal size types; Fixed and Maximum never grow past the size hint.
constexpr std::string_view kSizeTypes[] = {"Fixed",     "Minimum",          "Maximum", "Preferred",
                                           "Expanding", "MinimumExpanding", "Ignored"};

// A width and height read from a layout file.
struct Size2 {
  int width = 0;
  int height = 0;
};

// Group boxes nested this deep are far beyond any panel; the limit keeps the recursion bounded.
constexpr int kMaxDepth = 32;
// Grid rows and columns beyond this are a typing error, not a panel.
constexpr int kMaxCell = 1000;

// The result is a view into the argument, so the caller's buffer must outlive it. For " 5\n" both
// searches give index 1 and the length is 1 - 1 + 1 = 1. Blank text returns early, since substr
// would throw when given npos as its start.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The whole text must be one decimal int. "-3" passes; "12px" stops before the end, " 5" and "+5"
// have no digit where from_chars wants one, and a value too large for int sets ec. Blanks are
// therefore the caller's job to trim.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// These are the exact spellings boolAttribute accepts when the value is read back.
const char* BoolText(bool value) { return value ? "true" : "false"; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first element inside `node` (the value of a <property>), null when there is none.
pugi::xml_node FirstElement(const pugi::xml_node& node) {
  for (const auto& child : node.children())
    if (child.type() == pugi::node_element) return child;
  return {};
}

// Turns a byte offset into a line number counted from 1 by counting the newlines before it: offset
// 2 in "a\nb" has one newline before it and gives 2. An offset past the end is cut to the text's
// length.
int LineAt(std::string_view text, std::ptrdiff_t offset) {
  if (offset < 0) return 1;
  auto upto = text.substr(0, std::min(text.size(), static_cast<std::size_t>(offset)));
  return 1 + static_cast<int>(std::count(upto.begin(), upto.end(), '\n'));
}

// Serves one document. names_ is filled during a read and not cleared, so a second read with the
// same Reader would report the first document's names as used twice.
class Reader {
 public:
  Reader(std::string origin, std::filesystem::path folder)
      : origin_(std::move(origin)), folder_(std::move(folder)) {}

  // Checks what surrounds the single top-level widget, then lets readWidget fill the tree from
  // depth 0. A nullopt result means error() holds the reason; a half-filled node is never
  // returned.
  std::optional<LayoutNode> read(const pugi::xml_document& doc) {
    pugi::xml_node ui = doc.document_element();
    if (std::string_view(ui.name()) != "ui") {
      fail({}, "not a Qt Designer file: the root element is not <ui>");
      return std::nullopt;
    }
    // "4.0" and "4.8" both pass. A missing attribute reads as an empty string and is refused here
    // as well.
    if (!std::string_view(ui.attribute("version").value()).starts_with("4.")) {
      fail({}, "<ui> needs version=\"4.0\"");
      return std::nullopt;
    }
    // A default xml_node is null and tests false, which is how the loop tells the first widget
    // from a second one.
    pugi::xml_node top;
    for (const auto& widget : ui.children("widget")) {
      if (top) {
        fail({}, "more than one top-level <widget>");
        return std::nullopt;
      }
      top = widget;
    }
    if (!top) {
      fail({}, "no top-level <widget>");
      return std::nullopt;
    }
    LayoutNode node;
    if (!readWidget(top, node, 0)) return std::nullopt;
    return node;
  }

  const std::string& error() const { return error_; }

 private:
  using Properties = std::map<std::string, pugi::xml_node, std::less<>>;

  // The constant false result lets a check report and leave in one statement. Callers must pass
  // the failure on at once, because another call would replace the message. A typical result is:
  // panel.ui: outlet "ok": unknown class "QDial".
  bool fail(std::string_view outlet, const std::string& message) {
    error_ = origin_ + ": ";
    if (!outlet.empty()) error_ += "outlet " + Quoted(outlet) + ": ";
    error_ += message;
    return false;
  }

  // Fills `node` from one <widget> and recurses through readChild and readLayout. On failure
  // `node` is left partly filled, and the callers drop it along with the whole read.
  bool readWidget(const pugi::xml_node& element, LayoutNode& node, int depth) {
    const std::string className = element.attribute("class").value();
    node.outlet = element.attribute("name").value();
    const std::string& outlet = node.outlet;
    if (outlet.empty()) return fail({}, "a " + className + " has no name (object name)");
    // Names are unique across the whole document, not just among siblings. ToArrangement depends
    // on this when it matches layout entries to widgets by outlet.
    if (!names_.insert(outlet).second) return fail(outlet, "the name is used by another widget");
    if (depth == 0) {
      if (className == "QWidget")
        node.kind = Kind::View;
      else if (className == "QDialog")
        node.kind = Kind::Window;
      else
        return fail(outlet,
                    "the top-level widget must be a QWidget (panel) or a QDialog (setup "
                    "window), not " +
                        Quoted(className));
    } else {
      if (className == "QWidget" || className == "QDialog")
        return fail(outlet, className + " can only be the top-level widget");
      const ClassKind* found = nullptr;
      for (const auto& entry : kClasses)
        if (entry.name == className) found = &entry;
      if (!found) return fail(outlet, "unknown class " + Quoted(className));
      node.kind = found->kind;
    }

    // The kind has to be set before these steps: readSizeLimits, called from readCommon, accepts
    // vqWidthText for a text field alone, and readKind and readObjects choose by kind. collect
    // comes first because the others look properties up in its map.
    Properties properties;
    if (!collect(element, outlet, properties)) return false;
    if (!readCommon(properties, node, depth == 0)) return false;
    if (!readKind(properties, node)) return false;
    if (!readObjects(properties, element, node)) return false;

    // Taken after readKind, which may have changed a label into an image; neither of those can
    // hold children.
    const bool container =
        node.kind == Kind::View || node.kind == Kind::Window || node.kind == Kind::GroupBox;
    for (const auto& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = child.name();
      if (name == "layout") {
        if (!container) return fail(outlet, "a " + className + " cannot hold a layout");
        // The vector serves as an optional value with at most one box, which is why BuildWidget
        // looks at front() alone.
        if (!node.layout.empty()) return fail(outlet, "more than one <layout>");
        LayoutBox box;
        if (!readLayout(child, outlet, node, box, depth)) return false;
        node.layout.push_back(std::move(box));
        continue;
      }
      if (name != "widget") continue;  // properties, items, z-order and the like
      if (!readChild(child, outlet, className, container, node, depth)) return false;
    }
    return true;
  }

  // Shared by widgets placed directly in a container and widgets inside a layout <item>. Both end
  // up in node.children in document order; one placed directly gets no entry in the layout box.
  bool readChild(const pugi::xml_node& child, const std::string& outlet,
                 const std::string& className, bool container, LayoutNode& node, int depth) {
    const std::string childName = child.attribute("name").value();
    if (!container)
      return fail(outlet, "a " + className + " cannot hold widgets (" + Quoted(childName) + ")");
    // The top-level widget has depth 0, so a widget at depth 32 is accepted and one at depth 33 is
    // refused. Testing before the recursion bounds the stack whatever the file holds.
    if (depth + 1 > kMaxDepth)
      return fail(outlet, "widgets nested deeper than " + std::to_string(kMaxDepth));
    // The child is read into a local and moved in after it succeeds, so node.children never holds
    // a widget that failed its checks.
    LayoutNode sub;
    if (!readWidget(child, sub, depth + 1)) return false;
    node.children.push_back(std::move(sub));
    return true;
  }

  // A <layout> and its <item>s: widgets (which become children of `node`), nested layouts and
  // spacers. Grid and form items carry their row and column.
  bool readLayout(const pugi::xml_node& element, const std::string& outlet, LayoutNode& node,
                  LayoutBox& box, int depth) {
    const std::string className = element.attribute("class").value();
    if (className == "QGridLayout" || className == "QFormLayout")
      box.type = Arrangement::Type::Grid;
    else if (className == "QVBoxLayout")
      box.type = Arrangement::Type::Column;
    else if (className == "QHBoxLayout")
      box.type = Arrangement::Type::Row;
    else
      return fail(outlet, "unknown layout class " + Quoted(className));
    // A nested layout raises the depth just as a nested widget does, so a chain of layouts without
    // any widgets is bounded too.
    if (depth + 1 > kMaxDepth)
      return fail(outlet, "layouts nested deeper than " + std::to_string(kMaxDepth));
    if (!stretches(element, "columnstretch", outlet, box.columnStretch) ||
        !stretches(element, "rowstretch", outlet, box.rowStretch))
      return false;
    // A form's field column takes the room the labels leave.
    if (className == "QFormLayout" && box.columnStretch.empty()) box.columnStretch = {0, 1};
    // Forms count as grids here, so their items need a row and a column as well. In rows and
    // columns the order of the entries is the position, and these attributes are not looked at.
    const bool grid = box.type == Arrangement::Type::Grid;
    for (const auto& item : element.children()) {
      if (item.type() != pugi::node_element) continue;
      if (std::string_view(item.name()) != "item") continue;  // layout properties
      LayoutBox::Entry entry;
      if (grid) {
        // Pairs each XML attribute with the field it fills. row and column are required; a missing
        // rowspan or colspan leaves the value that a new Entry starts with.
        const std::pair<const char*, int*> places[] = {{"row", &entry.cell.row},
                                                       {"column", &entry.cell.column},
                                                       {"rowspan", &entry.cell.rowSpan},
                                                       {"colspan", &entry.cell.columnSpan}};
        for (const auto& [attribute, target] : places) {
          pugi::xml_attribute value = item.attribute(attribute);
          if (!value) {
            if (std::string_view(attribute) == "row" || std::string_view(attribute) == "column")
              return fail(outlet, "a grid <item> has no " + std::string(attribute));
            continue;
          }
          if (!integer(value.value(), "<item> " + std::string(attribute), outlet, *target))
            return false;
        }
        // Row and column may be 0 to 1000 and spans 1 to 1000, so row 1000 passes and 1001 fails.
        // The test runs after the four attributes are read, so it covers the starting values of
        // the spans too.
        if (entry.cell.row < 0 || entry.cell.column < 0 || entry.cell.row > kMaxCell ||
            entry.cell.column > kMaxCell || entry.cell.rowSpan < 1 || entry.cell.columnSpan < 1 ||
            entry.cell.rowSpan > kMaxCell || entry.cell.columnSpan > kMaxCell)
          return fail(outlet, "a grid <item> lies outside 0.." + std::to_string(kMaxCell));
      }
      pugi::xml_node content = FirstElement(item);
      // An <item> without an element inside becomes an empty name and ends in the error branch
      // below.
      const std::string_view what = content ? content.name() : "";
      if (what == "widget") {
        // The widget becomes a child of the widget that owns the layout, however deep the layout
        // nesting is. readChild appended it just now, so back() is that widget, and the entry
        // keeps its outlet as the link.
        if (!readChild(content, outlet, "layout", true, node, depth)) return false;
        entry.outlet = node.children.back().outlet;
      } else if (what == "layout") {
        LayoutBox nested;
        // Passes the same `node` on, so widgets in nested layouts share one flat child list, while
        // the nesting itself is kept in the boxes.
        if (!readLayout(content, outlet, node, nested, depth + 1)) return false;
        entry.nested.push_back(std::move(nested));
      } else if (what == "spacer") {
        // A spacer sets neither outlet nor nested. ToArrangement passes it on as an item with no
        // widget and no nested arrangement.
        for (const auto& property : content.children("property"))
          if (std::string_view(property.attribute("name").value()) == "orientation")
            entry.horizontal =
                std::string_view(Trim(property.child("enum").text().get())) == "Qt::Horizontal";
      } else {
        return fail(outlet, "a layout <item> must hold a widget, a layout or a spacer");
      }
      box.entries.push_back(std::move(entry));
    }
    return true;
  }

  // Designer's stretch list: "0,1,0".
  bool stretches(const pugi::xml_node& element, const char* attribute, const std::string& outlet,
                 std::vector<int>& out) {
    const std::string_view text = element.attribute(attribute).value();
    if (text.empty()) return true;
    std::size_t start = 0;
    // The last number ends at the text's length, which moves start one past it and ends the loop.
    // Using <= rather than < also catches a trailing comma: "0,1," leaves start at 4, equal to the
    // size, and the empty piece fails as an integer.
    while (start <= text.size()) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      int factor = 0;
      if (!integer(std::string(Trim(text.substr(start, comma - start))), attribute, outlet, factor))
        return false;
      // Caps the list at kMaxCell factors, in line with the limit on grid columns and rows. A
      // factor of 0 is allowed.
      if (factor < 0 || out.size() >= kMaxCell)
        return fail(outlet, std::string(attribute) + " is not a list of stretch factors");
      out.push_back(factor);
      start = comma + 1;
    }
    return true;
  }

  // The <property> elements of a widget by name, checking that each appears once and that the
  // dynamic properties of this layer are known and marked as dynamic.
  bool collect(const pugi::xml_node& element, const std::string& outlet, Properties& properties) {
    // The map holds handles into the XML document rather than values, so it must not outlive the
    // document. The checks on type and content come later, when a reader asks for a property by
    // name.
    for (const auto& property : element.children("property")) {
      const std::string name = property.attribute("name").value();
      if (name.empty()) return fail(outlet, "a <property> without a name");
      if (!properties.emplace(name, property).second)
        return fail(outlet, "property " + Quoted(name) + " is set twice");
      // Properties without the prefix are kept but not judged here, so a Designer property that
      // nothing reads passes without an error.
      if (!name.starts_with("vq")) continue;
      if (std::find(std::begin(kDynamicProperties), std::end(kDynamicProperties), name) ==
          std::end(kDynamicProperties))
        return fail(outlet, "unknown dynamic property " + Quoted(name));
      // Without stdset="0" uic would call a setter that does not exist.
      if (std::string_view(property.attribute("stdset").value()) != "0")
        return fail(outlet, "the dynamic property " + Quoted(name) + " needs stdset=\"0\"");
    }
    return true;
  }

  // The value element of a property, checked to be a <type>; null when the property is absent.
  bool value(const Properties& properties, std::string_view name, std::string_view type,
             const std::string& outlet, pugi::xml_node& out) {
    // There are three outcomes: absent gives true with a null `out`, a matching element gives true
    // with `out` set, and a wrong or missing element gives false with the error set. Callers have
    // to test the result first and then the node.
    out = {};
    auto it = properties.find(name);
    if (it == properties.end()) return true;
    pugi::xml_node element = FirstElement(it->second);
    if (!element || type != element.name())
      return fail(outlet, "property " + Quoted(name) + " must be a <" + std::string(type) + ">" +
                              (element ? std::string(", not <") + element.name() + ">" : ""));
    out = element;
    return true;
  }

  bool integer(const pugi::xml_node& element, const std::string& what, const std::string& outlet,
               int& out) {
    return integer(std::string(element.text().get()), what, outlet, out);
  }
  bool integer(const std::string& raw, const std::string& what, const std::string& outlet,
               int& out) {
    // Designer text may be surrounded by blanks or line breaks, which ParseInt would refuse. `out`
    // changes on success alone.
    const std::string_view text = Trim(raw);
    auto number = ParseInt(text);
    if (!number) return fail(outlet, what + ": " + Quoted(text) + " is not an integer");
    out = *number;
    return true;
  }

  bool readString(const Properties& properties, std::string_view name, const std::string& outlet,
                  std::string& out) {
    pugi::xml_node element;
    if (!value(properties, name, "string", outlet, element)) return false;
    // An absent property leaves `out` as the caller set it, which is how the defaults work in
    // readString, readNumber and readBool. The string is taken without trimming, since blanks in a
    // title or text can be meant.
    if (element) out = element.text().get();
    return true;
  }

  bool readNumber(const Properties& properties, std::string_view name, const std::string& outlet,
                  int& out) {
    pugi::xml_node element;
    if (!value(properties, name, "number", outlet, element)) return false;
    return !element || integer(element, "property " + Quoted(name), outlet, out);
  }

  bool readBool(const Properties& properties, std::string_view name, const std::string& outlet,
                bool& out) {
    pugi::xml_node element;
    if (!value(properties, name, "bool", outlet, element)) return false;
    if (!element) return true;
    const std::string_view text = Trim(element.text().get());
    // The spelling must be exact after trimming: "True" and "1" are errors, not false.
    if (text != "true" && text != "false")
      return fail(outlet,
                  "property " + Quoted(name) + ": " + Quoted(text) + " is not true or false");
    out = text == "true";
    return true;
  }

  bool readRect(const Properties& properties, const std::string& outlet, Rect& out) {
    pugi::xml_node rect;
    if (!value(properties, "geometry", "rect", outlet, rect)) return false;
    if (!rect) return true;
    // A geometry must give all four fields, while a widget without the property keeps the frame it
    // had. x and y may be negative; the size may be 0 but not below.
    const std::pair<const char*, int*> fields[] = {
        {"x", &out.x}, {"y", &out.y}, {"width", &out.width}, {"height", &out.height}};
    for (const auto& [name, target] : fields) {
      pugi::xml_node field = rect.child(name);
      const std::string what = "geometry <" + std::string(name) + ">";
      if (!field) return fail(outlet, "geometry has no <" + std::string(name) + ">");
      if (!integer(field, what, outlet, *target)) return false;
    }
    if (out.width < 0 || out.height < 0) return fail(outlet, "geometry has a negative size");
    return true;
  }

  // minimumSize / maximumSize: a <size> with <width> and <height>, 0 to Qt's largest size.
  bool readSize(const Properties& properties, std::string_view name, const std::string& outlet,
                std::optional<Size2>& out) {
    pugi::xml_node size;
    if (!value(properties, name, "size", outlet, size)) return false;
    if (!size) return true;
    // Both fields go into a local first, so `out` is either untouched or holds a complete, checked
    // size.
    Size2 read;
    for (auto [field, target] : {std::pair{"width", &read.width}, {"height", &read.height}}) {
      const std::string what = std::string(name) + " <" + field + ">";
      if (!size.child(field)) return fail(outlet, std::string(name) + " has no <" + field + ">");
      if (!integer(size.child(field), what, outlet, *target)) return false;
      if (*target < 0 || *target > kNoSizeLimit)
        return fail(outlet, what + " is outside 0.." + std::to_string(kNoSizeLimit));
    }
    out = read;
    return true;
  }

  // The size bounds of any widget: minimumSize, maximumSize, the horizontal size type of its
  // sizePolicy and, for a text field, vqWidthText.
  bool readSizeLimits(const Properties& properties, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    std::optional<Size2> minimum, maximum;
    if (!readSize(properties, "minimumSize", outlet, minimum) ||
        !readSize(properties, "maximumSize", outlet, maximum))
      return false;
    // Compared only when the file gives both. With one of them missing, SizeLimitsOf supplies 0 or
    // kNoSizeLimit, and no size accepted by readSize can conflict with those.
    if (minimum && maximum &&
        (minimum->width > maximum->width || minimum->height > maximum->height))
      return fail(outlet, "minimumSize is larger than maximumSize");
    auto& attributes = node.attributes;
    // Limits are written only when the file has them, unlike the attributes from readKind. Their
    // absence is what makes SizeLimitsOf fall back to its defaults.
    if (minimum) {
      attributes["minWidth"] = std::to_string(minimum->width);
      attributes["minHeight"] = std::to_string(minimum->height);
    }
    if (maximum) {
      attributes["maxWidth"] = std::to_string(maximum->width);
      attributes["maxHeight"] = std::to_string(maximum->height);
    }
    pugi::xml_node policy;
    if (!value(properties, "sizePolicy", "sizepolicy", outlet, policy)) return false;
    if (policy) {
      const std::string type = policy.attribute("hsizetype").value();
      if (std::find(std::begin(kSizeTypes), std::end(kSizeTypes), type) == std::end(kSizeTypes))
        return fail(outlet, "sizePolicy: unknown hsizetype " + Quoted(type));
      attributes["hSizeType"] = type;
    }
    if (properties.count("vqWidthText")) {
      // Refused on other kinds rather than ignored, so a property placed on the wrong widget shows
      // up when the file is read.
      if (node.kind != Kind::TextField) return fail(outlet, "vqWidthText outside a QLineEdit");
      std::string text;
      if (!readString(properties, "vqWidthText", outlet, text)) return false;
      attributes["widthText"] = text;
    }
    return true;
  }

  // Reads what every kind shares. The title, width and height attributes are added for the
  // top-level widget alone; a group box gets its title from readKind.
  bool readCommon(const Properties& properties, LayoutNode& node, bool root) {
    const std::string& outlet = node.outlet;
    if (properties.count("visible"))
      return fail(outlet,
                  "\"visible\" is not read: hide a widget with the dynamic property "
                  "vqHidden");
    // These are the values for a widget whose file says nothing. Both end up in the attributes
    // either way, so a parsed node states them explicitly.
    bool enabled = true;
    bool hidden = false;
    if (!readRect(properties, outlet, node.frame) ||
        !readNumber(properties, "vqTag", outlet, node.tag) ||
        !readBool(properties, "enabled", outlet, enabled) ||
        !readBool(properties, "vqHidden", outlet, hidden) || !readSizeLimits(properties, node))
      return false;
    node.attributes["enabled"] = BoolText(enabled);
    node.attributes["hidden"] = BoolText(hidden);
    if (root) {
      std::string title;
      if (!readString(properties, "windowTitle", outlet, title)) return false;
      node.attributes["title"] = title;
      node.attributes["width"] = std::to_string(node.frame.width);
      node.attributes["height"] = std::to_string(node.frame.height);
    }
    return true;
  }

  // The attributes of each kind, all present: Qt's defaults stand for what Designer leaves out.
  bool readKind(const Properties& properties, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    auto& attributes = node.attributes;
    switch (node.kind) {
      case Kind::CheckBox:
      case Kind::Radio: {
        std::string title;
        bool checked = false;
        if (!readString(properties, "text", outlet, title) ||
            !readBool(properties, "checked", outlet, checked))
          return false;
        attributes["title"] = title;
        // Stored as a number because BuildWidget passes it to setState through intAttribute;
        // boolAttribute would not recognise "1".
        attributes["state"] = checked ? "1" : "0";
        return true;
      }
      case Kind::TextField: {
        std::string text;
        bool secure = false;
        if (!readString(properties, "text", outlet, text) ||
            !readEchoMode(properties, outlet, secure))
          return false;
        attributes["text"] = text;
        attributes["secure"] = BoolText(secure);
        return true;
      }
      case Kind::Stepper:
        return readStepper(properties, node);
      case Kind::Label: {
        // A pixmap turns the label into an image, and its text property is then not read. The kind
        // has to change here, because BuildWidget picks the widget class by it.
        if (properties.count("pixmap")) {
          node.kind = Kind::Image;
          return readPixmap(properties, node);
        }
        std::string text;
        if (!readString(properties, "text", outlet, text)) return false;
        attributes["text"] = text;
        return true;
      }
      case Kind::Button:
      case Kind::GroupBox: {
        std::string title;
        bool isDefault = false;
        // Designer names the caption "text" on a push button and "title" on a group box; both are
        // stored under "title".
        if (!readString(properties, node.kind == Kind::Button ? "text" : "title", outlet, title))
          return false;
        if (node.kind == Kind::Button && !readBool(properties, "default", outlet, isDefault))
          return false;
        attributes["title"] = title;
        if (node.kind == Kind::Button) attributes["default"] = BoolText(isDefault);
        return true;
      }
      case Kind::TimePicker:
        return readTime(properties, node);
      case Kind::PopUp:
      case Kind::View:
      case Kind::Window:
      // readWidget never assigns this kind, as kClasses has no entry for it. It is set inside the
      // Label case, which returns by itself.
      case Kind::Image:
        return true;
    }
    return true;
  }

  bool readEchoMode(const Properties& properties, const std::string& outlet, bool& secure) {
    pugi::xml_node element;
    if (!value(properties, "echoMode", "enum", outlet, element)) return false;
    if (!element) return true;
    std::string_view mode = Trim(element.text().get());
    // Keeps the value as written for the error message, because the class prefix is cut from
    // `mode`. "QLineEdit::Password" and plain "Password" both make the field secure.
    const std::string_view full = mode;
    if (mode.starts_with("QLineEdit::")) mode.remove_prefix(std::string_view("QLineEdit::").size());
    if (mode != "Normal" && mode != "Password")
      return fail(outlet, "echoMode " + Quoted(full) +
                              " is not supported (QLineEdit::Normal or QLineEdit::Password)");
    secure = mode == "Password";
    return true;
  }

  bool readStepper(const Properties& properties, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    // QSpinBox's own defaults, which Designer does not write.
    int minimum = 0, maximum = 99, value = 0, step = 1;
    // A number missing from the file keeps its default and still takes part in the checks below. A
    // minimum of 150 without a maximum is therefore refused, as 150 is above 99.
    if (!readNumber(properties, "minimum", outlet, minimum) ||
        !readNumber(properties, "maximum", outlet, maximum) ||
        !readNumber(properties, "value", outlet, value) ||
        !readNumber(properties, "singleStep", outlet, step))
      return false;
    if (minimum > maximum)
      return fail(outlet, "minimum " + std::to_string(minimum) + " is above maximum " +
                              std::to_string(maximum));
    if (value < minimum || value > maximum)
      return fail(outlet, "value " + std::to_string(value) + " is outside " +
                              std::to_string(minimum) + ".." + std::to_string(maximum));
    if (step < 1) return fail(outlet, "singleStep must be at least 1");
    node.attributes["min"] = std::to_string(minimum);
    node.attributes["max"] = std::to_string(maximum);
    node.attributes["value"] = std::to_string(value);
    node.attributes["increment"] = std::to_string(step);
    return true;
  }

  bool readTime(const Properties& properties, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    pugi::xml_node time;
    if (!value(properties, "time", "time", outlet, time)) return false;
    int minutes = 0;
    if (time) {
      // Pairs each part with its largest value, in the same order as parts, so index 2 is the
      // seconds tested below.
      const struct {
        const char* name;
        int limit;
      } fields[] = {{"hour", 23}, {"minute", 59}, {"second", 59}};
      int parts[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        pugi::xml_node field = time.child(fields[i].name);
        if (!field) continue;  // Designer may leave a zero part out
        const std::string what = "time <" + std::string(fields[i].name) + ">";
        if (!integer(field, what, outlet, parts[i])) return false;
        if (parts[i] < 0 || parts[i] > fields[i].limit)
          return fail(outlet, what + " " + std::to_string(parts[i]) + " is out of range");
      }
      // The picker has no seconds: dropping them would change the time the file gives.
      if (parts[2] != 0) return fail(outlet, "time has seconds; a time picker shows minutes only");
      // 13:45 becomes 13 * 60 + 45 = 825. With the limits above the result lies in 0 to 1439, and
      // a widget without a time property gets 0, midnight.
      minutes = parts[0] * 60 + parts[1];
    }
    node.attributes["minutes"] = std::to_string(minutes);
    return true;
  }

  // A label's pixmap names an image file next to the layout. Only paths inside the layout's
  // folder are taken, so a layout cannot point its image anywhere else on the machine.
  bool readPixmap(const Properties& properties, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    pugi::xml_node pixmap;
    // readKind calls this only when the property exists, so success here means the node is not
    // null.
    if (!value(properties, "pixmap", "pixmap", outlet, pixmap)) return false;
    const std::string text(Trim(pixmap.text().get()));
    if (text.empty()) return fail(outlet, "pixmap names no file");
    if (text.starts_with(":") || pixmap.attribute("resource"))
      return fail(outlet, "pixmap " + Quoted(text) +
                              " is a Qt resource; name an image file next to the layout instead");
    const std::filesystem::path relative(text);
    // All three tests are needed: on Windows "C:a.png" has a root name and "\a.png" a root
    // directory, yet neither is absolute. Joining such a path to folder_ could replace part or all
    // of the folder.
    bool escapes =
        relative.is_absolute() || relative.has_root_name() || relative.has_root_directory();
    // Looks at whole path parts, so "..a.png" is accepted, while "img/../a.png" is refused even
    // though it would end up inside the folder.
    for (const auto& part : relative) escapes = escapes || part == "..";
    if (escapes)
      return fail(outlet, "pixmap " + Quoted(text) + " must be a path inside the layout's folder");
    // Joined here because the folder is known during reading; BuildWidget gets the finished path.
    // With the folder "ui", "./img/a.png" becomes "ui/img/a.png". Whether the file exists is not
    // checked at this point.
    node.attributes["image"] = (folder_ / relative).lexically_normal().string();
    return true;
  }

  // Pop-up items: the text of each <item>, and the object each represents from the dynamic
  // string list vqObjects (one per item), or the title when the list is absent.
  bool readObjects(const Properties& properties, const pugi::xml_node& element, LayoutNode& node) {
    const std::string& outlet = node.outlet;
    // Items and vqObjects on other classes are errors, so later code can expect node.items to be
    // empty unless the node is a pop-up.
    if (node.kind != Kind::PopUp) {
      if (element.child("item")) return fail(outlet, "<item> outside a QComboBox");
      if (properties.count("vqObjects")) return fail(outlet, "vqObjects outside a QComboBox");
      return true;
    }
    for (const auto& item : element.children("item")) {
      // Items have their own small map without the checks of collect. emplace keeps the first of
      // two properties with the same name.
      Properties itemProperties;
      for (const auto& property : item.children("property"))
        itemProperties.emplace(property.attribute("name").value(), property);
      std::string title;
      if (!readString(itemProperties, "text", outlet, title)) return false;
      // The second value is the object, which starts as the title and stays so when vqObjects is
      // absent.
      node.items.push_back({title, title});
    }
    pugi::xml_node list;
    if (!value(properties, "vqObjects", "stringlist", outlet, list)) return false;
    if (!list) return true;
    std::vector<std::string> objects;
    for (const auto& entry : list.children()) {
      if (entry.type() != pugi::node_element) continue;
      if (std::string_view(entry.name()) != "string")
        return fail(outlet,
                    "vqObjects holds a <" + std::string(entry.name()) + ">, not a <string>");
      objects.push_back(entry.text().get());
    }
    // Objects are matched to items by position, so a difference in number would attach them to the
    // wrong titles. An empty list is accepted for a pop-up without items.
    if (objects.size() != node.items.size())
      return fail(outlet, "vqObjects has " + std::to_string(objects.size()) + " entries for " +
                              std::to_string(node.items.size()) + " items");
    for (std::size_t i = 0; i < objects.size(); ++i) node.items[i].object = std::move(objects[i]);
    return true;
  }

  std::string origin_;
  // Folder of the layout file, the base for pixmap paths. It is empty when the origin has no
  // directory part, and paths then stay relative.
  std::filesystem::path folder_;
  // Outlets seen so far in the document, added before a widget's children are read.
  std::set<std::string> names_;
  std::string error_;
};

// Writes `error` on failure and leaves it alone on success, so callers should test the result and
// not the text.
std::optional<LayoutNode> Parse(const std::string& text, const std::string& origin,
                                std::string& error) {
  // The document owns the nodes that the Reader works on and must live until read() returns. The
  // resulting LayoutNode keeps strings of its own and does not refer back to it.
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    error = origin + ": line " + std::to_string(LineAt(text, parsed.offset)) + ": " +
            parsed.description();
    return std::nullopt;
  }
  Reader reader(origin, std::filesystem::path(origin).parent_path());
  auto node = reader.read(doc);
  if (!node) error = reader.error();
  return node;
}

// Converts the names in a LayoutBox to pointers into the container's children. The pointers do not
// own the widgets, so the arrangement is valid only as long as those children are.
Arrangement ToArrangement(const LayoutBox& box, const Container& container) {
  Arrangement arrangement;
  arrangement.type = box.type;
  arrangement.columnStretch = box.columnStretch;
  arrangement.rowStretch = box.rowStretch;
  for (const auto& entry : box.entries) {
    Arrangement::Item item;
    item.cell = entry.cell;
    item.horizontal = entry.horizontal;
    if (!entry.outlet.empty()) {
      // Searches the direct children alone, which is enough because readLayout puts widgets from
      // nested layouts into the same list.
      for (Widget* child : container.children())
        if (child->outlet() == entry.outlet) item.widget = child;
      // An entry whose outlet matches no child is dropped instead of becoming an item without a
      // widget, which would look like a spacer.
      if (!item.widget) continue;
    } else if (!entry.nested.empty()) {
      // Resolved against the same container, again because of the flat child list. An entry holds
      // at most one nested box, so front() is all of it.
      item.nested = std::make_shared<Arrangement>(ToArrangement(entry.nested.front(), container));
    }
    arrangement.items.push_back(std::move(item));
  }
  return arrangement;
}

SizeLimits SizeLimitsOf(const LayoutNode& node) {
  SizeLimits limits;
  limits.minWidth = node.intAttribute("minWidth", 0);
  limits.minHeight = node.intAttribute("minHeight", 0);
  limits.maxWidth = node.intAttribute("maxWidth", kNoSizeLimit);
  limits.maxHeight = node.intAttribute("maxHeight", kNoSizeLimit);
  const std::string type = node.attribute("hSizeType");
  limits.fixedWidth = type == "Fixed" || type == "Maximum";
  limits.widthText = node.attribute("widthText");
  return limits;
}

// Creates the widget, applies the settings of its kind, builds any children and then sets what all
// kinds share. The static_casts rely on the toolkit returning the class that belongs to node.kind;
// nothing checks this at run time.
std::unique_ptr<Widget> BuildWidget(Toolkit& toolkit, const LayoutNode& node,
                                    const std::string& origin) {
  std::unique_ptr<Widget> widget = toolkit.createWidget(node.kind, {}, node.tag);
  switch (node.kind) {
    case Kind::PopUp: {
      auto& popup = static_cast<PopUp&>(*widget);
      for (const auto& item : node.items) popup.addItem(item.title, item.object);
      break;
    }
    case Kind::CheckBox:
    case Kind::Radio: {
      auto& button = static_cast<StateButton&>(*widget);
      button.setTitle(node.attribute("title"));
      button.setState(node.intAttribute("state", 0));
      break;
    }
    case Kind::TextField: {
      auto& field = static_cast<TextField&>(*widget);
      field.setText(node.attribute("text"));
      field.setSecure(node.boolAttribute("secure", false));
      break;
    }
    case Kind::Stepper: {
      auto& stepper = static_cast<Stepper&>(*widget);
      stepper.setRange(node.intAttribute("min", 0), node.intAttribute("max", 100));
      stepper.setValue(node.intAttribute("value", 0));
      stepper.setIncrement(node.intAttribute("increment", 1));
      break;
    }
    case Kind::Label:
      static_cast<Label&>(*widget).setText(node.attribute("text"));
      break;
    case Kind::Image:
      // An empty path means no image was named, and the view is then left as it was created.
      if (auto image = node.attribute("image"); !image.empty())
        static_cast<ImageView&>(*widget).setImageFile(image);
      break;
    case Kind::Button:
      static_cast<Button&>(*widget).setTitle(node.attribute("title"));
      static_cast<Button&>(*widget).setDefault(node.boolAttribute("default", false));
      break;
    case Kind::TimePicker:
      static_cast<TimePicker&>(*widget).setMinutesOfDay(node.intAttribute("minutes", 0));
      break;
    case Kind::GroupBox:
    case Kind::View:
    case Kind::Window: {
      if (node.kind == Kind::GroupBox)
        static_cast<GroupBox&>(*widget).setTitle(node.attribute("title"));
      if (node.kind == Kind::Window)
        static_cast<Window&>(*widget).setTitle(node.attribute("title"));
      auto& container = static_cast<Container&>(*widget);
      // Each child comes back complete, with its outlet set, and ownership moves to the container.
      for (const auto& child : node.children)
        container.addChild(BuildWidget(toolkit, child, origin));
      // Has to follow the loop above: ToArrangement looks for children by outlet, and before they
      // are added it would drop every widget entry.
      if (!node.layout.empty()) container.arrange(ToArrangement(node.layout.front(), container));
      break;
    }
  }
  widget->setTag(node.tag);
  // The parent's ToArrangement finds this widget by this name, so it must be set before the
  // function returns.
  widget->setOutlet(node.outlet);
  widget->setLayoutOrigin(origin);
  // A root with a layout takes the size its content needs in the current font, not the size
  // Designer saved.
  const bool root = node.kind == Kind::View || node.kind == Kind::Window;
  // Widgets below the root always get their saved frame, even inside a layout, as does a root
  // without one.
  if (!root || node.layout.empty()) {
    Rect frame = node.frame;
    // A parsed root has width and height attributes equal to its frame, so this changes nothing
    // there. It matters for a node put together elsewhere that gives its size through attributes
    // alone.
    if (frame.width == 0 && frame.height == 0) {
      frame.width = node.intAttribute("width", 0);
      frame.height = node.intAttribute("height", 0);
    }
    widget->setFrame(frame);
  }
  widget->setSizeLimits(SizeLimitsOf(node));
  widget->setEnabled(node.boolAttribute("enabled", true));
  widget->setHidden(node.boolAttribute("hidden", false));
  return widget;
}

}  // namespace

// The fallback stands for a missing name only; an attribute that is present but empty is returned
// as empty.
std::string LayoutNode::attribute(const std::string& name, const std::string& fallback) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? fallback : it->second;
}

// Uses the fallback both for a missing attribute and for text that ParseInt refuses, such as
// "12px" or " 5", so a malformed number raises no error here.
int LayoutNode::intAttribute(const std::string& name, int fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  return ParseInt(it->second).value_or(fallback);
}

// Accepts exactly "true" and "false", as BoolText writes them. Other text, "1" included, gives the
// fallback.
bool LayoutNode::boolAttribute(const std::string& name, bool fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  if (it->second == "true") return true;
  if (it->second == "false") return false;
  return fallback;
}

std::optional<LayoutNode> ParseLayoutFile(const std::string& path, std::string& error) {
  std::error_code ec;
  // The overloads with an error code report a failing query as false instead of throwing. The
  // second query only chooses the message, so a directory is told apart from a missing path.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + (std::filesystem::exists(path, ec) ? ": not a file" : ": no such layout file");
    return std::nullopt;
  }
  // Binary mode keeps the bytes as they are on disk, so the parser's offsets match the text in
  // which LineAt counts lines.
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return Parse(text, path, error);
}

// `origin` need not be an existing file, but it does more than label messages: its parent folder
// is the base for pixmap paths.
std::optional<LayoutNode> ParseLayoutText(const std::string& text, const std::string& origin,
                                          std::string& error) {
  return Parse(text, origin, error);
}

// The root must be a View or a Window, and any other kind gives null before a widget is created.
// `origin` is handed to every widget in the tree.
std::unique_ptr<Container> BuildLayout(Toolkit& toolkit, const LayoutNode& layout,
                                       const std::string& origin) {
  if (layout.kind != Kind::View && layout.kind != Kind::Window) return nullptr;
  auto widget = BuildWidget(toolkit, layout, origin);
  // release() hands the ownership over to the new pointer. The downcast rests on the kind check
  // above, as BuildWidget already treats these kinds as a Container.
  return std::unique_ptr<Container>(static_cast<Container*>(widget.release()));
}

}  // namespace vq::ui
