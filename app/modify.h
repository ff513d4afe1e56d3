#pragma once
// A printer's device, driver or description changed. PAPPL 1.3 has no way to change the first
// two (its main loop's modify sent the new device and kept the old one, exit status 0), and
// its Set-Printer-Attributes takes printer-location, printer-organization and
// printer-organizational-unit for the geo-location (answering successful-ok). So the app
// answers an IPP operation of its own on the system: Modify-Printer (modifyop, in the vendor
// range), an administrator's request (access.h) naming the printer by printer-id, with any of
// the new smi55357-device-uri and smi55357-driver (operation attributes) and printer-location,
// printer-geo-location, printer-organization, printer-organizational-unit (printer ones).
//
// For a new device or driver the printer is made again with the same name, id and next job id
// and the settings it had: location, geo-location, organization and unit, contact, DNS-SD
// name, print group, job limits; with the same driver its defaults and ready media too, with
// another the defaults every driver has (quality, colour, content, scaling, orientation) and
// the default paper when it takes it. Its ended jobs are forgotten. Refused: a printer with jobs waiting or printing
// (client-error-not-possible), a device the server does not take (a file: device outside its
// directory, filedevice.h), a driver it does not have.
#include <pappl/pappl.h>

constexpr ipp_op_t modifyop = static_cast<ipp_op_t>(0x7431);

// Answers the operation on the system.
void Addmodify(pappl_system_t* system);
