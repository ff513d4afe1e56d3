#include "app/modify.h"

#include <cstring>
#include <string>

#include "app/drivers.h"
#include "app/filedevice.h"

namespace {

// What a printer keeps that is not its device or driver.
struct Settings {
  std::string name, driver, deviceid, device, location, geo, organization, unit, dnssd, group;
  pappl_contact_t contact{};
  int id = 0, nextjob = 0, maxactive = 0, maxcompleted = 0, isdefault = 0;
  pappl_pr_driver_data_t data{};
};

Settings Keep(pappl_printer_t* printer) {
  Settings s;
  char buf[1024];
  s.name = papplPrinterGetName(printer);
  s.driver = papplPrinterGetDriverName(printer);
  s.deviceid = papplPrinterGetDeviceID(printer) ? papplPrinterGetDeviceID(printer) : "";
  s.device = papplPrinterGetDeviceURI(printer);
  const auto text = [&](char* value) { return std::string(value ? value : ""); };
  s.location = text(papplPrinterGetLocation(printer, buf, sizeof buf));
  s.geo = text(papplPrinterGetGeoLocation(printer, buf, sizeof buf));
  s.organization = text(papplPrinterGetOrganization(printer, buf, sizeof buf));
  s.unit = text(papplPrinterGetOrganizationalUnit(printer, buf, sizeof buf));
  s.dnssd = text(papplPrinterGetDNSSDName(printer, buf, sizeof buf));
  s.group = text(papplPrinterGetPrintGroup(printer, buf, sizeof buf));
  papplPrinterGetContact(printer, &s.contact);
  s.id = papplPrinterGetID(printer);
  s.nextjob = papplPrinterGetNextJobID(printer);
  s.maxactive = papplPrinterGetMaxActiveJobs(printer);
  s.maxcompleted = papplPrinterGetMaxCompletedJobs(printer);
  s.isdefault = papplSystemGetDefaultPrinterID(papplPrinterGetSystem(printer)) == s.id;
  papplPrinterGetDriverData(printer, &s.data);
  return s;
}

void Restore(pappl_printer_t* printer, const Settings& s, bool samedriver) {
  Setsupplies(printer);
  const auto set = [&](void (*setter)(pappl_printer_t*, const char*), const std::string& v) {
    if (!v.empty()) setter(printer, v.c_str());
  };
  set(papplPrinterSetLocation, s.location);
  set(papplPrinterSetGeoLocation, s.geo);
  set(papplPrinterSetOrganization, s.organization);
  set(papplPrinterSetOrganizationalUnit, s.unit);
  set(papplPrinterSetPrintGroup, s.group);
  papplPrinterSetDNSSDName(printer, s.dnssd.empty() ? nullptr : s.dnssd.c_str());
  pappl_contact_t contact = s.contact;
  papplPrinterSetContact(printer, &contact);
  papplPrinterSetMaxActiveJobs(printer, s.maxactive);
  papplPrinterSetMaxCompletedJobs(printer, s.maxcompleted);
  papplPrinterSetNextJobID(printer, s.nextjob);
  if (samedriver) {
    pappl_pr_driver_data_t data = s.data;
    papplPrinterSetDriverDefaults(printer, &data, 0, nullptr);
    papplPrinterSetReadyMedia(printer, data.num_source, data.media_ready);
  } else {
    // Another driver keeps the defaults every driver has, and the paper if it takes it.
    pappl_pr_driver_data_t now;
    papplPrinterGetDriverData(printer, &now);
    now.quality_default = s.data.quality_default;
    now.content_default = s.data.content_default;
    now.scaling_default = s.data.scaling_default;
    now.orient_default = s.data.orient_default;
    if (now.color_supported & s.data.color_default) now.color_default = s.data.color_default;
    for (int i = 0; i < now.num_media; ++i)
      if (std::strcmp(now.media[i], s.data.media_default.size_name) == 0)
        now.media_default = s.data.media_default;
    papplPrinterSetDriverDefaults(printer, &now, 0, nullptr);
  }
  if (s.isdefault) papplSystemSetDefaultPrinterID(papplPrinterGetSystem(printer), s.id);
}

// The description a request gives: each text, when given.
struct Description {
  const char *location = nullptr, *geo = nullptr, *organization = nullptr, *unit = nullptr;
  bool any = false;
};

Description Describedby(ipp_t* request) {
  Description d;
  const auto find = [&](const char* name) {
    const char* value = ippGetString(ippFindAttribute(request, name, IPP_TAG_ZERO), 0, nullptr);
    d.any = d.any || value;
    return value;
  };
  d.location = find("printer-location");
  d.geo = find("printer-geo-location");
  d.organization = find("printer-organization");
  d.unit = find("printer-organizational-unit");
  return d;
}

void Describe(pappl_printer_t* printer, const Description& d) {
  if (d.location) papplPrinterSetLocation(printer, d.location);
  if (d.geo) papplPrinterSetGeoLocation(printer, d.geo);
  if (d.organization) papplPrinterSetOrganization(printer, d.organization);
  if (d.unit) papplPrinterSetOrganizationalUnit(printer, d.unit);
}

bool Refuse(pappl_client_t* client, ipp_status_t status, const std::string& why) {
  papplClientRespondIPP(client, status, "%s", why.c_str());
  return true;
}

bool Modify(pappl_client_t* client, void*) {
  if (papplClientGetOperation(client) != modifyop) return false;
  if (const http_status_t auth = papplClientIsAuthorized(client); auth != HTTP_STATUS_CONTINUE) {
    papplClientRespond(client, auth, nullptr, nullptr, 0, 0);
    return true;
  }
  ipp_t* request = papplClientGetRequest(client);
  pappl_system_t* system = papplClientGetSystem(client);
  const int id = ippGetInteger(ippFindAttribute(request, "printer-id", IPP_TAG_INTEGER), 0);
  const char* uri = ippGetString(ippFindAttribute(request, "smi55357-device-uri", IPP_TAG_URI), 0, nullptr);
  const char* driver = ippGetString(ippFindAttribute(request, "smi55357-driver", IPP_TAG_KEYWORD), 0, nullptr);
  pappl_printer_t* printer = id > 0 ? papplSystemFindPrinter(system, nullptr, id, nullptr) : nullptr;
  if (!printer) return Refuse(client, IPP_STATUS_ERROR_NOT_FOUND, "No printer of that printer-id.");
  const Description description = Describedby(request);
  if (!uri && !driver && !description.any)
    return Refuse(client, IPP_STATUS_ERROR_BAD_REQUEST,
                  "Name a new smi55357-device-uri, smi55357-driver or description.");
  if (!uri && !driver) {
    Describe(printer, description);
    papplClientRespondIPP(client, IPP_STATUS_OK, nullptr);
    return true;
  }
  bool known = !driver;
  for (int i = 0; driver && i < drivercount; ++i) known = known || std::strcmp(driver, drivers[i].name) == 0;
  if (!known) return Refuse(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "No such driver.");
  if (const std::string why = uri ? Allowedfile(uri) : ""; !why.empty())
    return Refuse(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, why);
  if (uri && !papplDeviceIsSupported(uri))
    return Refuse(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "Unsupported smi55357-device-uri uri value.");
  if (papplPrinterGetNumberOfActiveJobs(printer) > 0)
    return Refuse(client, IPP_STATUS_ERROR_NOT_POSSIBLE,
                  "The printer has jobs waiting or printing; change it when they have ended.");
  const Settings kept = Keep(printer);
  const std::string device = uri ? uri : kept.device;
  const std::string newdriver = driver ? driver : kept.driver;
  papplPrinterDelete(printer);
  pappl_printer_t* made = papplPrinterCreate(system, kept.id, kept.name.c_str(), newdriver.c_str(),
                                             kept.deviceid.c_str(), device.c_str());
  if (!made) {
    // The old printer again, as it was.
    made = papplPrinterCreate(system, kept.id, kept.name.c_str(), kept.driver.c_str(),
                              kept.deviceid.c_str(), kept.device.c_str());
    if (made) Restore(made, kept, true);
    return Refuse(client, IPP_STATUS_ERROR_INTERNAL, "The printer cannot be made with that device.");
  }
  Restore(made, kept, newdriver == kept.driver);
  Describe(made, description);
  papplClientRespondIPP(client, IPP_STATUS_OK, nullptr);
  ippAddInteger(papplClientGetResponse(client), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-id", kept.id);
  return true;
}

}  // namespace

void Addmodify(pappl_system_t* system) { papplSystemSetOperationCallback(system, Modify, nullptr); }
