// The .ui layout reader: the tree it gives for each Designer class, Qt's defaults for what a file
// leaves out, and the refusal (naming file and outlet) of everything it cannot take as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vq/ui/layout.h"

namespace {

using namespace vq::ui;
using Attributes = std::map<std::string, std::string>;

// VQ_SOURCE_DIR is not defined here, so the build has to supply it as a string. The same prefix is
// used to open fixtures and to spell out expected image paths and error messages, which therefore
// match character for character.
const std::string kFixtures = std::string(VQ_SOURCE_DIR) + "/tests/fixtures";

// A layout whose top-level QWidget named "root" holds `body`.
std::string Panel(const std::string& body) {
  // The body is pasted in as it stands, so a caller passes ready XML with its own escaping. The
  // wrapper already uses the name "root"; a widget in the body with that name collides with it,
  // which two refusal cases below rely on.
  return R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0">)"
         R"(<widget class="QWidget" name="root">)" +
         body + "</widget></ui>";
}

// Looks at direct children and returns the first match, so a widget inside a group box is reached
// by chaining calls, one per level. The result refers into the parent and lives as long as the
// tree does.
const LayoutNode& Child(const LayoutNode& parent, const std::string& outlet) {
  for (const auto& child : parent.children)
    if (child.outlet == outlet) return child;
  // ADD_FAILURE records the failure without leaving the function, so something must still be
  // returned.
  ADD_FAILURE() << "no child " << outlet << " in " << parent.outlet;
  // Static, so that the reference handed out for a missing child stays valid after the call.
  static const LayoutNode kNone;
  return kNone;
}

TEST(UiLayout, ReadsEveryClassIntoTheTree) {
  std::string error;
  auto root = ParseLayoutFile(kFixtures + "/ui/every-kind.ui", error);
  // ASSERT_TRUE leaves the test on failure, so the dereferences below never run on an empty
  // result. The parser's message is printed as the reason.
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->kind, Kind::Window);
  EXPECT_EQ(root->outlet, "EveryKind");
  EXPECT_EQ(root->tag, 1);
  EXPECT_EQ(root->frame, (Rect{0, 0, 420, 320}));
  // The whole map is compared, so an unexpected extra attribute fails as well as a missing one.
  // The width and height of the top-level widget appear twice: in the frame and again here as
  // text.
  EXPECT_EQ(root->attributes, (Attributes{{"enabled", "true"},
                                          {"hidden", "false"},
                                          {"title", "Every Kind"},
                                          {"width", "420"},
                                          {"height", "320"}}));
  // These are the direct children in file order. Widgets inside "finishing", such as "inner",
  // belong to that node and must not show up here.
  std::vector<std::string> order;
  for (const auto& child : root->children) order.push_back(child.outlet);
  EXPECT_EQ(order,
            (std::vector<std::string>{"paper", "tray", "duplex", "sort", "password", "copies",
                                      "caption", "logo", "start", "finishing", "ok"}));

  const auto& paper = Child(*root, "paper");
  EXPECT_EQ(paper.kind, Kind::PopUp);
  EXPECT_EQ(paper.tag, 101);
  EXPECT_EQ(paper.frame, (Rect{10, 10, 150, 25}));
  // The size is asserted first because items[1] below would otherwise read past the end of a
  // shorter list.
  ASSERT_EQ(paper.items.size(), 2u);
  EXPECT_EQ(paper.items[1].title, "Glossy & thick");
  // Title and object differ in the case of one letter, so this fails if the object is just a copy
  // of the title.
  EXPECT_EQ(paper.items[1].object, "Glossy & Thick");
  // Without vqObjects an item stands for its own title.
  const auto& tray = Child(*root, "tray");
  ASSERT_EQ(tray.items.size(), 1u);
  EXPECT_EQ(tray.items[0].object, "Auto");

