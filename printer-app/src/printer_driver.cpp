#include "printer_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "job_stream.h"
#include "printer_settings.h"
#include "raster_pages.h"
#include "vq/config.h"

namespace printerapp {
namespace {

// Per printer: its capabilities (whose strings PAPPL's driver data points into) and the context.
struct PrinterDriver {
  Capabilities caps;
  AppContext* app = nullptr;
  // PAPPL 1.3.1's second start of a job can clear the printer's running job while the next one
  // prints, and so start a third beside it on the same connection: streams are sent one at a
  // time, or two jobs' bytes would interleave.
  std::mutex sending;
};

const Capabilities& CapsOf(pappl_job_t* job, pappl_pr_driver_data_t& data) {
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<PrinterDriver*>(data.extension)->caps;
}

void DeleteDriver(pappl_printer_t*, pappl_pr_driver_data_t* data) {
  delete static_cast<PrinterDriver*>(data->extension);
  data->extension = nullptr;
}

// A job that cannot be printed ends with the reason in its job-state-message.
bool FailJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
  papplJobSetMessage(job, "%s", message.c_str());
  papplJobSetReasons(job, reason | PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
  return false;
}

std::string Keyword(pappl_job_t* job, const char* name) {
  ipp_attribute_t* attr = papplJobGetAttribute(job, name);
  const char* value = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return value ? value : "";
}

const char* SidesKeyword(pappl_sides_t sides) {
  switch (sides) {
    case PAPPL_SIDES_TWO_SIDED_LONG_EDGE:
      return "two-sided-long-edge";
    case PAPPL_SIDES_TWO_SIDED_SHORT_EDGE:
      return "two-sided-short-edge";
    default:
      return "one-sided";
  }
}

const char* ColorKeyword(pappl_color_mode_t mode) {
  switch (mode) {
    case PAPPL_COLOR_MODE_COLOR:
      return "color";
    case PAPPL_COLOR_MODE_MONOCHROME:
      return "monochrome";
    case PAPPL_COLOR_MODE_AUTO_MONOCHROME:
      return "auto-monochrome";
    case PAPPL_COLOR_MODE_PROCESS_MONOCHROME:
      return "process-monochrome";
    case PAPPL_COLOR_MODE_BI_LEVEL:
      return "bi-level";
    default:
      return "auto";
  }
}

// A private folder for one job's temporary files, removed with everything in it.
class JobFolder {
 public:
  JobFolder() {
    std::string base = papplGetTempDir();
    base += "/velmora-job-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) path_ = name.data();
  }
  ~JobFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A raster or picture job (PWG or Apple raster, JPEG, PNG): its pages gathered as PAPPL hands
// them over line by line, then printed as a PDF of image pages by the same path as a PDF job.
struct GatheredJob {
  JobFolder folder;
  RasterPages pages{folder.path()};
  std::string pdf;    // set once the pages are written
  std::string error;  // the first page that could not be kept
};

// Sends the finished stream; a write the device refuses fails the job.
bool SendStream(pappl_job_t* job, pappl_device_t* device, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, "The job stream could not be read.");
  std::vector<char> buffer(256 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::size_t n = static_cast<std::size_t>(in.gcount());
    if (n > 0 && papplDeviceWrite(device, buffer.data(), n) < 0)
      return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED,
                     "The connection to the printer failed while the job was sent.");
  }
  papplDeviceFlush(device);
  return true;
}

bool PrintFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_pr_driver_data_t data;
  const Capabilities& caps = CapsOf(job, data);
  PrinterDriver& driver = *static_cast<PrinterDriver*>(data.extension);
  AppContext& app = *driver.app;
  if (!app.claims.Claim(papplPrinterGetID(printer), papplJobGetID(job))) {
    papplLogJob(job, PAPPL_LOGLEVEL_WARN, "Job started twice; printed once only.");
    return true;
  }
  struct ClaimDone {
    JobClaims& claims;
    int printerId, jobId;
    ~ClaimDone() { claims.Done(printerId, jobId); }
  } claimDone{app.claims, papplPrinterGetID(printer), papplJobGetID(job)};
  JobSecrets secrets = app.vault.Take(papplPrinterGetID(printer), papplJobGetID(job));
  // A file read: not under the lock that PAPPL's state saves and other printers' jobs wait for.
  const vq::config::LoadResult config = vq::config::Load();
  std::unique_lock attributes(app.jobAttributes);

