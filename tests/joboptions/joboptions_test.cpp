// The one table of job option keys, held against every place that repeats part of it, and the
// escaping of ticket text with its decoder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pde/controls/BaseControl.h"
#include "pde/controls/Descriptors.h"
#include "vq/dialog/job_options.h"
#include "vq/joboptions.h"

namespace {

namespace jo = vq::joboptions;

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(VQ_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of `text` from the one after `heading` up to the next blank line after a table.
std::vector<std::string> TableRowsAfter(const std::string& text, const std::string& heading) {
  std::vector<std::string> rows;
  const auto at = text.find(heading);
  EXPECT_NE(at, std::string::npos) << heading;
  if (at == std::string::npos) return rows;
  std::istringstream in(text.substr(at));
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.starts_with("|")) {
      inTable = true;
      rows.push_back(line);
    } else if (inTable) {
      break;
    }
  }
  // The heading row and its rule.
  if (rows.size() >= 2) rows.erase(rows.begin(), rows.begin() + 2);
  return rows;
}

const char* FormText(jo::ValueForm form) {
  switch (form) {
    case jo::ValueForm::kNumber:
      return "number";
    case jo::ValueForm::kBoolean:
      return "true/false";
    case jo::ValueForm::kText:
      return "text";
    case jo::ValueForm::kList:
      return "list";
    case jo::ValueForm::kPassword:
      return "password";
  }
  return "?";
}

