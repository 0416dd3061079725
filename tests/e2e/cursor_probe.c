/* Prints the X cursor shown under the pointer: its size, how many of its pixels can be seen and its
 * serial, which tells one cursor from another that looks the same. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cursor_probe: no display\n");
        return 1;
    }
    int event_base, error_base;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "cursor_probe: the X server has no XFIXES\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        fprintf(stderr, "cursor_probe: no cursor image\n");
        return 1;
    }
    int seen = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        seen += (image->pixels[i] >> 24) != 0; /* ARGB in the low 32 bits */
    printf("%dx%d seen %d serial %lu\n", image->width, image->height, seen, image->cursor_serial);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
