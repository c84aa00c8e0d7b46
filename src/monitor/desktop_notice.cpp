#include "desktop_notice.h"

#include <gio/gio.h>

#include "monitor/monitor_lines.h"
#include "platform/lazy_library.h"

namespace corvane {

namespace {
// GIO's D-Bus functions, from the library opened with the first notice
// (GLib's own, which Qt loads anyway, are linked).
struct Gio {
    decltype(&g_cancellable_new) cancellableNew;
    decltype(&g_cancellable_cancel) cancellableCancel;
    decltype(&g_dbus_address_get_for_bus_sync) addressForBus;
    decltype(&g_dbus_connection_new_for_address_sync) connectionForAddress;
    decltype(&g_dbus_connection_call_sync) callSync;
    decltype(&g_dbus_connection_close_sync) closeSync;
    decltype(&g_object_unref) objectUnref;
};

const Gio* gio(std::string& why) {
    static Gio g{};
    static LazyLibrary library("libgio-2.0.so.0");
    const bool ok = library.load(why, [](LazyLibrary& l) {
        return l.resolve("g_cancellable_new", g.cancellableNew) &&
               l.resolve("g_cancellable_cancel", g.cancellableCancel) &&
               l.resolve("g_dbus_address_get_for_bus_sync", g.addressForBus) &&
               l.resolve("g_dbus_connection_new_for_address_sync", g.connectionForAddress) &&
               l.resolve("g_dbus_connection_call_sync", g.callSync) &&
               l.resolve("g_dbus_connection_close_sync", g.closeSync) &&
               l.resolve("g_object_unref", g.objectUnref); // GObject's, through GIO
    });
    return ok ? &g : nullptr;
}
} // namespace

DesktopNoticeResult showDesktopNotice(const AlertNotice& notice, std::stop_token stop,
                                      std::chrono::milliseconds deadline) {
    std::string why;
    const Gio* lib = gio(why);
    if (!lib) return {ChannelResult::failed(why), true};
    GCancellable* cancel = lib->cancellableNew();
    std::stop_callback onStop(stop, [lib, cancel] { lib->cancellableCancel(cancel); });
    GError* error = nullptr;
    // A connection of its own: the shared one would tie this thread to a
    // main loop the program may not run.
    gchar* address = lib->addressForBus(G_BUS_TYPE_SESSION, cancel, &error);
    GDBusConnection* bus = nullptr;
    if (address) {
        bus = lib->connectionForAddress(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancel, &error);
        g_free(address);
    }
    if (!bus) {
        DesktopNoticeResult r{ChannelResult::failed(std::string("no desktop session bus: ") +
                                                    (error ? error->message : "unknown")),
                              true};
        if (stop.stop_requested()) r = {{ChannelResult::Stopped, {}}, false};
        if (error) g_error_free(error);
        lib->objectUnref(cancel);
        return r;
    }
    const bool down = notice.state == AlertNotice::State::Down;
    const std::string summary = notice.host + (down ? " is down" : " is up again");
    const Stamp when(notice.when);
    const std::string body = notice.reason + " (" + when.date + " " + when.time + ")";
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(down ? 2 : 1));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("corvane"));
    GVariant* reply = lib->callSync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "Notify",
        g_variant_new("(susssasa{sv}i)", "Corvane", 0u, "corvane", summary.c_str(), body.c_str(), nullptr, &hints,
                      -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(deadline.count()), cancel, &error);
    DesktopNoticeResult r;
    if (stop.stop_requested()) r.result = {ChannelResult::Stopped, {}};
    else if (!reply) r.result = ChannelResult::failed(std::string("the notification service did not take it: ") +
                                                      (error ? error->message : "unknown"));
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    lib->closeSync(bus, nullptr, nullptr);
    lib->objectUnref(bus);
    lib->objectUnref(cancel);
    return r;
}

} // namespace corvane
