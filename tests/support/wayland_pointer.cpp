// A pointer for a Wayland desktop that has none (headless sway): a virtual
// pointer (the compositor's zwlr_virtual_pointer_manager_v1), moved and
// clicked as the lines on standard input say, "X Y" on the screen, each
// answered "ok" once the compositor has taken the click. It stays for as long
// as its input is open, so that the seat keeps a pointer (a popup opened by a
// click closes when the pointer goes).
// Usage: wayland_pointer WIDTH HEIGHT (the screen's size)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <wayland-client.h>

namespace {

using namespace std::chrono_literals;

// The two interfaces of the protocol, as its description gives them; the
// requests' order is their opcodes.
const wl_message pointer_requests[] = {
    {"motion", "uff", nullptr},          {"motion_absolute", "uuuuu", nullptr},
    {"button", "uuu", nullptr},          {"axis", "uuf", nullptr},
    {"frame", "", nullptr},              {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr},        {"axis_discrete", "uufi", nullptr},
    {"destroy", "", nullptr},
};
const wl_interface pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, nullptr};

const wl_interface *create_types[] = {&wl_seat_interface, &pointer_interface};
const wl_message manager_requests[] = {{"create_virtual_pointer", "?on", create_types}};
const wl_interface manager_interface = {"zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, nullptr};

enum Request : uint32_t { motion_absolute = 1, button = 2, frame = 4, destroy = 8 };
constexpr uint32_t left_button = 0x110; // BTN_LEFT
constexpr uint32_t pressed = 1, released = 0;

wl_proxy *manager = nullptr;

void on_global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, manager_interface.name) == 0)
        manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &manager_interface, 1));
}

void on_global_remove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

uint32_t now_ms()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void click(wl_display *display, wl_proxy *pointer, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    wl_proxy_marshal(pointer, motion_absolute, now_ms(), x, y, width, height);
    wl_proxy_marshal(pointer, frame);
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(100ms); // the surface under it has been entered
    wl_proxy_marshal(pointer, button, now_ms(), left_button, pressed);
    wl_proxy_marshal(pointer, frame);
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(50ms);
    wl_proxy_marshal(pointer, button, now_ms(), left_button, released);
    wl_proxy_marshal(pointer, frame);
    wl_display_roundtrip(display);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_pointer WIDTH HEIGHT\n");
        return 2;
    }
    uint32_t width = static_cast<uint32_t>(std::atoi(argv[1])), height = static_cast<uint32_t>(std::atoi(argv[2]));
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "wayland_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    wl_proxy *pointer = wl_proxy_marshal_constructor(manager, 0, &pointer_interface, nullptr, nullptr);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    for (unsigned x, y; std::scanf("%u %u", &x, &y) == 2;) {
        click(display, pointer, x, y, width, height);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    wl_proxy_marshal(pointer, destroy);
    wl_proxy_destroy(pointer);
    wl_proxy_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