  // A passcode that arrived as a job attribute (not through the request we inspect) would show
  // in the job's attributes; such a job is refused rather than printed without its protection.
  if (papplJobGetAttribute(job, kJobPasswordAttr) ||
      papplJobGetAttribute(job, kAccountingPasswordAttr))
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED,
                   "Passwords must be sent as operation attributes of the print request.");
  // A job that came with secrets never prints without them.
  if (papplJobGetAttribute(job, kSecretsExpectedAttr) && secrets.empty())
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, kSecretsLostMessage);

  const auto* gathered = static_cast<const GatheredJob*>(papplJobGetData(job));
  const std::string format = papplJobGetFormat(job) ? papplJobGetFormat(job) : "";
  if (!gathered && format != "application/pdf")
    return FailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                   "Documents of type '" + format + "' cannot be printed; send PDF.");

  // The printer takes one set of options per job: a job asking to change them part way through
  // ends with the reason rather than printing every page alike.
  if (papplJobGetAttribute(job, "overrides"))
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED,
                   "Page overrides cannot be printed: the printer takes one set of options for "
                   "the whole job.");

  if (!config)
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED,
                   "The driver configuration is invalid: " + config.error);

  const JobInput input = JobInputFromPappl(job, options, caps);
  attributes.unlock();
  MappingResult mapped = MapJob(input, secrets, caps, config.config->seeds);
  if (!mapped.job) return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, mapped.error);

  JobFolder folder;
  if (folder.path().empty())
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, "No folder for the job's files.");

  StreamRequest request;
  request.helperPath = app.helperPath;
  request.server = &app.streams;
  request.queueName = papplPrinterGetName(printer);
  request.jobId = papplJobGetID(job);
  request.job = &*mapped.job;
  // PAPPL has no document for a job canceled as it starts.
  const char* document = gathered ? gathered->pdf.c_str() : papplJobGetFilename(job);
  if (!document)
    return papplJobIsCanceled(job) ||
           FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, "The job has no document to print.");
  request.documentPath = document;
  request.ppdPath = caps.ppdPath;
  request.workDir = folder.path();
  std::string settingsError;
  request.configPath = PrinterSettings::ForPrinter(app.settingsDir, papplPrinterGetID(printer))
                           .WriteFilterConfig(folder.path(), settingsError);
  if (!settingsError.empty()) return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, settingsError);

  const StreamResult stream = MakeJobStream(request);
  // Only the filter's error and warning lines are logged: its debug lines may quote the job's
  // options, passwords included.
  for (const auto& line : stream.messages) {
    if (line.rfind("ERROR:", 0) == 0)
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "filter: %s", line.c_str());
    else if (line.rfind("WARNING:", 0) == 0)
      papplLogJob(job, PAPPL_LOGLEVEL_WARN, "filter: %s", line.c_str());
  }
  if (!stream.ok)
    return FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                   "The job could not be converted for the printer: " + stream.error);
  std::lock_guard oneAtATime(driver.sending);
  // A job canceled while its stream was made is not sent at all.
  if (papplJobIsCanceled(job)) return true;
  return SendStream(job, device, stream.streamPath);
}

GatheredJob* GatheredOf(pappl_job_t* job) {
  return static_cast<GatheredJob*>(papplJobGetData(job));
}

