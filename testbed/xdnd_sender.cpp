// xdnd_sender FILE X Y: drops FILE onto the window at screen position (X, Y) with the X drag and
// drop protocol (XDND version 5), the way a file manager does, because xdotool cannot drop. The
// window tests use it on a display without a window manager. Exit code 0 when the target took
// the drop (XdndFinished), 1 otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Atoms {
    Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False)) {}
};

bool isAware(Display* d, Window w, const Atoms& atoms) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, w, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                          &after, &data) == Success &&
                       type != None;
    if (data) XFree(data);
    return found;
}

// The deepest window under (x, y) that says it takes drops.
Window targetAt(Display* d, int x, int y, const Atoms& atoms) {
    Window root = DefaultRootWindow(d), current = root, child = None, found = None;
    int cx, cy;
    while (XTranslateCoordinates(d, root, current, x, y, &cx, &cy, &child) && child != None) {
        current = child;
        if (isAware(d, current, atoms)) found = current;
    }
    return found;
}

void send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: xdnd_sender FILE X Y\n");
        return 2;
    }
    const std::string uri = std::string("file://") + argv[1] + "\r\n";
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xdnd_sender: cannot open the display\n");
        return 1;
    }
    const Atoms atoms(d);
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Window target = targetAt(d, x, y, atoms);
    if (target == None) {
        std::fprintf(stderr, "xdnd_sender: no window that takes drops at %d,%d\n", x, y);
        return 1;
    }
    XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
    send(d, target, atoms.enter, static_cast<long>(source), 5L << 24, static_cast<long>(atoms.uriList), None, None);
    send(d, target, atoms.position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(atoms.actionCopy));
    // The window answers once a frame, and may draw only a few a second on a busy machine: the
    // deadline is there to end a window that never answers, not to time one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 1000);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atoms.status && !dropped) {
            if (!(e.xclient.data.l[1] & 1)) {
                std::fprintf(stderr, "xdnd_sender: the window refused the drop\n");
                return 1;
            }
            send(d, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            // The target asks for the data: the file's URI, as text/uri-list.
            XSelectionRequestEvent& request = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == atoms.uriList) {
                XChangeProperty(d, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(d, request.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == atoms.finished) {
            XCloseDisplay(d);
            return 0;
        }
    }
    std::fprintf(stderr, "xdnd_sender: the window did not finish the drop\n");
    XCloseDisplay(d);
    return 1;
}