  // Every attribute of a kind is present and normalised; ignored Designer properties (font,
  // toolTip, alignment, default) leave nothing behind.
  const Attributes common = {{"enabled", "true"}, {"hidden", "false"}};
  // Both maps come in by value, so `common` is never altered. std::map::insert keeps a key that
  // already exists, so an entry in `extra` wins over the same key in `base`.
  auto with = [&](Attributes extra, Attributes base) {
    extra.insert(base.begin(), base.end());
    return extra;
  };
  EXPECT_EQ(paper.attributes, common);
  EXPECT_EQ(Child(*root, "duplex").kind, Kind::CheckBox);
  EXPECT_EQ(Child(*root, "duplex").attributes,
            with({{"title", "Both sides"}, {"state", "1"}}, common));
  EXPECT_EQ(Child(*root, "sort").kind, Kind::Radio);
  // Written out in full because this widget is disabled, which `common` does not describe. The
  // hidden password field below is spelled out for the same reason.
  EXPECT_EQ(
      Child(*root, "sort").attributes,
      (Attributes{{"enabled", "false"}, {"hidden", "false"}, {"title", "Sort"}, {"state", "0"}}));
  EXPECT_EQ(Child(*root, "password").kind, Kind::TextField);
  EXPECT_EQ(Child(*root, "password").attributes,
            (Attributes{
                {"enabled", "true"}, {"hidden", "true"}, {"text", "secret"}, {"secure", "true"}}));
  EXPECT_EQ(Child(*root, "copies").kind, Kind::Stepper);
  EXPECT_EQ(Child(*root, "copies").attributes,
            with({{"min", "-5"}, {"max", "254"}, {"value", "10"}, {"increment", "5"}}, common));
  EXPECT_EQ(Child(*root, "caption").kind, Kind::Label);
  EXPECT_EQ(Child(*root, "caption").attributes,
            with({{"text", "Name:"}, {"hSizeType", "Fixed"}}, common));
  const auto& logo = Child(*root, "logo");
  EXPECT_EQ(logo.kind, Kind::Image);
  EXPECT_EQ(logo.tag, 108);
  // The expected path starts at the folder of the .ui file, not at the working directory of the
  // test.
  EXPECT_EQ(logo.attributes, with({{"image", kFixtures + "/ui/images/logo.png"}}, common));
  EXPECT_TRUE(std::filesystem::exists(logo.attribute("image")));
  EXPECT_EQ(Child(*root, "start").kind, Kind::TimePicker);
  // 1439 is 23 * 60 + 59, the last minute of a day: the time is held as minutes since midnight.
  EXPECT_EQ(Child(*root, "start").attributes, with({{"minutes", "1439"}}, common));
  EXPECT_EQ(Child(*root, "ok").kind, Kind::Button);
  EXPECT_EQ(Child(*root, "ok").attributes, with({{"title", "OK"}, {"default", "true"}}, common));

  // Group boxes nest, each child framed relative to its own box.
  const auto& finishing = Child(*root, "finishing");
  EXPECT_EQ(finishing.kind, Kind::GroupBox);
  EXPECT_EQ(finishing.attributes, with({{"title", "Finishing"}}, common));
  const auto& inner = Child(finishing, "inner");
  EXPECT_EQ(inner.tag, 0);
  // An empty title is still present as a key, so code that reads attributes can tell a box without
  // a caption from a kind that has no title.
  EXPECT_EQ(inner.attributes, with({{"title", ""}}, common));
  const auto& setup = Child(inner, "setup");
  EXPECT_EQ(setup.tag, 120);
  // The position counts from the corner of "inner", two boxes down, not from the window.
  EXPECT_EQ(setup.frame, (Rect{10, 20, 100, 25}));
  EXPECT_EQ(setup.attribute("title"), "Setup\u2026");
}

TEST(UiLayout, ReadsSizeBounds) {
  std::string error;
  // One field carries both size properties, a size policy and a width text, so the reader has to
  // keep them apart. 40x20 against 90x30 satisfies the rule that the minimum may not exceed the
  // maximum.
  auto root = ParseLayoutText(
      Panel(
          R"(<widget class="QLineEdit" name="f"><property name="minimumSize"><size><width>40)"
          R"(</width><height>20</height></size></property><property name="maximumSize"><size>)"
          R"(<width>90</width><height>30</height></size></property><property name="sizePolicy">)"
          R"(<sizepolicy hsizetype="Maximum" vsizetype="Fixed"/></property>)"
          R"(<property name="vqWidthText" stdset="0"><string>-000.0</string></property></widget>)"),
      "t.ui", error);
  ASSERT_TRUE(root) << error;
  const auto& field = Child(*root, "f");
  // Bounds are optional attributes: they exist when the file sets them, and the field without any
  // in the defaults test below has no such keys.
  EXPECT_EQ(field.attribute("minWidth"), "40");
  EXPECT_EQ(field.attribute("minHeight"), "20");
  EXPECT_EQ(field.attribute("maxWidth"), "90");
  EXPECT_EQ(field.attribute("maxHeight"), "30");
  EXPECT_EQ(field.attribute("hSizeType"), "Maximum");
  // The width text is kept character by character. Read as a number, "-000.0" would lose the zeros
  // that make up its length.
  EXPECT_EQ(field.attribute("widthText"), "-000.0");
}

