/* Keys and clicks for the KDE platform (kde.py): a client of KWin's
 * org_kde_kwin_fake_input, the interface KDE Connect and KWin's own tests
 * type through. KWin 5.27 offers no virtual-keyboard protocol that wtype
 * could use. The commands come in argv, in order:
 *   d CODE      key down (a Linux input event code, KEY_*)
 *   u CODE      key up
 *   m X Y       the pointer to (X, Y), the compositor's logical coordinates
 *   p BUTTON    button down (BTN_LEFT, BTN_RIGHT ...)
 *   r BUTTON    button up
 *   s MS        a pause
 * Every request is a round trip, so that KWin has handled it when the
 * next one comes. Exit status 0, or 1 with the reason on stderr. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void announced(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void withdrawn(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {announced, withdrawn};

static void pause_ms(long ms) {
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}

static int number(const char *text, long *value) {
    char *end;
    *value = strtol(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

int main(int argc, char **argv) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_input: no Wayland display (WAYLAND_DISPLAY)\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "kwin_input: the compositor offers no org_kde_kwin_fake_input of version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "biorhythm e2e", "keys and clicks of the end-to-end tests");
    for (int i = 1; i < argc; ++i) {
        const char *command = argv[i];
        long a = 0, b = 0;
        int arguments = strcmp(command, "m") == 0 ? 2 : 1;
        if (i + arguments >= argc || !number(argv[i + 1], &a) || (arguments == 2 && !number(argv[i + 2], &b))) {
            fprintf(stderr, "kwin_input: %s wants %d number(s)\n", command, arguments);
            return 1;
        }
        i += arguments;
        if (strcmp(command, "d") == 0 || strcmp(command, "u") == 0) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)a,
                                                 command[0] == 'd' ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                   : WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (strcmp(command, "m") == 0) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int((int)a),
                                                            wl_fixed_from_int((int)b));
        } else if (strcmp(command, "p") == 0 || strcmp(command, "r") == 0) {
            org_kde_kwin_fake_input_button(fake_input, (uint32_t)a,
                                           command[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED
                                                             : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(command, "s") == 0) {
            pause_ms(a);
            continue;
        } else {
            fprintf(stderr, "kwin_input: unknown command %s\n", command);
            return 1;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "kwin_input: the compositor closed the connection\n");
            return 1;
        }
    }
    wl_display_disconnect(display);
    return 0;
}
