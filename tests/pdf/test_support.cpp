/*
 * Gives the tests a scratch directory and independent ways to look at a finished PDF. ScratchDir
 * also redirects TMPDIR for as long as it lives. Pages are rendered by running pdftoppm and
 * compared pixel by pixel, while qpdf reports their structure and poppler their text. A failed
 * render gives an empty picture, which counts as a complete mismatch, so the error surfaces in the
 * comparison.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace vqtest {

ScratchDir::ScratchDir() {
  // mkdtemp writes the final name over the six X characters, so the string must be writable. The
  // parent directory is looked up before TMPDIR is changed below.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vqpdf-test-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
  if (const char* old = std::getenv("TMPDIR")) {
    hadTmpdir_ = true;
    oldTmpdir_ = old;
  }
  setenv("TMPDIR", path_.c_str(), 1);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program.
  std::filesystem::remove_all(path_, ec);
  if (hadTmpdir_) {
    setenv("TMPDIR", oldTmpdir_.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// Lists the direct entries in no particular order; callers that compare names must sort them
// first.
std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Picture RenderPage(const std::string& pdf, int page, int dpi) {
  Picture picture;
  // mkstemp reserves a unique name by creating the file. pdftoppm adds ".ppm" to that prefix, so
  // there are two files to delete afterwards.
  char prefix[] = "/tmp/vqpdf-render-XXXXXX";
  const int fd = mkstemp(prefix);
  if (fd < 0) return picture;
  close(fd);
  const std::string p = std::to_string(page);
  const std::string r = std::to_string(dpi);
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("pdftoppm", "pdftoppm", "-q", "-r", r.c_str(), "-f", p.c_str(), "-l", p.c_str(),
           "-singlefile", pdf.c_str(), prefix, static_cast<char*>(nullptr));
    // Reached only when pdftoppm could not be started. _exit skips the exit handlers and buffered
    // output that the child inherited from the test process; the parent sees 127 and returns an
    // empty picture.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string out = std::string(prefix) + ".ppm";
  unlink(prefix);
  const std::string data = ReadFile(out);
  unlink(out.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return picture;
  std::istringstream in(data);
  std::string magic;
  int maxval = 0;
  in >> magic >> picture.width >> picture.height >> maxval;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // pixel bytes that happen to look like spaces.
  in.get();
  if (magic != "P6" || maxval != 255) return {};
  picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
  return picture;
}

namespace {

// Returns the share of pixels that differ, from 0 to 1, with unequal sizes or an empty picture
// counting as 1. When `turned` is set, the first picture is read from the opposite corner: in a 3
// by 2 picture, (0, 0) of b meets (2, 1) of a.
double Compare(const Picture& a, const Picture& b, int tolerance, bool turned) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  std::size_t bad = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned char* pa = turned ? a.at(a.width - 1 - x, a.height - 1 - y) : a.at(x, y);
      const unsigned char* pb = b.at(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pa[c]) - int(pb[c])) > tolerance) {
          ++bad;
          // A pixel counts once even if several channels are off, which keeps the share at 1 or
          // below.
          break;
        }
      }
    }
  }
  return double(bad) / (double(a.width) * a.height);
}

}  // namespace

double TurnedMismatch(const Picture& a, const Picture& b, int tolerance) {
  return Compare(a, b, tolerance, true);
}

double Mismatch(const Picture& a, const Picture& b, int tolerance) {
  return Compare(a, b, tolerance, false);
}

// An exception on the way discards the pages collected so far and leaves `opened` false, so an
// empty list with `opened` true really means a document without pages. If poppler cannot load the
// file, the facts from qpdf remain and the text stays empty.
std::vector<PageFacts> ReadPages(const std::string& pdf, bool& opened) {
  std::vector<PageFacts> facts;
  opened = false;
  QPDF q;
  std::unique_ptr<poppler::document> text;
  try {
    q.setSuppressWarnings(true);
    q.processFile(pdf.c_str());
    // /MediaBox, /Rotate and /Resources may stand on a parent node of the page tree; this copies
    // them down so the lookups on the page find them.
    q.pushInheritedAttributesToPage();
    text.reset(poppler::document::load_from_file(pdf));
    for (auto page : q.getAllPages()) {
      PageFacts f{};
      auto box = page.getKey("/MediaBox").getArrayAsRectangle();
      f.x0 = box.llx;
      f.y0 = box.lly;
      f.x1 = box.urx;
      f.y1 = box.ury;
      f.rotate = page.getKey("/Rotate").isInteger() ? int(page.getKey("/Rotate").getIntValue()) : 0;
      auto images = QPDFPageObjectHelper(page).getImages();
      f.images = int(images.size());
      if (!images.empty()) {
        auto dict = images.begin()->second.getDict();
        f.imageWidth = int(dict.getKey("/Width").getIntValue());
        f.imageHeight = int(dict.getKey("/Height").getIntValue());
        if (dict.getKey("/Filter").isName()) f.imageFilter = dict.getKey("/Filter").getName();
      }
      if (text) {
        // poppler counts pages from 0. The current page is added to `facts` only at the end of the
        // loop, so the size is its index here.
        std::unique_ptr<poppler::page> p(text->create_page(int(facts.size())));
        if (p) {
          auto bytes = p->text().to_utf8();
          f.text.assign(bytes.begin(), bytes.end());
        }
      }
      facts.push_back(f);
    }
  } catch (const std::exception&) {
    return {};
  }
  opened = true;
  return facts;
}

// Goes through every object in the file and not the page tree, so a page that was only unlinked
// but is still referenced elsewhere is counted.
int CountPageObjects(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processFile(pdf.c_str());
  int count = 0;
  for (auto& object : q.getAllObjects()) {
    if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page")) ++count;
  }
  return count;
}

// Adds a bookmark whose destination refers directly to the given page, counted from 1; a page
// beyond the end throws. Parent and item refer to each other, so both must be indirect objects.
void AddOutline(const std::string& pdf, int page) {
  QPDF q;
  q.processFile(pdf.c_str());
  auto target = q.getAllPages().at(std::size_t(page - 1));
  auto item = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Chapter) >>"));
  auto outlines = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 1 >>"));
  auto dest = QPDFObjectHandle::newArray();
  dest.appendItem(target);
  dest.appendItem(QPDFObjectHandle::newName("/Fit"));
  item.replaceKey("/Dest", dest);
  item.replaceKey("/Parent", outlines);
  outlines.replaceKey("/First", item);
  outlines.replaceKey("/Last", item);
  q.getRoot().replaceKey("/Outlines", outlines);
  const std::string temporary = pdf + ".tmp";  // the writer keeps the name until it writes
  QPDFWriter w(q, temporary.c_str());
  w.write();
  // Puts the finished copy in place of the input, so callers go on using the same path.
  std::rename(temporary.c_str(), pdf.c_str());
}

}  // namespace vqtest