// What a file leaves out is what Designer shows for it: Qt's own defaults.
TEST(UiLayout, MissingPropertiesTakeQtDefaults) {
  std::string error;
  // Nine widgets, eight without any property. The last one gives a time with an hour but no
  // minute, to show that defaults also apply inside a value.
  auto root = ParseLayoutText(
      Panel(R"(<widget class="QComboBox" name="a"/><widget class="QCheckBox" name="b"/>)"
            R"(<widget class="QLineEdit" name="c"/><widget class="QSpinBox" name="d"/>)"
            R"(<widget class="QLabel" name="e"/><widget class="QPushButton" name="f"/>)"
            R"(<widget class="QGroupBox" name="g"/><widget class="QTimeEdit" name="h"/>)"
            R"(<widget class="QTimeEdit" name="i"><property name="time"><time><hour>7</hour>)"
            R"(</time></property></widget>)"),
      "t.ui", error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->kind, Kind::View);
  EXPECT_EQ(root->tag, 0);
  EXPECT_EQ(root->frame, Rect{});
  EXPECT_EQ(root->attributes, (Attributes{{"enabled", "true"},
                                          {"hidden", "false"},
                                          {"title", ""},
                                          {"width", "0"},
                                          {"height", "0"}}));
  // Keyed by outlet and listing just what is special to each kind; enabled and hidden are added in
  // the loop. For "i" the missing minute counts as 0, so hour 7 gives 7 * 60 = 420.
  const std::map<std::string, Attributes> expected = {
      {"a", {}},
      {"b", {{"title", ""}, {"state", "0"}}},
      {"c", {{"text", ""}, {"secure", "false"}}},
      {"d", {{"min", "0"}, {"max", "99"}, {"value", "0"}, {"increment", "1"}}},
      {"e", {{"text", ""}}},
      {"f", {{"title", ""}, {"default", "false"}}},
      {"g", {{"title", ""}}},
      {"h", {{"minutes", "0"}}},
      {"i", {{"minutes", "420"}}},
  };
  // The loop visits the children that were parsed, so a dropped one would go unnoticed without
  // this count.
  ASSERT_EQ(root->children.size(), expected.size());
  for (const auto& child : root->children) {
    // A copy, because the shared entries are added to it next. at() throws for an outlet that is
    // not in the table, which gtest reports as a failure.
    Attributes want = expected.at(child.outlet);
    want.insert({{"enabled", "true"}, {"hidden", "false"}});
    EXPECT_EQ(child.attributes, want) << child.outlet;
    EXPECT_EQ(child.frame, Rect{}) << child.outlet;
    EXPECT_EQ(child.tag, 0) << child.outlet;
  }
}

TEST(UiLayout, ImagePathsStayInTheLayoutFolder) {
  // Parses a label with the given pixmap and returns its resolved image path, or the marker
  // "(refused)" when there is no tree. The origin is just a name passed along with the text, so
  // none of these folders has to exist.
  auto image = [](const std::string& pixmap, const std::string& origin, std::string& error) {
    auto root = ParseLayoutText(
        Panel(R"(<widget class="QLabel" name="pic"><property name="pixmap"><pixmap>)" + pixmap +
              "</pixmap></property></widget>"),
        origin, error);
    return root ? root->children.at(0).attribute("image") : std::string("(refused)");
  };
  std::string error;
  EXPECT_EQ(image("logo.png", "bundle/Panel.ui", error), "bundle/logo.png") << error;
  // The "." segments are dropped before the rest is joined to the folder of the layout:
  // "./img/./a.png" under /opt/b becomes /opt/b/img/a.png.
  EXPECT_EQ(image("./img/./a.png", "/opt/b/Panel.ui", error), "/opt/b/img/a.png") << error;
  // An origin without a folder adds no prefix, not even "./".
  EXPECT_EQ(image("a.png", "Panel.ui", error), "a.png") << error;
  // An absolute path, a direct step up, one that goes down once and up twice and so still ends
  // above the folder, a Qt resource path, and a blank. The third shows that looking at the start
  // of the path is not enough.
  for (const char* outside :
       {"/etc/passwd", "../a.png", "img/../../a.png", ":/images/a.png", " "}) {
    EXPECT_EQ(image(outside, "bundle/Panel.ui", error), "(refused)") << outside;
    // rfind with position 0 can match at the very start and nowhere else, so comparing with 0
    // means "starts with". The message has to name both the layout and the outlet.
    EXPECT_EQ(error.rfind("bundle/Panel.ui: outlet \"pic\": ", 0), 0u) << error;
  }
}

