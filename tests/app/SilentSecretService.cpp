// A stand-in Secret Service that never answers: it owns org.freedesktop.secrets on the session bus
// named by DBUS_SESSION_BUS_ADDRESS and swallows every method call sent to it, as a keyring that
// hangs does. Prints "ready" once it owns the name; runs until it is ended.
#include <gio/gio.h>

#include <cstdio>

namespace
{
// Drops incoming calls before the connection would answer them itself ("unknown method").
GDBusMessage* swallowCalls (GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer)
{
    if (incoming && g_dbus_message_get_message_type (message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL)
    {
        g_object_unref (message);
        return nullptr;
    }

    return message;
}
} // namespace

int main()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);

    if (bus == nullptr)
        return 2;

    g_dbus_connection_add_filter (bus, swallowCalls, nullptr, nullptr);

    // DBUS_NAME_FLAG_DO_NOT_QUEUE; the reply 1 means that this process is the primary owner.
    GVariant* reply = g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                   "RequestName", g_variant_new ("(su)", "org.freedesktop.secrets", 4u),
                                                   G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);

    if (reply == nullptr)
        return 3;

    guint32 result = 0;
    g_variant_get (reply, "(u)", &result);
    g_variant_unref (reply);

    if (result != 1)
        return 4;

    std::printf ("ready\n");
    std::fflush (stdout);

    GMainLoop* loop = g_main_loop_new (nullptr, FALSE);
    g_main_loop_run (loop);
    return 0;
}