// PAPPL 1.3.1 can start one job twice (see JobClaims). A raster job is claimed when it starts,
// under its id negated so that PrintFile can still claim the job itself at its end; the second
// start waits for the first and then passes its pages over without gathering them.
bool ClaimRaster(pappl_job_t* job, bool claim) {
  pappl_pr_driver_data_t data;
  CapsOf(job, data);
  AppContext& app = *static_cast<PrinterDriver*>(data.extension)->app;
  const int printerId = papplPrinterGetID(papplJobGetPrinter(job));
  if (claim) return app.claims.Claim(printerId, -papplJobGetID(job));
  app.claims.Done(printerId, -papplJobGetID(job));
  return true;
}

void DropGathered(pappl_job_t* job) {
  delete GatheredOf(job);
  papplJobSetData(job, nullptr);
  ClaimRaster(job, false);
}

bool RasterStartJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  if (!ClaimRaster(job, true)) return true;
  auto gathered = std::make_unique<GatheredJob>();
  if (gathered->folder.path().empty()) {
    ClaimRaster(job, false);
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED, "No folder for the job's files.");
  }
  papplJobSetData(job, gathered.release());
  return true;
}

// Without gathered pages (a second start) the raster callbacks do nothing and succeed.
bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*,
                     unsigned page) {
  GatheredJob* gathered = GatheredOf(job);
  if (!gathered) return true;
  if (!gathered->pages.StartPage(options->header, gathered->error))
    return FailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                   "Page " + std::to_string(page) + " cannot be printed: " + gathered->error);
  return true;
}

// PAPPL does not look at what this answers: a line that cannot be kept fails its page instead.
bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned y,
                     const unsigned char* line) {
  GatheredJob* gathered = GatheredOf(job);
  if (!gathered || !gathered->error.empty()) return false;
  return gathered->pages.WriteLine(y, {line, options->header.cupsBytesPerLine}, gathered->error);
}

bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned page) {
  GatheredJob* gathered = GatheredOf(job);
  if (!gathered) return true;
  if (!gathered->error.empty() || !gathered->pages.EndPage(gathered->error))
    return FailJob(job, PAPPL_JREASON_ERRORS_DETECTED,
                   "Page " + std::to_string(page) + " could not be kept: " + gathered->error);
  return true;
}

// A job that names no paper prints on the raster's own, when the printer has it: a phone's
// Letter raster then goes out as Letter, not on the printer's default.
void UseRasterPaper(pappl_job_t* job, const std::string& pwgName, pappl_pr_options_t& options) {
  if (pwgName.empty() || papplJobGetAttribute(job, "media") ||
      papplJobGetAttribute(job, "media-col"))
    return;
  pappl_pr_driver_data_t data;
  const Capabilities& caps = CapsOf(job, data);
  if (std::none_of(caps.media.begin(), caps.media.end(),
                   [&](const MediaSize& m) { return m.pwg == pwgName; }))
    return;
  std::snprintf(options.media.size_name, sizeof options.media.size_name, "%s", pwgName.c_str());
}

// The gathered pages become one PDF, printed like any PDF job. A job PAPPL already ended (bad
// raster data, a stream cut short, a cancel) prints nothing, not even its good pages.
bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  GatheredJob* gathered = GatheredOf(job);
  if (!gathered) return true;
  bool printed = false;
  if (papplJobIsCanceled(job)) {
    printed = true;
  } else if (papplJobGetState(job) == IPP_JSTATE_PROCESSING && gathered->error.empty()) {
    const std::string pdf = gathered->folder.path() + "/document.pdf";
    std::string error;
    if (gathered->pages.WritePdf(pdf, error)) {
      gathered->pdf = pdf;
      {
        pappl_pr_driver_data_t data;
        CapsOf(job, data);
        std::lock_guard attributes(static_cast<PrinterDriver*>(data.extension)->app->jobAttributes);
        UseRasterPaper(job, gathered->pages.firstPageSize(), *options);
      }
      printed = PrintFile(job, options, device);
    } else {
      FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
              "The pages could not be made into a PDF: " + error);
    }
  }
  DropGathered(job);
  return printed;
}

