"""The program's side of its Wayland connection, read from the trace that libwayland writes with
WAYLAND_DEBUG=1: the requests it sent and the events it was sent.

libwayland has written the trace in more than one way: 1.21 (Debian 12) names an object
`xdg_toplevel@14` and starts a request with `->`; 1.23 (Debian 13) names it `xdg_toplevel#14`
and puts the event queue first, `{Default Queue}  -> xdg_toplevel#14.set_title(...)`, and may
colour the line. Each line is read into one Message, whatever the way.

A Connection reads the trace file as it grows, a line once, and keeps what the program's
windows are on the connection: its toplevels with their titles, parents, sizes and geometry,
whether each was configured and drawn, and which way the keyboard went last.
"""

import re

# [time] {queue} -> interface@id.message(args), "->" for a request; "#" for "@" in 1.23.
_LINE = re.compile(r"^\[\s*\d+(?:\.\d+)?\]\s*(?:\{[^}]*\}\s*)?(?P<sent>->\s*)?(?:discarded\s+)?"
                   r"(?P<interface>[A-Za-z_]\w*)[@#](?P<id>\d+)\.(?P<name>\w+)\((?P<args>.*)\)\s*$")
_COLOUR = re.compile(r"\x1b\[[0-9;]*m")
# An argument: a string (with its escapes), or anything up to the next comma.
_ARG = re.compile(r'\s*("(?:[^"\\]|\\.)*"|[^,]*)\s*(?:,|$)')
_OBJECT = re.compile(r"^(?:new id )?(?P<interface>[A-Za-z_]\w*|\[unknown\])[@#](?P<id>\d+)$")


class Message:
    """One request (sent) or event of the trace. args are the arguments' texts, with a string's
    quotes taken off; objects(i) reads an argument that names an object, or None (nil)."""

    def __init__(self, sent, interface, oid, name, args):
        self.sent = sent
        self.interface = interface
        self.id = oid
        self.name = name
        self.args = args

    def object_id(self, i):
        m = _OBJECT.match(self.args[i]) if i < len(self.args) else None
        return int(m.group("id")) if m else None

    def ints(self):
        return tuple(int(a) for a in self.args)


def parse_args(text):
    args = []
    pos = 0
    while pos < len(text):
        m = _ARG.match(text, pos)
        if not m or m.end() == pos:
            break
        arg = m.group(1)
        if len(arg) >= 2 and arg.startswith('"') and arg.endswith('"'):
            arg = arg[1:-1]
        args.append(arg)
        pos = m.end()
    return args


def parse_line(line):
    """The Message of one line of the trace, or None for a line that is no message."""
    m = _LINE.match(_COLOUR.sub("", line).strip())
    if not m:
        return None
    return Message(bool(m.group("sent")), m.group("interface"), int(m.group("id")), m.group("name"),
                   parse_args(m.group("args")))


class Toplevel:
    def __init__(self, index, xdg_surface, surface):
        self.index = index
        self.xdg_surface = xdg_surface
        self.surface = surface  # its wl_surface's id, when the trace told it
        self.title = None
        self.parent = None  # the Toplevel named by set_parent
        self.geometry = None
        # The sizes the compositor holds: a surface's next commit applies what was asked since.
        self.min_size = self.max_size = None
        self.pending_sizes = {}
        self.configured = False  # a configure acknowledged
        self.attached = False  # a buffer attached to its surface since
        self.drawn = False  # and committed
        self.frames = []  # the window geometry of each buffer committed since
        self.sized = 0  # the configures so far that gave it a size (not 0x0: "choose your own")
        self.frames_sized = []  # for each frame, how many such configures had come before it
        self.closed = False
        self.unmapped = False  # a null buffer attached once drawn


def first_resizes(t):
    """The frames of the toplevel's first showing that it drew at another size than its first
    one while the compositor had given it no size since: a window that resized itself after its
    first frame. A size the compositor gave later (a tiling or kiosk compositor's) is its own."""
    return [g for g, sized in zip(t.frames, t.frames_sized)
            if t.frames and sized == t.frames_sized[0] and g != t.frames[0]]


