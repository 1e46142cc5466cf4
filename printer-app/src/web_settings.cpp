/*
 * Serves one web page per printer and carries out the two changes its forms can post.
 * AddSettingsPage registers SettingsPage as the callback for the printer's path; a request then
 * passes the login, is matched to its printer by that path, and on POST changes the device URI or
 * stores a key. GET and POST both end in ShowPage, which reads the state afresh and so shows what
 * the POST has just changed. ChangeDeviceUri replaces the printer object, so callers must go on
 * with the pointer it answers. A printer's own settings lie in a folder chosen by its id.
 */
#include "web_settings.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "printer_settings.h"
#include "secblobenc/secblobenc.h"

namespace printerapp {
namespace {

// Registration, form targets and links use this last path component, and PrinterFromPath cuts it
// off again.
constexpr const char* kSubpath = "velmora";

// Reads one byte past `limit`, so a file that is too long shows as limit + 1 bytes: with 16384 the
// result holds at most 16385. A file that cannot be opened gives an empty string, because gcount()
// is then 0.
std::string ReadSmallFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string text(limit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// A device URI the printer can be given: one of PAPPL's schemes, socket:// for our printers.
bool ValidDeviceUri(const std::string& uri, std::string& error) {
  // httpSeparateURI fails on a part that does not fit its buffer, so these sizes also limit the
  // length of user, host and resource.
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (uri.empty() || uri.size() > 1023 ||
      httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                      host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
      !host[0]) {
    error = "The device URI must look like socket://printer.example.com:9100.";
    return false;
  }
  if (std::strcmp(scheme, "socket") != 0 || !papplDeviceIsSupported(uri.c_str())) {
    error = "Only socket:// device URIs are supported for these printers.";
    return false;
  }
  return true;
}

// "SHA-256 of the modulus" of the printer's key, as the stream's key identifier shows it.
std::string KeyFingerprint(const PrinterSettings& settings) {
  // Empty when there is no key or its text does not load; ShowPage chooses its wording by that.
  if (!settings.HasKey()) return "";
  auto key = secblobenc::PrinterKeyFromText(ReadSmallFile(settings.keyPath(), 16384));
  if (!key) return "";
  std::string hex;
  // Two hex digits and the terminator. The byte 0x0A becomes "0A", so a 32-byte digest always
  // gives 64 characters.
  char byte[3];
  for (unsigned char b : key->modulusSha256) {
    std::snprintf(byte, sizeof byte, "%02X", b);
    hex += byte;
  }
  return hex;
}

pappl_printer_t* PrinterFromPath(pappl_client_t* client) {
  // The page's path is "/<printer>/velmora".
  std::string path = papplClientGetURI(client);
  // For "/office/velmora" the last slash is at 7, and substr(1, 6) gives "office", looked up as
  // "/ipp/print/office". A last slash at 0 leaves no room for a printer name.
  const std::size_t end = path.rfind('/');
  if (end == std::string::npos || end == 0) return nullptr;
  const std::string name = path.substr(1, end - 1);
  return papplSystemFindPrinter(papplClientGetSystem(client), ("/ipp/print/" + name).c_str(), 0,
                                nullptr);
}

void ShowPage(pappl_client_t* client, pappl_printer_t* printer, AppContext& app,
              const std::string& status, bool failed) {
  // Loaded on every call, after a POST has done its work, so a key stored by this request already
  // shows its fingerprint.
  const PrinterSettings settings =
      PrinterSettings::ForPrinter(app.settingsDir, papplPrinterGetID(printer));
  papplClientHTMLPrinterHeader(client, printer, "Velmora Settings", 0, nullptr, nullptr);
  if (!status.empty()) {
    papplClientHTMLPrintf(client,
                          "          <div class=\"banner\" id=\"status\" data-failed=\"%s\">",
                          failed ? "true" : "false");
    // The text goes into HTML, so it is escaped, as is the device URI inside its quoted attribute
    // below.
    papplClientHTMLEscape(client, status.c_str(), 0);
    papplClientHTMLPuts(client, "</div>\n");
  }
  char path[1024];
  papplPrinterGetPath(printer, kSubpath, path, sizeof path);

  papplClientHTMLPuts(client, "          <h2 class=\"title\">Device</h2>\n");
  // PAPPL puts a hidden session token into the forms it starts; papplClientIsValidForm looks for
  // it when the form comes back.
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(client,
                      "          <input type=\"hidden\" name=\"action\" value=\"device\">\n"
                      "          <p><label>Device URI: <input type=\"text\" name=\"device-uri\" "
                      "id=\"device-uri\" size=\"48\" value=\"");
  papplClientHTMLEscape(client, papplPrinterGetDeviceURI(printer), 0);
  papplClientHTMLPuts(client,
                      "\"></label> <input type=\"submit\" id=\"save-device\" value=\"Save\"></p>\n"
                      "          </form>\n");

  papplClientHTMLPuts(client, "          <h2 class=\"title\">Printer key</h2>\n");
  const std::string fingerprint = KeyFingerprint(settings);
  papplClientHTMLPrintf(
      client, "          <p id=\"key-state\">%s<code id=\"key-fingerprint\">%s</code></p>\n",
      fingerprint.empty() ? "No key uploaded: the configured key of the driver is used."
                          : "Passwords are encrypted for the key with modulus SHA-256 ",
      fingerprint.c_str());
  // `true` makes the form multipart, without which the browser would send the file's name and not
  // its contents.
  papplClientHTMLStartForm(client, path, true);
  papplClientHTMLPuts(client,
                      "          <input type=\"hidden\" name=\"action\" value=\"key\">\n"
                      "          <p><label>Public key (PEM): <input type=\"file\" name=\"key\" "
                      "id=\"key-file\" accept=\".pem,.pub,.txt\"></label> "
                      "<input type=\"submit\" id=\"upload-key\" value=\"Upload\"></p>\n"
                      "          </form>\n");

  char defaults[1024];
  papplPrinterGetPath(printer, "printing", defaults, sizeof defaults);
  papplClientHTMLPrintf(client,
                        "          <h2 class=\"title\">Defaults</h2>\n"
                        "          <p>The default of every job option, staple and punch "
                        "included, is set on the <a href=\"%s\" id=\"defaults-link\">Printing "
                        "Defaults</a> page.</p>\n",
                        defaults);
  papplClientHTMLPrinterFooter(client);
}

// Owns the option array that papplClientGetForm allocates. Pointers from Get point into that array
// and end with the form, so text needed for longer must be copied, as `status` does.
struct FormOptions {
  int count = 0;
  cups_option_t* options = nullptr;
  ~FormOptions() { cupsFreeOptions(count, options); }
  const char* Get(const char* name) const { return cupsGetOption(name, count, options); }
};

bool SettingsPage(pappl_client_t* client, void* data) {
  auto& app = *static_cast<AppContext*>(data);
  // On false PAPPL has already answered the client itself. Returning true here just says that the
  // request is dealt with.
  if (!papplClientHTMLAuthorize(client)) return true;
  pappl_printer_t* printer = PrinterFromPath(client);
  if (!printer) {
    papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    return true;
  }
  std::string status;
  bool failed = false;
  if (papplClientGetMethod(client) == HTTP_STATE_POST) {
    FormOptions form;
    form.count = papplClientGetForm(client, &form.options);
    const char* action = form.Get("action");
    // Checked before `action` is looked at, so a form without a valid session token changes
    // nothing.
    if (form.count == 0 || !papplClientIsValidForm(client, form.count, form.options)) {
      status = "Invalid form submission.";
      failed = true;
    } else if (action && std::strcmp(action, "device") == 0) {
      const char* uri = form.Get("device-uri");
      std::string error;
      // A missing field becomes "", which ValidDeviceUri turns down with a message.
      pappl_printer_t* changed = ChangeDeviceUri(app, printer, uri ? uri : "", error);
      failed = changed == nullptr;
      status = failed ? error : "The device URI was saved.";
      // The old printer is gone if a new one was made, so the page must be drawn from the new
      // pointer.
      if (changed) printer = changed;
    } else if (action && std::strcmp(action, "key") == 0) {
      const char* file = form.Get("key");
      std::string error;
      const PrinterSettings settings =
          PrinterSettings::ForPrinter(app.settingsDir, papplPrinterGetID(printer));
      // The upload arrives as PAPPL's temporary file; a field without a file is empty.
      const std::string pem = file && *file ? ReadSmallFile(file, 64 * 1024) : "";
      failed = !settings.StoreKey(pem, error);
      status = failed ? "The key was not saved. " + error : "The printer's public key was saved.";
      if (!failed)
        papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "New printer key uploaded through the web.");
    } else {
      status = "Unknown action.";
      failed = true;
    }
  }
  // The printer header sends the response's start.
  ShowPage(client, printer, app, status, failed);
  return true;
}

}  // namespace

// PAPPL keeps `data` and hands it to SettingsPage on later requests, so the AppContext must
// outlive the registered page.
void AddSettingsPage(pappl_printer_t* printer, void* data) {
  char path[1024];
  papplPrinterGetPath(printer, kSubpath, path, sizeof path);
  pappl_system_t* system = papplPrinterGetSystem(printer);
  papplSystemAddResourceCallback(system, path, "text/html", SettingsPage, data);
  papplPrinterAddLink(printer, "Velmora Settings", path,
                      PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_CONFIGURATION);
}

// Runs in a fixed order: check, copy everything out of the old printer, delete it, create the new
// one, put the defaults back, move the settings folder. A refusal before the deletion leaves the
// printer untouched.
pappl_printer_t* ChangeDeviceUri(AppContext& app, pappl_printer_t* printer, const std::string& uri,
                                 std::string& error) {
  if (!ValidDeviceUri(uri, error)) return nullptr;
  // An unchanged URI counts as success and keeps the printer, its id and its jobs.
  if (uri == papplPrinterGetDeviceURI(printer)) return printer;
  // Deleting the printer would take its unfinished jobs along.
  if (papplPrinterGetNumberOfActiveJobs(printer) > 0) {
    error = "The printer has jobs waiting or printing; change its device once they are done.";
    return nullptr;
  }
  pappl_system_t* system = papplPrinterGetSystem(printer);
  // Copied into strings because PAPPL answers pointers into the printer, which do not survive its
  // deletion.
  const std::string name = papplPrinterGetName(printer);
  const std::string driver = papplPrinterGetDriverName(printer);
  const std::string deviceId =
      papplPrinterGetDeviceID(printer) ? papplPrinterGetDeviceID(printer) : "";
  const std::string oldUri = papplPrinterGetDeviceURI(printer);
  char location[256] = "", organization[256] = "", unit[256] = "";
  papplPrinterGetLocation(printer, location, sizeof location);
  papplPrinterGetOrganization(printer, organization, sizeof organization);
  papplPrinterGetOrganizationalUnit(printer, unit, sizeof unit);
  pappl_pr_driver_data_t before;
  papplPrinterGetDriverData(printer, &before);
  // The vendor defaults live in the printer's attributes; copy them as text.
  std::vector<std::pair<std::string, std::string>> vendorDefaults;
  // The caller owns this attribute set and must delete it, hence the copies taken in the loop. A
  // vendor option "foo" is looked up as "foo-default"; one without such an attribute is skipped.
  ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
  for (int i = 0; i < before.num_vendor; ++i) {
    const std::string attr = std::string(before.vendor[i]) + "-default";
    if (ipp_attribute_t* a = ippFindAttribute(attrs, attr.c_str(), IPP_TAG_ZERO))
      vendorDefaults.emplace_back(before.vendor[i], ippGetString(a, 0, nullptr));
  }
  ippDelete(attrs);
  // Needed after the deletion, both to restore the printer and to find its settings folder.
  const int oldId = papplPrinterGetID(printer);

  // Has to come before the creation, since PAPPL refuses a second printer with the same name. From
  // here on only the copies may be used.
  papplPrinterDelete(printer);
  // Id 0 lets PAPPL assign a free id, so the new printer's id can differ from `oldId`.
  pappl_printer_t* created =
      papplPrinterCreate(system, 0, name.c_str(), driver.c_str(), deviceId.c_str(), uri.c_str());
  if (!created) {
    error = "The printer could not be set up with that device.";
    // The old id is asked for explicitly so that the settings folder, which is found by id, still
    // matches.
    created = papplPrinterCreate(system, oldId, name.c_str(), driver.c_str(), deviceId.c_str(),
                                 oldUri.c_str());
    return nullptr;
  }
  papplPrinterSetLocation(created, location);
  papplPrinterSetOrganization(created, organization);
  papplPrinterSetOrganizationalUnit(created, unit);
  pappl_pr_driver_data_t after;
  // Starts from the new printer's own driver data, so that just the defaults below are carried
  // over and the rest stays as the driver set it.
  papplPrinterGetDriverData(created, &after);
  after.color_default = before.color_default;
  after.quality_default = before.quality_default;
  after.sides_default = before.sides_default;
  after.media_default = before.media_default;
  after.bin_default = before.bin_default;
  after.content_default = before.content_default;
  after.scaling_default = before.scaling_default;
  after.orient_default = before.orient_default;
  int numVendor = 0;
  cups_option_t* vendor = nullptr;
  for (const auto& [n, v] : vendorDefaults)
    numVendor = cupsAddOption(n.c_str(), v.c_str(), numVendor, &vendor);
  // Standard and vendor defaults are set in one call; the vendor ones travel as text options.
  papplPrinterSetDriverDefaults(created, &after, numVendor, vendor);
  cupsFreeOptions(numVendor, vendor);

  // The printer's own settings follow it to its new id.
  const auto from = PrinterSettings::ForPrinter(app.settingsDir, oldId).folder();
  const auto to = PrinterSettings::ForPrinter(app.settingsDir, papplPrinterGetID(created)).folder();
  std::error_code ec;
  // If both ids were equal, remove_all would delete the very folder that is to be kept. Without an
  // old folder there is nothing to move, and `to` is left alone.
  if (from != to && std::filesystem::exists(from, ec)) {
    // A directory cannot be renamed onto one that has contents, so a folder already there under
    // the new id goes first.
    std::filesystem::remove_all(to, ec);
    std::filesystem::rename(from, to, ec);
  }
  papplLogPrinter(created, PAPPL_LOGLEVEL_INFO, "Device URI changed through the web.");
  return created;
}

}  // namespace printerapp