TEST(UiLayout, RefusesWhatItCannotTakeAsWritten) {
  // One input and the message it must produce, so a new refusal is covered by adding a row.
  struct Case {
    std::string text;
    std::string expect;  // the whole message starts with this
  };
  // Builds one <property>; the value is XML with its type element, such as <bool>true</bool>.
  // `dynamic` adds stdset="0", which the vq properties need: a row below sets vqTag without it and
  // expects a refusal.
  auto prop = [](const std::string& name, const std::string& value, bool dynamic = false) {
    return "<property name=\"" + name + "\"" + (dynamic ? " stdset=\"0\"" : "") + ">" + value +
           "</property>";
  };
  // Nests through `inner`, which can hold properties, items, layouts or further widgets, joined
  // with +.
  auto widget = [](const std::string& cls, const std::string& name, const std::string& inner) {
    return "<widget class=\"" + cls + "\" name=\"" + name + "\">" + inner + "</widget>";
  };
  // The fields are passed in separately so that rows can leave one out, give it bad text or make a
  // size negative.
  auto rect = [](const std::string& fields) { return "<rect>" + fields + "</rect>"; };
  // The spin box rows also depend on defaults and order. A lone value of 100 is outside 0..99
  // because the missing limits count as 0 and 99. With minimum 5, maximum 3 and value 5, the value
  // breaks the range too, yet the crossed limits must be the message.
  const std::string spin = "QSpinBox";
  const Case cases[] = {
      // Values of the wrong type or text.
      {Panel(widget("QCheckBox", "c", prop("checked", "<bool>True</bool>"))),
       R"(t.ui: outlet "c": property "checked": "True" is not true or false)"},
      {Panel(widget("QCheckBox", "c", prop("checked", "<number>1</number>"))),
       R"(t.ui: outlet "c": property "checked" must be a <bool>, not <number>)"},
      {Panel(widget("QCheckBox", "c", prop("text", ""))),
       R"(t.ui: outlet "c": property "text" must be a <string>)"},
      {Panel(widget("QLabel", "n", prop("vqTag", "<number>1.5</number>", true))),
       R"(t.ui: outlet "n": property "vqTag": "1.5" is not an integer)"},
      {Panel(widget("QLabel", "n", prop("vqTag", "<number>4294967296</number>", true))),
       R"(t.ui: outlet "n": property "vqTag": "4294967296" is not an integer)"},
      {Panel(widget(spin, "s", prop("maximum", "<number>ten</number>"))),
       R"(t.ui: outlet "s": property "maximum": "ten" is not an integer)"},
      {Panel(widget("QLabel", "g", prop("geometry", rect("<x>1</x><y>2</y><width>3</width>")))),
       R"(t.ui: outlet "g": geometry has no <height>)"},
      {Panel(widget("QLabel", "g",
                    prop("geometry", rect("<x>1</x><y>a</y><width>3</width><height>4</height>")))),
       R"(t.ui: outlet "g": geometry <y>: "a" is not an integer)"},
      {Panel(widget("QLabel", "g",
                    prop("geometry", rect("<x>1</x><y>2</y><width>-3</width><height>4</height>")))),
       R"(t.ui: outlet "g": geometry has a negative size)"},
      {Panel(widget("QLineEdit", "e", prop("echoMode", "<enum>QLineEdit::NoEcho</enum>"))),
       R"(t.ui: outlet "e": echoMode "QLineEdit::NoEcho" is not supported)"},
      {Panel(widget(spin, "s",
                    prop("minimum", "<number>5</number>") + prop("maximum", "<number>3</number>") +
                        prop("value", "<number>5</number>"))),
       R"(t.ui: outlet "s": minimum 5 is above maximum 3)"},
      {Panel(widget(spin, "s", prop("value", "<number>100</number>"))),
       R"(t.ui: outlet "s": value 100 is outside 0..99)"},
      {Panel(widget(spin, "s", prop("singleStep", "<number>0</number>"))),
       R"(t.ui: outlet "s": singleStep must be at least 1)"},
      {Panel(widget("QTimeEdit", "t", prop("time", "<time><hour>24</hour></time>"))),
       R"(t.ui: outlet "t": time <hour> 24 is out of range)"},
      {Panel(widget("QTimeEdit", "t", prop("time", "<time><second>30</second></time>"))),
       R"(t.ui: outlet "t": time has seconds)"},
      // Dynamic properties of this layer.
      {Panel(widget("QLabel", "d", prop("vqTag", "<number>1</number>"))),
       R"(t.ui: outlet "d": the dynamic property "vqTag" needs stdset="0")"},
      {Panel(widget("QLabel", "d", prop("vqHiden", "<bool>true</bool>", true))),
       R"(t.ui: outlet "d": unknown dynamic property "vqHiden")"},
      {Panel(widget("QLabel", "d", prop("vqHidden", "<bool>yes</bool>", true))),
       R"(t.ui: outlet "d": property "vqHidden": "yes" is not true or false)"},
      {Panel(widget("QLabel", "d", prop("visible", "<bool>false</bool>"))),
       R"(t.ui: outlet "d": "visible" is not read)"},
      {Panel(widget("QLabel", "d",
                    prop("text", "<string>a</string>") + prop("text", "<string>b</string>"))),
       R"(t.ui: outlet "d": property "text" is set twice)"},
      {Panel(
           widget("QComboBox", "p",
                  "<item>" + prop("text", "<string>A</string>") + "</item>" +
                      prop("vqObjects",
                           "<stringlist><string>a</string><string>b</string></stringlist>", true))),
       R"(t.ui: outlet "p": vqObjects has 2 entries for 1 items)"},
      {Panel(widget("QPushButton", "b", "<item/>")),
       R"(t.ui: outlet "b": <item> outside a QComboBox)"},
      // Classes and structure.
      {Panel(widget("QSlider", "x", "")), R"(t.ui: outlet "x": unknown class "QSlider")"},
      {Panel(widget("QWidget", "x", "")), R"(t.ui: outlet "x": QWidget can only be the top-level)"},
      // Layouts.
      {Panel(R"(<layout class="QStackedLayout" name="s"/>)"),
       R"(t.ui: outlet "root": unknown layout class "QStackedLayout")"},
      {Panel(R"(<layout class="QVBoxLayout" name="a"/><layout class="QVBoxLayout" name="b"/>)"),
       R"(t.ui: outlet "root": more than one <layout>)"},
      {Panel(R"(<layout class="QGridLayout" name="g"><item column="0"><spacer name="s"/></item>)"
             R"(</layout>)"),
       R"(t.ui: outlet "root": a grid <item> has no row)"},
      {Panel(R"(<layout class="QGridLayout" name="g"><item row="-1" column="0">)"
             R"(<spacer name="s"/></item></layout>)"),
       R"(t.ui: outlet "root": a grid <item> lies outside 0..1000)"},
      {Panel(R"(<layout class="QGridLayout" name="g"><item row="x" column="0">)"
             R"(<spacer name="s"/></item></layout>)"),
       R"(t.ui: outlet "root": <item> row: "x" is not an integer)"},
      {Panel(R"(<layout class="QGridLayout" name="g" columnstretch="0,a"/>)"),
       R"(t.ui: outlet "root": columnstretch: "a" is not an integer)"},
      {Panel(R"(<layout class="QVBoxLayout" name="v"><item><property name="x"/></item></layout>)"),
       R"(t.ui: outlet "root": a layout <item> must hold a widget, a layout or a spacer)"},
      {Panel(widget("QPushButton", "b", R"(<layout class="QVBoxLayout" name="v"/>)")),
       R"(t.ui: outlet "b": a QPushButton cannot hold a layout)"},
      {Panel(R"(<layout class="QVBoxLayout" name="v"><item>)" + widget("QLabel", "root", "") +
             "</item></layout>"),
       R"(t.ui: outlet "root": the name is used by another widget)"},
      {Panel(widget("QLabel", "a", "") + widget("QGroupBox", "box", widget("QLabel", "a", ""))),
       R"(t.ui: outlet "a": the name is used by another widget)"},
      {Panel(widget("QLabel", "root", "")), R"(t.ui: outlet "root": the name is used by another)"},
      {Panel(widget("QPushButton", "ok", widget("QLabel", "inside", ""))),
       R"(t.ui: outlet "ok": a QPushButton cannot hold widgets ("inside"))"},
      {Panel(R"(<widget class="QLabel"/>)"), "t.ui: a QLabel has no name"},
      {R"(<ui version="4.0"><widget class="QMainWindow" name="main"/></ui>)",
       R"(t.ui: outlet "main": the top-level widget must be a QWidget (panel) or a QDialog)"},
      // The file as a whole.
      {R"(<ui version="4.0"><widget class="QWidget" name="a"/><widget class="QWidget" name="b"/></ui>)",
       "t.ui: more than one top-level <widget>"},
      // Size bounds.
      {Panel(widget("QLineEdit", "f", prop("minimumSize", "<size><width>9</width></size>"))),
       R"(t.ui: outlet "f": minimumSize has no <height>)"},
      {Panel(widget("QLineEdit", "f",
                    prop("maximumSize", "<size><width>-1</width><height>5</height></size>"))),
       R"(t.ui: outlet "f": maximumSize <width> is outside 0..16777215)"},
      {Panel(widget("QLineEdit", "f",
                    prop("minimumSize", "<size><width>90</width><height>0</height></size>") +
                        prop("maximumSize", "<size><width>50</width><height>20</height></size>"))),
       R"(t.ui: outlet "f": minimumSize is larger than maximumSize)"},
      {Panel(widget("QLineEdit", "f", prop("sizePolicy", "<sizepolicy hsizetype=\"Fix\"/>"))),
       R"(t.ui: outlet "f": sizePolicy: unknown hsizetype "Fix")"},
      {Panel(widget("QLabel", "n", prop("vqWidthText", "<string>000</string>", true))),
       R"(t.ui: outlet "n": vqWidthText outside a QLineEdit)"},
      {R"(<ui version="4.0"><class>x</class></ui>)", "t.ui: no top-level <widget>"},
      {R"(<ui><widget class="QWidget" name="a"/></ui>)", "t.ui: <ui> needs version=\"4.0\""},
      {R"(<layout kind="view"/>)", "t.ui: not a Qt Designer file"},
      {"<ui version=\"4.0\">\n<widget class=\"QWidget\" name=\"a\">\n</ui>", "t.ui: line 3: "},
      {"", "t.ui: line 1: "},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a message left over from the previous row cannot satisfy this
    // one.
    std::string error;
    // EXPECT rather than ASSERT, so one failing row does not hide the ones after it.
    EXPECT_FALSE(ParseLayoutText(c.text, "t.ui", error)) << c.text;
    EXPECT_EQ(error.rfind(c.expect, 0), 0u) << "got:    " << error << "\nwanted: " << c.expect;
  }
}