class Connection:
    """What the trace at path has told so far; update() reads what has been added since."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = b""
        self.made = []  # every toplevel, in the order they were made
        self.alive = {}  # xdg_toplevel id -> Toplevel
        self.by_xdg_surface = {}  # xdg_surface id -> Toplevel
        self.surfaces = {}  # xdg_surface id -> wl_surface id
        self.keyboard = None  # the wl_surface that has the keyboard, by the last enter or leave
        self.messages = 0
        self.activations = 0  # xdg_activation_v1.activate requests: the program asking to come forward
        self.bounds = None  # the last xdg_toplevel.configure_bounds: the room the compositor offers
        self.configured_sizes = []  # every xdg_toplevel.configure's size, in order
        self.garbled = []  # lines that look like a message but do not read as one

    def update(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return self
        self.offset += len(data)
        lines = (self.partial + data).split(b"\n")
        self.partial = lines.pop()
        for line in lines:
            message = parse_line(line.decode(errors="replace"))
            if message:
                self.messages += 1
                try:
                    self.read(message)
                except (ValueError, IndexError):
                    # Two of the program's threads may write their lines into each other.
                    self.garbled.append(line)
        return self

    def read(self, m):
        if m.sent and m.interface == "xdg_wm_base" and m.name == "get_xdg_surface":
            xdg_surface, surface = m.object_id(0), m.object_id(1)
            self.surfaces[xdg_surface] = surface
        elif m.sent and m.interface == "xdg_surface" and m.name == "get_toplevel":
            t = Toplevel(len(self.made), m.id, self.surfaces.get(m.id))
            self.made.append(t)
            self.alive[m.object_id(0)] = t
            self.by_xdg_surface[m.id] = t
        elif m.sent and m.interface == "xdg_toplevel" and m.id in self.alive:
            self.toplevel_request(self.alive[m.id], m)
        elif m.sent and m.interface == "xdg_surface" and m.id in self.by_xdg_surface:
            t = self.by_xdg_surface[m.id]
            if m.name == "set_window_geometry":
                t.geometry = m.ints()
            elif m.name == "ack_configure":
                t.configured = True
            elif m.name == "destroy":
                del self.by_xdg_surface[m.id]
        elif m.sent and m.interface == "wl_surface":
            for t in self.by_xdg_surface.values():
                if t.surface == m.id and m.name == "commit":
                    for name, size in t.pending_sizes.items():
                        setattr(t, name, size)
                    t.pending_sizes = {}
                if t.surface == m.id and t.configured:
                    if m.name == "attach" and m.object_id(0) is not None:
                        t.attached = True
                    elif m.name == "attach" and t.drawn:
                        t.unmapped = True  # a null buffer: taken off the screen
                    elif m.name == "commit" and t.attached:
                        t.drawn = True
                        t.frames.append(t.geometry)
                        t.frames_sized.append(t.sized)
                        t.attached = False
        elif m.sent and m.interface == "xdg_activation_v1" and m.name == "activate":
            self.activations += 1
        elif not m.sent and m.interface == "xdg_toplevel" and m.name == "configure_bounds":
            self.bounds = m.ints()[:2]
        elif not m.sent and m.interface == "xdg_toplevel" and m.name == "configure" and m.id in self.alive:
            size = tuple(int(a) for a in m.args[:2])
            self.configured_sizes.append((self.alive[m.id].title, size))
            if size != (0, 0):
                self.alive[m.id].sized += 1
        elif not m.sent and m.interface == "wl_keyboard" and m.name in ("enter", "leave"):
            self.keyboard = m.object_id(1) if m.name == "enter" else None

    def toplevel_request(self, t, m):
        if m.name == "set_title":
            t.title = m.args[0] if m.args else ""
        elif m.name == "set_parent":
            parent = m.object_id(0)
            t.parent = self.alive.get(parent) if parent is not None else None
        elif m.name == "set_min_size":
            t.pending_sizes["min_size"] = m.ints()
        elif m.name == "set_max_size":
            t.pending_sizes["max_size"] = m.ints()
        elif m.name == "destroy":
            t.closed = True
            del self.alive[m.id]

    def toplevels(self):
        return self.update().made

    def shown(self, title):
        """The last toplevel of that title that is still there, or None."""
        hits = [t for t in self.toplevels() if t.title == title and not t.closed]
        return hits[-1] if hits else None

    def keyboard_on(self, title):
        """Whether the keyboard is on the surface of the last toplevel of that title."""
        t = self.shown(title)
        return t is not None and t.surface is not None and self.keyboard == t.surface