template <std::size_t N>
int FillNames(const ChoiceList& list, const char* (&out)[N]) {
  int n = 0;
  for (const auto& c : list.choices)
    if (n < static_cast<int>(N)) out[n++] = c.ipp.c_str();
  return n;
}

void SetMediaCol(pappl_media_col_t& col, const MediaSize& m, const std::string& source,
                 const std::string& type) {
  col = {};
  std::snprintf(col.size_name, sizeof col.size_name, "%s", m.pwg.c_str());
  col.size_width = m.width;
  col.size_length = m.length;
  col.left_margin = m.left;
  col.right_margin = m.right;
  col.top_margin = m.top;
  col.bottom_margin = m.bottom;
  std::snprintf(col.source, sizeof col.source, "%s", source.c_str());
  std::snprintf(col.type, sizeof col.type, "%s", type.c_str());
}

void Identify(pappl_printer_t* printer, pappl_identify_actions_t, const char* message) {
  std::string text = message ? message : "";
  if (text.size() > 200) text.resize(200);
  // The client's text goes to the log as one plain line.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Identify-Printer: \"%s\"", text.c_str());
}

void FillDriverData(const Capabilities& caps, pappl_pr_driver_data_t& d) {
  d.printfile_cb = PrintFile;
  d.rstartjob_cb = RasterStartJob;
  d.rendjob_cb = RasterEndJob;
  d.rstartpage_cb = RasterStartPage;
  d.rendpage_cb = RasterEndPage;
  d.rwriteline_cb = RasterWriteLine;
  d.delete_cb = DeleteDriver;
  d.format = "application/pdf";
  std::snprintf(d.make_and_model, sizeof d.make_and_model, "%s", caps.makeAndModel.c_str());
  d.ppm = caps.pagesPerMinute;
  d.ppm_color = caps.colorDevice ? caps.pagesPerMinute : 0;
  d.kind = PAPPL_KIND_DOCUMENT;
  // Pages arrive as the client's raster or as PAPPL's decoded pictures, in colour or grey.
  d.raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  d.num_resolution = 1;
  d.x_resolution[0] = d.y_resolution[0] = d.x_default = d.y_default = 600;

  const Choice* color = caps.colorModes.Default();
  if (caps.colorDevice && !caps.colorModes.empty()) {
    d.color_supported =
        PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
    d.color_default =
        color && color->ipp == "monochrome" ? PAPPL_COLOR_MODE_MONOCHROME : PAPPL_COLOR_MODE_COLOR;
  } else {
    d.color_supported = PAPPL_COLOR_MODE_MONOCHROME;
    d.color_default = PAPPL_COLOR_MODE_MONOCHROME;
  }
  const Choice* quality = caps.qualities.Default();
  d.quality_default = !quality                  ? IPP_QUALITY_NORMAL
                      : quality->ipp == "draft" ? IPP_QUALITY_DRAFT
                      : quality->ipp == "high"  ? IPP_QUALITY_HIGH
                                                : IPP_QUALITY_NORMAL;
  d.content_default = PAPPL_CONTENT_AUTO;
  d.scaling_default = PAPPL_SCALING_AUTO;
  d.orient_default = IPP_ORIENT_NONE;
  d.duplex = caps.duplex ? PAPPL_DUPLEX_NORMAL : PAPPL_DUPLEX_NONE;
  d.sides_supported = PAPPL_SIDES_ONE_SIDED;
  d.sides_default = PAPPL_SIDES_ONE_SIDED;
  if (caps.duplex) {
    d.sides_supported |= PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
    if (caps.defaultSides == "two-sided-long-edge")
      d.sides_default = PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
    if (caps.defaultSides == "two-sided-short-edge")
      d.sides_default = PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  }
  if (caps.HasVendor("velmora-staple")) d.finishings |= PAPPL_FINISHINGS_STAPLE;
  if (caps.HasVendor("velmora-punch")) d.finishings |= PAPPL_FINISHINGS_PUNCH;

  const MediaSize& defMedia = caps.media[caps.defaultMedia];
  d.left_right = std::max(defMedia.left, defMedia.right);
  d.bottom_top = std::max(defMedia.bottom, defMedia.top);
  d.num_media = 0;
  for (const auto& m : caps.media)
    if (d.num_media < PAPPL_MAX_MEDIA) d.media[d.num_media++] = m.pwg.c_str();
  d.num_source = FillNames(caps.sources, d.source);
  if (d.num_source == 0) {
    d.source[0] = "auto";
    d.num_source = 1;
  }
  d.num_type = FillNames(caps.types, d.type);
  // No output-bin: the job stream carries no bin, so a client's choice would reach no printer.
  d.num_bin = 0;
  const std::string defType = caps.types.Default() ? caps.types.Default()->ipp : "";
  const std::string defSource = caps.sources.Default() ? caps.sources.Default()->ipp : "auto";
  SetMediaCol(d.media_default, defMedia, defSource, defType);
  for (int i = 0; i < d.num_source && i < PAPPL_MAX_SOURCE; ++i)
    SetMediaCol(d.media_ready[i], defMedia, d.source[i], defType);
  // The printer, reached over AppSocket, cannot be told to identify itself: the request is shown
  // in the application's log, the one display it has.
  d.identify_cb = Identify;
  d.identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  d.identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  d.num_vendor = 0;
  for (const auto& v : caps.vendor)
    if (d.num_vendor < PAPPL_MAX_VENDOR) d.vendor[d.num_vendor++] = v.attribute.c_str();
}