// 40 boxes are simply more than the limit allows; the exact limit is not pinned here, so it can
// move below that without touching the test.
TEST(UiLayout, BoundsTheNestingOfGroupBoxes) {
  std::string open, close;
  for (int i = 0; i < 40; ++i) {
    // Each box gets its own name, g0 to g39. Duplicate names are refused too, and that message
    // could take the place of the one wanted here.
    open += R"(<widget class="QGroupBox" name="g)" + std::to_string(i) + "\">";
    close += "</widget>";
  }
  std::string error;
  EXPECT_FALSE(ParseLayoutText(Panel(open + close), "t.ui", error));
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

TEST(UiLayout, FileErrorsNameThePath) {
  std::string error;
  EXPECT_FALSE(ParseLayoutFile(kFixtures + "/ui/absent.ui", error));
  // The full message is compared, with the path exactly as it was passed in.
  EXPECT_EQ(error, kFixtures + "/ui/absent.ui: no such layout file");
  // A folder exists but is no layout file. Here just the path at the start of the message is
  // fixed.
  EXPECT_FALSE(ParseLayoutFile(kFixtures + "/ui", error));
  EXPECT_EQ(error.rfind(kFixtures + "/ui: ", 0), 0u) << error;
}

// The converted layouts keep the outlets, tags and frames the panels and tests are written for.
TEST(UiLayout, ConvertedLayoutsKeepTheirWidgets) {
  // Turns a tree into one line per node, parent before children, so a single vector comparison
  // catches a lost, added, moved or reordered widget.
  auto flatten = [](const LayoutNode& root) {
    std::vector<std::string> out;
    // A lambda cannot name itself in its own initializer, so it receives itself as `self`. The
    // written-out return type is needed because the recursive call would otherwise use a type not
    // yet deduced.
    auto walk = [&](const LayoutNode& node, int depth, auto& self) -> void {
      const Rect& f = node.frame;
      // Depth becomes that many '>' signs, then kind, outlet, tag and frame. A label at depth 2
      // with tag 111 reads ">>label stapleTitle 111 10,20,100,20".
      out.push_back(std::string(depth, '>') + KindName(node.kind) + " " + node.outlet + " " +
                    std::to_string(node.tag) + " " + std::to_string(f.x) + "," +
                    std::to_string(f.y) + "," + std::to_string(f.width) + "," +
                    std::to_string(f.height));
      for (const auto& child : node.children) self(child, depth + 1, self);
    };
    walk(root, 0, walk);
    return out;
  };
  struct Converted {
    std::string path;
    std::vector<std::string> widgets;
  };
  // A frame of 0,0,0,0 is what a widget without geometry gets. Changing an outlet, tag or position
  // in one of these files means changing its line here as well.
  const Converted files[] = {
      {kFixtures + "/controls/TestPanel.bundle/TestPanel.ui",
       {"view TestPanel 0 0,0,500,400", ">popup paper 101 20,20,200,25",
        ">checkbox duplex 102 20,50,200,20", ">label nameLabel 105 20,80,80,20",
        ">textfield name 103 100,80,200,22", ">textfield password 104 100,110,200,22",
        ">stepper copies 106 20,140,20,25", ">radio sort 107 20,170,100,20",
        ">radio group 108 120,170,100,20", ">groupbox finishing 130 10,200,480,150",
        ">>label stapleTitle 111 10,20,100,20", ">>popup staple 109 110,20,200,25",
        ">>popup punch 112 110,50,200,25", ">>checkbox fold 113 110,80,200,20",
        ">button setup 120 20,360,100,25"}},
      {kFixtures + "/controls/TestPanel.bundle/SetupWindow.ui",
       {"window SetupWindow 0 0,0,300,150", ">textfield digits 201 20,20,100,22",
        ">stepper level 202 130,20,20,25", ">button restore 212 20,110,80,25",
        ">button cancel 211 110,110,80,25", ">button ok 210 200,110,80,25"}},
      {kFixtures + "/controls/all-widgets.ui",
       {"window AllWidgets 0 0,0,400,300", ">popup list 10 10,10,150,25",
        ">checkbox check 11 0,0,0,0", ">radio radioA 12 0,0,0,0", ">radio radioB 13 0,0,0,0",
        ">textfield name 14 0,0,0,0", ">textfield secret 15 0,0,0,0", ">stepper count 16 0,0,0,0",
        ">label caption 17 0,0,0,0", ">timepicker start 18 0,0,0,0", ">groupbox box 19 0,0,0,0",
        ">>button ok 20 0,0,0,0", ">>button cancel 21 0,0,0,0"}},
      {std::string(VQ_SOURCE_DIR) + "/tests/controls/twocopies/probe.ui",
       {"view Probe 0 0,0,0,0", ">checkbox probe 11 0,0,0,0"}},
  };
  for (const auto& file : files) {
    std::string error;
    auto root = ParseLayoutFile(file.path, error);
    // Stops the whole test, so the files after an unreadable one are not compared in that run.
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(flatten(*root), file.widgets) << file.path;
  }
  // The texts and values the backend tests read from the widget fixture.
  std::string error;
  auto all = ParseLayoutFile(kFixtures + "/controls/all-widgets.ui", error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->attribute("title"), "Every Widget");
  // The second entry stands for "2", the object and not the title shown to the user.
  EXPECT_EQ(Child(*all, "list").items[1].object, "2");
  EXPECT_EQ(Child(*all, "check").attribute("state"), "1");
  EXPECT_EQ(Child(*all, "secret").attribute("secure"), "true");
  EXPECT_EQ(Child(*all, "count").attribute("max"), "9");
  // 90 minutes after midnight, that is 1:30.
  EXPECT_EQ(Child(*all, "start").attribute("minutes"), "90");
  // "cancel" sits inside the group box, so the search takes two steps.
  EXPECT_EQ(Child(Child(*all, "box"), "cancel").attribute("title"), "Cancel");
}