std::string WritersText(std::uint8_t writers) {
  std::string text;
  for (const auto& [bit, name] : {std::pair{jo::kAccountPanel, "account panel"},
                                  {jo::kFeaturesPanel, "features panel"},
                                  {jo::kDialog, "dialog"},
                                  {jo::kPrinterApp, "printer app"}})
    if (writers & bit) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

TEST(JobOptionTable, RowsAreConsistent) {
  std::set<std::string_view> names;
  for (const auto& key : jo::Keys()) {
    SCOPED_TRACE(std::string(key.name));
    EXPECT_TRUE(names.insert(key.name).second) << "listed twice";
    EXPECT_FALSE(key.name.starts_with(jo::kTicketKeyPrefix));
    // What the next job only remembers never reaches the printer.
    if (key.remembered()) {
      EXPECT_FALSE(key.toStream);
    }
    EXPECT_EQ(key.secret, key.form == jo::ValueForm::kPassword);
  }
  EXPECT_EQ(jo::Find(jo::FullKey("JBAUserPasswordTextEditTicket")),
            jo::Find("JBAUserPasswordTextEditTicket"));
  EXPECT_EQ(jo::Find("NoSuchTicket"), nullptr);
  EXPECT_EQ(jo::UnlistedKeys({jo::FullKey("PrintTypeTicketKey"), jo::FullKey("NoSuchTicket"),
                              "media", "com.apple.print.PrintSettings.PMCopies..n."}),
            std::vector<std::string>{jo::FullKey("NoSuchTicket")});
}

// The README's table of what reaches the printer is the table's stream rows, in its order.
TEST(JobOptionTable, ReadmeListsWhatReachesThePrinter) {
  std::vector<std::string> expected;
  for (const auto& key : jo::Keys())
    if (key.toStream)
      expected.push_back("| `" + std::string(key.name) + "` | " + FormText(key.form) + " | " +
                         WritersText(key.writers) + " | " + (key.secret ? "yes" : "no") + " |");
  const auto rows =
      TableRowsAfter(ReadSource("platform/joboptions/README.md"), "## What reaches the printer");
  EXPECT_EQ(rows, expected) << "update the table in platform/joboptions/README.md";
}

// The filter reads exactly the keys the table says reach the printer.
TEST(JobOptionTable, FilterReadsTheStreamKeys) {
  const std::string source = ReadSource("filter/src/print_options.cpp");
  const std::regex key(R"re(VQ_JOB_OPTION_KEY\("([A-Za-z]+)"\))re");
  std::set<std::string> read;
  for (std::sregex_iterator it(source.begin(), source.end(), key), end; it != end; ++it)
    read.insert((*it)[1]);
  std::set<std::string> stream;
  for (const auto& k : jo::Keys())
    if (k.toStream) stream.insert(std::string(k.name));
  EXPECT_EQ(read, stream);
}

// The secrets a job carries: the dialog's credential list, the cupsd line and the README's table
// and line all come from, or match, the table.
TEST(JobOptionTable, SecretsAreTheSameEverywhere) {
  const std::vector<std::string> secrets = jo::SecretJobKeys();
  EXPECT_EQ(vq::dialog::CredentialKeys(), secrets);
  for (const auto& key : secrets) EXPECT_TRUE(vq::dialog::IsCredentialKey(key)) << key;

  const std::string readme = ReadSource("README.md");
  const std::string line = vq::dialog::JobPrivateValuesLine();
  EXPECT_NE(readme.find("\n  " + line + "\n"), std::string::npos)
      << "the README's JobPrivateValues line must be:\n  " << line;

  std::set<std::string> listed;
  const std::regex name("`([A-Za-z]+)`");
  for (const auto& row : TableRowsAfter(readme, "| Job option (after `")) {
    const std::string first = row.substr(0, row.find(" | ", 1));
    for (std::sregex_iterator it(first.begin(), first.end(), name), end; it != end; ++it)
      listed.insert(jo::FullKey((*it)[1].str()));
  }
  EXPECT_EQ(listed, std::set<std::string>(secrets.begin(), secrets.end()));

  // The plug-ins store these remembered values only encrypted.
  std::set<std::string> remembered;
  for (const auto& key : jo::Keys())
    if (key.secret && key.remembered()) remembered.insert(jo::FullKey(key.name));
  EXPECT_EQ(std::set<std::string>(vqpde::kJBApasswordStr.begin(), vqpde::kJBApasswordStr.end()),
            remembered);
  for (const auto& key : remembered) EXPECT_TRUE(vqpde::IsPasswordReferenceKey(key.c_str()));
  EXPECT_FALSE(vqpde::IsPasswordReferenceKey("PrintTypePasswordReference"));
  EXPECT_FALSE(vqpde::IsPasswordReferenceKey(jo::FullKey("PrintTypePasswordTicketKey").c_str()));
}

TEST(TicketText, EncodedTextDecodesToItself) {
  const struct {
    std::string text, stored;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"Q1,", "/81/49/44"},
      {"it's", "/105/116/39/115"},
      {"a\\b", "/97/92/98"},
      {"/x", "/47/120"},
      {"\xE3\x81\x82,", "/227/129/130/44"},  // UTF-8 byte by byte
      {"plain/65", "plain/65"},              // a slash inside needs no escape
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jo::EncodeTicketText(c.text), c.stored) << c.text;
    EXPECT_EQ(jo::DecodeTicketText(c.stored), c.text) << c.stored;
  }
  // The plug-ins write through the same encoder.
  EXPECT_EQ(vqpde::EncodeTicketText("Q1,"), "/81/49/44");
}

// A group that is no byte (empty, not a number, 0, 256 or more) ends the text; a negative number
// gives its low eight bits; "/" alone and text without a leading slash are no escape.
TEST(TicketText, DecodingStopsAtTheFirstGroupThatIsNoByte) {
  const std::vector<std::pair<std::string, std::string>> decoded = {
      {"/81/49", "Q1"},  {"/65/66/67", "ABC"}, {"/72/256/73", "H"},
      {"/300", ""},      {"/0/65", ""},        {"/65//66", "A"},
      {"/65/x/66", "A"}, {"/-191", "A"},       {"/65/99999999999999999999", "A"},
      {"/", "/"},        {"plain", "plain"},   {"/47/44/39/92", "/,'\\"},
  };
  for (const auto& [stored, text] : decoded)
    EXPECT_EQ(jo::DecodeTicketText(stored), text) << stored;
}

}  // namespace