// Attributes PAPPL does not make from the driver data: the vendor attributes' values and
// defaults, and what the printer accepts for secure print and accounting.
ipp_t* MakeDriverAttributes(const Capabilities& caps) {
  ipp_t* attrs = ippNew();
  for (const auto& v : caps.vendor) {
    std::vector<const char*> values;
    for (const auto& c : v.list.choices) values.push_back(c.ipp.c_str());
    ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (v.attribute + "-supported").c_str(),
                  static_cast<int>(values.size()), nullptr, values.data());
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (v.attribute + "-default").c_str(),
                 nullptr, v.list.Default()->ipp.c_str());
  }
  // Every finishing the PPD can make, as templates. PAPPL's own list names only staple, punch and
  // trim (under "finishing-col-database"); CUPS builds a driverless queue's finishing choices
  // from "finishings-col-database".
  std::vector<ipp_t*> templates;
  for (int value : SupportedFinishings(caps)) {
    const char* name = ippEnumString("finishings", value);
    ipp_t* col = ippNew();
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "finishing-template", nullptr, name);
    templates.push_back(col);
  }
  if (!templates.empty()) {
    ippAddCollections(attrs, IPP_TAG_PRINTER, "finishings-col-database",
                      static_cast<int>(templates.size()),
                      const_cast<const ipp_t**>(templates.data()));
    ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "finishings-col-supported", nullptr,
                 "finishing-template");
  }
  for (ipp_t* col : templates) ippDelete(col);
  ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "job-password-supported", 12);
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-encryption-supported",
               nullptr, "none");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-supported",
               nullptr, "iana_us-ascii_digits");
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-account-id-supported", 1);
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-accounting-user-id-supported", 1);
  ippAddOutOfBand(attrs, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-account-id-default");
  ippAddOutOfBand(attrs, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-accounting-user-id-default");
  // The printer cannot be asked over AppSocket how much toner it has: one supply whose level is
  // unknown (-2 in the printer MIB's terms), rather than a made-up figure.
  static constexpr char kSupply[] =
      "index=1;class=supplyThatIsConsumed;type=toner;unit=percent;maxcapacity=-2;level=-2;";
  ippAddOctetString(attrs, IPP_TAG_PRINTER, "printer-supply", kSupply, sizeof kSupply - 1);
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-supply-description", nullptr,
               "Toner (level unknown)");
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  // Overrides may name pages or documents but change no attribute: such jobs are refused.
  static const char* const kOverrides[] = {"document-number", "pages"};
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "overrides-supported", 2, nullptr,
                kOverrides);
  // No rendering intent reaches the printer: it chooses, which is "auto".
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr,
               "auto");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported", nullptr,
               "auto");
  return attrs;
}

}  // namespace