// Qt layouts: the widgets of their items join the container's children in file order, and the
// layout keeps each one's cell; nested layouts and spacers keep their place.
TEST(UiLayout, ReadsGridFormAndBoxLayouts) {
  // A column holds a grid and a row of buttons. The file mixes spans, stretches and both spacer
  // directions, and puts widgets two layouts deep, so that flattening and cell positions are
  // tested together.
  const std::string text = Panel(R"(
    <layout class="QVBoxLayout" name="outer">
     <item>
      <layout class="QGridLayout" name="grid" columnstretch="0,1,0" rowstretch="0,2">
       <item row="0" column="0"><widget class="QLabel" name="title"/></item>
       <item row="0" column="1" colspan="2"><widget class="QComboBox" name="list"/></item>
       <item row="1" column="0" rowspan="2"><spacer name="s1"><property name="orientation">
        <enum>Qt::Vertical</enum></property></spacer></item>
      </layout>
     </item>
     <item>
      <layout class="QHBoxLayout" name="buttons">
       <item><spacer name="s2"><property name="orientation"><enum>Qt::Horizontal</enum>
        </property></spacer></item>
       <item><widget class="QPushButton" name="ok"><property name="default"><bool>true</bool>
        </property></widget></item>
      </layout>
     </item>
    </layout>)");
  std::string error;
  auto root = ParseLayoutText(text, "t.ui", error);
  ASSERT_TRUE(root) << error;
  // Title, list and ok: widgets from both inner layouts become children of the root, while the two
  // spacers do not become nodes.
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->children[0].outlet, "title");
  EXPECT_EQ(root->children[2].outlet, "ok");
  EXPECT_EQ(Child(*root, "ok").attribute("default"), "true");
  // A vector, yet it holds at most one box per container, since a second <layout> is refused.
  ASSERT_EQ(root->layout.size(), 1u);
  const LayoutBox& outer = root->layout[0];
  EXPECT_EQ(outer.type, Arrangement::Type::Column);
  ASSERT_EQ(outer.entries.size(), 2u);
  // An entry for an inner layout carries it in `nested`; at(0) throws if the entry holds none.
  const LayoutBox& grid = outer.entries[0].nested.at(0);
  EXPECT_EQ(grid.type, Arrangement::Type::Grid);
  EXPECT_EQ(grid.columnStretch, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(grid.rowStretch, (std::vector<int>{0, 2}));
  ASSERT_EQ(grid.entries.size(), 3u);
  EXPECT_EQ(grid.entries[1].outlet, "list");
  // Row, column, row span, column span. colspan="2" gives the last number, and the rowspan left
  // out counts as 1.
  EXPECT_EQ(grid.entries[1].cell, (Cell{0, 1, 1, 2}));
  // An entry without an outlet is no widget; together with an empty `nested` it stands for a
  // spacer, whose direction is in `horizontal`.
  EXPECT_TRUE(grid.entries[2].outlet.empty());
  // rowspan="2" from row 1 covers rows 1 and 2, although the grid names no item in row 2.
  EXPECT_EQ(grid.entries[2].cell, (Cell{1, 0, 2, 1}));
  EXPECT_FALSE(grid.entries[2].horizontal);
  const LayoutBox& buttons = outer.entries[1].nested.at(0);
  EXPECT_EQ(buttons.type, Arrangement::Type::Row);
  EXPECT_TRUE(buttons.entries[0].horizontal);
  EXPECT_EQ(buttons.entries[1].outlet, "ok");

  // A form is a grid whose field column grows.
  auto form = ParseLayoutText(Panel(R"(<layout class="QFormLayout" name="f">
      <item row="0" column="0"><widget class="QLabel" name="l"/></item>
      <item row="0" column="1"><widget class="QLineEdit" name="e"/></item></layout>)"),
                              "t.ui", error);
  ASSERT_TRUE(form) << error;
  EXPECT_EQ(form->layout.at(0).type, Arrangement::Type::Grid);
  // The file gives no columnstretch here; the reader adds 0 for the labels and 1 for the fields.
  EXPECT_EQ(form->layout.at(0).columnStretch, (std::vector<int>{0, 1}));
}

