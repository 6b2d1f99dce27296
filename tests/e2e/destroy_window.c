/* Destroys an X window that belongs to another client, as a careless or
 * hostile program could. Usage: destroy_window WINDOW_ID */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* d = XOpenDisplay(NULL);
    if (d == NULL) return 1;
    XDestroyWindow(d, (Window)strtoul(argv[1], NULL, 0));
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