JobInput JobInputFromPappl(pappl_job_t* job, const pappl_pr_options_t* options,
                           const Capabilities& caps) {
  JobInput in;
  in.title = papplJobGetName(job) ? papplJobGetName(job) : "";
  in.user = papplJobGetUsername(job) ? papplJobGetUsername(job) : "";
  in.copies = options->copies;
  in.media = options->media.size_name;
  in.source = options->media.source;
  in.type = options->media.type;
  in.outputBin = options->output_bin;
  in.sides = SidesKeyword(options->sides);
  in.colorMode = ColorKeyword(options->print_color_mode);
  in.quality = options->print_quality;
  if (ipp_attribute_t* f = papplJobGetAttribute(job, "finishings")) {
    for (int i = 0; i < ippGetCount(f); ++i) in.finishings.push_back(ippGetInteger(f, i));
  } else if (ipp_attribute_t* col = papplJobGetAttribute(job, "finishings-col")) {
    for (int i = 0; i < ippGetCount(col); ++i) {
      ipp_attribute_t* t =
          ippFindAttribute(ippGetCollection(col, i), "finishing-template", IPP_TAG_ZERO);
      const char* keyword = t ? ippGetString(t, 0, nullptr) : nullptr;
      if (!keyword) continue;
      if (const int value = FinishingsFromTemplate(keyword))
        in.finishings.push_back(value);
      else
        in.unknownTemplates.push_back(keyword);
    }
  }
  in.multipleDocumentHandling = Keyword(job, "multiple-document-handling");
  ipp_t* printerAttrs = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
  for (const auto& v : caps.vendor) {
    if (ipp_attribute_t* attr = papplJobGetAttribute(job, v.attribute.c_str())) {
      char value[256];
      ippAttributeString(attr, value, sizeof value);
      in.vendor.emplace_back(v.attribute, value);
    } else if (ipp_attribute_t* def = ippFindAttribute(
                   printerAttrs, (v.attribute + "-default").c_str(), IPP_TAG_ZERO)) {
      in.vendorDefaults.emplace_back(v.attribute, ippGetString(def, 0, nullptr));
    }
  }
  ippDelete(printerAttrs);
  in.accountId = Keyword(job, "job-account-id");
  in.accountingUserId = Keyword(job, "job-accounting-user-id");
  if (ipp_attribute_t* when = papplJobGetAttribute(job, kDelayPrintTimeAttr))
    in.delayPrintTime = ippDateToTime(ippGetDate(when, 0));
  return in;
}

bool DriverCallback(pappl_system_t* system, const char* driverName, const char*, const char*,
                    pappl_pr_driver_data_t* driverData, ipp_t** driverAttrs, void* data) {
  auto* app = static_cast<AppContext*>(data);
  const DriverEntry* entry = app->catalog.Find(driverName ? driverName : "");
  if (!entry) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "No driver named '%s'.", driverName ? driverName : "");
    return false;
  }
  std::string error;
  auto caps = ReadCapabilities(entry->ppdPath, error);
  if (!caps) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "%s", error.c_str());
    return false;
  }
  auto driver = std::make_unique<PrinterDriver>();
  driver->caps = std::move(*caps);
  driver->app = app;
  FillDriverData(driver->caps, *driverData);
  *driverAttrs = MakeDriverAttributes(driver->caps);
  driverData->extension = driver.release();
  return true;
}

}  // namespace printerapp