// Every layout of the plug-in bundles is laid out: no widget of a panel or window sits at a pixel
// position of its own.
TEST(UiLayout, BundleLayoutsPlaceEveryWidgetInALayout) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(VQ_SOURCE_DIR) / "pde")) {
    if (entry.path().extension() != ".ui") continue;
    std::string error;
    auto root = ParseLayoutFile(entry.path().string(), error);
    ASSERT_TRUE(root) << error;
    // Checks one container and then each of its children, passing itself along for the recursion.
    auto check = [&](const LayoutNode& node, auto& self) -> void {
      // A node without children has nothing to place, so it needs no layout. This also ends the
      // recursion.
      if (node.children.empty()) return;
      EXPECT_EQ(node.layout.size(), 1u) << entry.path() << ": " << node.outlet;
      std::set<std::string> placed;
      // Gathers outlets through nested boxes, since a widget may sit several layouts deep. It does
      // not enter a group box: the widgets in there belong to that node's own layout and are
      // checked when the recursion reaches it.
      auto collect = [&](const LayoutBox& box, auto& again) -> void {
        for (const auto& e : box.entries) {
          if (!e.outlet.empty()) placed.insert(e.outlet);
          for (const auto& nested : e.nested) again(nested, again);
        }
      };
      for (const auto& box : node.layout) collect(box, collect);
      for (const auto& child : node.children) {
        // Widgets written beside the layout instead of inside it are children too, but they have
        // no entry; this is what finds them.
        EXPECT_TRUE(placed.count(child.outlet)) << entry.path() << ": " << child.outlet;
        self(child, self);
      }
    };
    check(*root, check);
  }
}

// Nodes built in code may carry any text; the typed getters then answer the fallback.
TEST(UiLayout, TypedAttributesFallBackOnForeignText) {
  LayoutNode node;
  // Set directly, without the parser, which would have refused texts such as "1.5" for a number or
  // "yes" for a bool.
  node.attributes = {{"n", "12"}, {"bad", "1.5"}, {"on", "true"}, {"off", "false"}, {"odd", "yes"}};
  EXPECT_EQ(node.intAttribute("n", 0), 12);
  // The text is taken whole or not at all: "1.5" gives the fallback 7, not 1.
  EXPECT_EQ(node.intAttribute("bad", 7), 7);
  EXPECT_EQ(node.intAttribute("absent", 7), 7);
  // The fallback is the opposite of the stored value here and in the next check, so a getter that
  // just returned its fallback would fail.
  EXPECT_TRUE(node.boolAttribute("on", false));
  EXPECT_FALSE(node.boolAttribute("off", true));
  // Asked with both fallbacks, because "yes" must follow whichever is given and not count as true
  // or as false.
  EXPECT_TRUE(node.boolAttribute("odd", true));
  EXPECT_FALSE(node.boolAttribute("odd", false));
}

}  // namespace
