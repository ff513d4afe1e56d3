#pragma once
// DNS-SD through Avahi.
//
// Without a running avahi-daemon PAPPL 1.3 hands Avahi's calls a null client (its own set-up
// failed), and Avahi asserts on it ("avahi_service_browser_new: Assertion `client' failed"):
// the web interface's Add Printer page and the devices sub-command ended the program, dnssd=off
// or not, as listing devices browses for network printers. The app stands in for the Avahi
// functions PAPPL calls with a client (avahi_client_errno, avahi_client_get_host_name_fqdn,
// avahi_client_set_host_name, avahi_entry_group_new, avahi_record_browser_new,
// avahi_service_browser_new, avahi_service_resolver_new), which PAPPL reaches through its
// symbol table, and answers a null client as Avahi answers one whose daemon is gone: an error
// (AVAHI_ERR_NO_DAEMON), or no object. PAPPL then logs that it cannot register or browse.
//
// With avahi-daemon the system and each printer are announced as _ipp._tcp (and _ipps._tcp
// with TLS) with the subtypes below, with PAPPL's TXT record for IPP Everywhere.
#include <string>

constexpr const char* dnssdsubtypes = "_print,_universal";

// Whether PAPPL reaches the app's Avahi functions. An error text, empty when it does.
std::string Openavahi();
