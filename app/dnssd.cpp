#include "app/dnssd.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <dlfcn.h>

namespace {

// Avahi's own function of the name, found once.
template <typename Function>
Function Real(Function, const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Each answers a null client as Avahi answers one whose daemon has gone, and hands any other to
// Avahi.
extern "C" int avahi_client_errno(AvahiClient* client) {
  static const auto real = Real(&avahi_client_errno, "avahi_client_errno");
  return client ? real(client) : AVAHI_ERR_NO_DAEMON;
}

extern "C" const char* avahi_client_get_host_name_fqdn(AvahiClient* client) {
  static const auto real = Real(&avahi_client_get_host_name_fqdn, "avahi_client_get_host_name_fqdn");
  return client ? real(client) : nullptr;
}

extern "C" int avahi_client_set_host_name(AvahiClient* client, const char* name) {
  static const auto real = Real(&avahi_client_set_host_name, "avahi_client_set_host_name");
  return client ? real(client, name) : AVAHI_ERR_NO_DAEMON;
}

extern "C" AvahiEntryGroup* avahi_entry_group_new(AvahiClient* client,
                                                  AvahiEntryGroupCallback callback,
                                                  void* userdata) {
  static const auto real = Real(&avahi_entry_group_new, "avahi_entry_group_new");
  return client ? real(client, callback, userdata) : nullptr;
}

extern "C" AvahiRecordBrowser* avahi_record_browser_new(AvahiClient* client,
                                                        AvahiIfIndex interface,
                                                        AvahiProtocol protocol, const char* name,
                                                        uint16_t clazz, uint16_t type,
                                                        AvahiLookupFlags flags,
                                                        AvahiRecordBrowserCallback callback,
                                                        void* userdata) {
  static const auto real = Real(&avahi_record_browser_new, "avahi_record_browser_new");
  return client ? real(client, interface, protocol, name, clazz, type, flags, callback, userdata)
                : nullptr;
}

extern "C" AvahiServiceBrowser* avahi_service_browser_new(
    AvahiClient* client, AvahiIfIndex interface, AvahiProtocol protocol, const char* type,
    const char* domain, AvahiLookupFlags flags, AvahiServiceBrowserCallback callback,
    void* userdata) {
  static const auto real = Real(&avahi_service_browser_new, "avahi_service_browser_new");
  return client ? real(client, interface, protocol, type, domain, flags, callback, userdata)
                : nullptr;
}

extern "C" AvahiServiceResolver* avahi_service_resolver_new(
    AvahiClient* client, AvahiIfIndex interface, AvahiProtocol protocol, const char* name,
    const char* type, const char* domain, AvahiProtocol aprotocol, AvahiLookupFlags flags,
    AvahiServiceResolverCallback callback, void* userdata) {
  static const auto real = Real(&avahi_service_resolver_new, "avahi_service_resolver_new");
  return client ? real(client, interface, protocol, name, type, domain, aprotocol, flags, callback,
                       userdata)
                : nullptr;
}

std::string Openavahi() {
  if (dlsym(RTLD_DEFAULT, "avahi_service_browser_new") !=
      reinterpret_cast<void*>(&avahi_service_browser_new))
    return "the program does not export its Avahi functions";
  return "";
}
