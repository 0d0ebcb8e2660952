// A classic X client for the end-to-end tests: one window that names itself only as older X
// programs do (WM_CLASS and WM_NAME), with no _NET_WM_PID. A third argument gives it a
// WM_CLIENT_MACHINE and a _NET_WM_PID, as a window of a program on that other computer has.
// Usage: marrowby_e2e_classic_window <class> <title> [client machine]
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 360, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    std::string windowClass = argv[1];
    windowClass[0] = char(std::tolower(windowClass[0]));
    windowClass += '\0';
    windowClass += argv[1];
    windowClass += '\0';
    xcb_icccm_set_wm_class(connection, window, std::uint32_t(windowClass.size()),
                           windowClass.data());
    xcb_icccm_set_wm_name(connection, window, XCB_ATOM_STRING, 8,
                          std::uint32_t(std::strlen(argv[2])), argv[2]);
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 1);
    xcb_icccm_set_wm_hints(connection, window, &hints);
    if (argc > 3) {
        xcb_icccm_set_wm_client_machine(connection, window, XCB_ATOM_STRING, 8,
                                        std::uint32_t(std::strlen(argv[3])), argv[3]);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            const std::uint32_t pid = std::uint32_t(::getpid());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom,
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
            std::free(atom);
        }
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);
    // Lives until the display goes or the test ends it.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}
