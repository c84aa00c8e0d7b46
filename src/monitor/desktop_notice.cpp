#include "desktop_notice.h"

#include <gio/gio.h>

#include "monitor/monitor_lines.h"

namespace corvane {

DesktopNoticeResult showDesktopNotice(const AlertNotice& notice, std::stop_token stop,
                                      std::chrono::milliseconds deadline) {
    GCancellable* cancel = g_cancellable_new();
    std::stop_callback onStop(stop, [cancel] { g_cancellable_cancel(cancel); });
    GError* error = nullptr;
    // A connection of its own: the shared one would tie this thread to a
    // main loop the program may not run.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancel, &error);
    GDBusConnection* bus = nullptr;
    if (address) {
        bus = g_dbus_connection_new_for_address_sync(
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
        g_object_unref(cancel);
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
    GVariant* reply = g_dbus_connection_call_sync(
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
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_object_unref(cancel);
    return r;
}

} // namespace corvane
