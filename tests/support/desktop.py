"""A virtual X display as a person's desktop, for the test scripts that drive real windows.

Run under xvfb-run (env["DISPLAY"] names its display). start_window_manager brings openbox up;
xdotool, windows_named, wait_for_window and wait_until find windows and wait on them; click_in
clicks a point of a window as a person does; geometry gives a window's place on the screen,
largest_child the window inside (a plug-in's editor inside its host's window), capture the
pixels of a part of the screen, write_png a picture for a person to look at. Person takes a
person's steps in a program's menus and in JUCE's file choosers (StepFailed when one cannot be
taken), chain finds the folders its "New Folder" made one inside another. Everything runs on the
calling thread.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import struct
import subprocess
import time
import zlib


def xdotool(*arguments, env):
    return subprocess.run(["xdotool"] + list(arguments), env=env, capture_output=True,
                          text=True, timeout=30)


def windows_named(title, env, visible=False):
    """The ids of the windows whose whole title matches the regular expression title."""
    found = xdotool("search", *(["--onlyvisible"] if visible else []), "--name", "^%s$" % title,
                    env=env)
    return [line for line in found.stdout.split() if line]


def wait_for_window(title, env, program, timeout=20):
    """The ids of the windows of that title once one shows; [] when the program ended first or
    none showed in time. (xdotool's own --sync would wait for ever for a window that came and
    went, or never came.)"""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = windows_named(title, env)
        if found or program.poll() is not None:
            return found
        time.sleep(0.05)
    return []


def click_in(window, point, env, origin=(0, 0)):
    """Clicks the point (from origin) of the window: the pointer moved there, a moment for the
    program to see it hover, then the button."""
    xdotool("mousemove", "--window", str(window), str(origin[0] + point[0]),
            str(origin[1] + point[1]), env=env)
    time.sleep(0.2)
    xdotool("click", "1", env=env)


def wait_until(condition, program, timeout):
    """True once condition() holds (asked every 0.1 s); False after timeout, or once the program
    has ended without it. A loaded machine answers late: the tests wait on what they look for,
    not for a time."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return True
        if program.poll() is not None:
            return condition()
        time.sleep(0.1)
    return condition()


def start_window_manager(env):
    """openbox on the virtual display, once it manages windows; None where none is installed."""
    if shutil.which("openbox") is None:
        print("no window manager installed (openbox): windows without frames", flush=True)
        return None
    manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.time() + 15
    while time.time() < deadline:
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True)
        if "window id" in found.stdout:
            return manager
        time.sleep(0.1)
    print("the window manager did not start", flush=True)
    return manager


def geometry(window, env):
    """(x, y, width, height) of a window's client area, from xwininfo."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=env, capture_output=True,
                          text=True).stdout
    values = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        match = re.search(re.escape(key) + r":\s+(-?\d+)", info)
        values[key] = int(match.group(1)) if match else None
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
            values["Height"])


def largest_child(window, env):
    """The largest X window inside a window (a plug-in's editor inside its host's window); None
    without a child."""
    tree = subprocess.run(["xwininfo", "-children", "-id", str(window)], env=env,
                          capture_output=True, text=True).stdout
    children = re.findall(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)[+-]", tree.split("child", 1)[-1],
                          re.MULTILINE)
    if not children:
        return None
    return int(max(children, key=lambda child: int(child[1]) * int(child[2]))[0], 16)


class Picture:
    """Pixels as rows of (red, green, blue) bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def row(self, y):
        return self.rgb[y * self.width * 3:(y + 1) * self.width * 3]


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage, up to the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def _xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def capture(env, area):
    """The screen's pixels in area (x, y, width, height) as a Picture, as a person sees them;
    None when the display or the area cannot be read. Reads 24-bit displays (xvfb's)."""
    x, y, width, height = area
    x11 = _xlib()
    connection = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not connection:
        return None
    try:
        image = x11.XGetImage(connection, x11.XDefaultRootWindow(connection), x, y, width, height,
                              0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return None
        head = image.contents
        try:
            if head.bits_per_pixel != 32 or head.red_mask != 0xFF0000:
                return None
            stride = head.bytes_per_line
            raw = ctypes.string_at(head.data, stride * height)
        finally:
            # The pixels, then the structure (what XDestroyImage does).
            x11.XFree(head.data)
            x11.XFree(image)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = raw[row * stride:row * stride + width * 4]
            start = row * width * 3
            for channel, offset in ((0, 2), (1, 1), (2, 0)):
                rgb[start + channel:start + width * 3:3] = line[offset::4]
        return Picture(width, height, bytes(rgb))
    finally:
        x11.XCloseDisplay(connection)


def write_png(picture, path):
    """Writes the picture as an 8-bit RGB PNG file."""
    raw = b"".join(b"\x00" + picture.row(y) for y in range(picture.height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                   + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


# A person at a program's windows: its menus, JUCE's file choosers and their "New Folder"
# prompts (the window scripts of the stand-alone program and of the DAW).

class StepFailed(Exception):
    """A step a person could not take (a window that did not show, or stayed)."""


class Person:
    """A person at the program's windows: menus, choosers and their "New Folder" prompts."""

    def __init__(self, env, program, editor, scale):
        self.env, self.program, self.editor, self.scale = env, program, editor, scale

    def alive(self):
        if self.program.poll() is not None:
            raise StepFailed("the program ended (status %s)" % self.program.returncode)

    def shown(self, title):
        """The id of a visible window whose title matches the regular expression; None."""
        found = xdotool("search", "--onlyvisible", "--name", title, env=self.env)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def wait_shown(self, title, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.alive()
            window = self.shown(title)
            if window:
                time.sleep(0.3)  # a window takes clicks a moment after it shows
                return window
            time.sleep(0.1)
        raise StepFailed("no window '%s' showed" % title)

    def wait_gone(self, title, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.alive()
            if not self.shown(title):
                return
            time.sleep(0.1)
        raise StepFailed("the window '%s' stays" % title)

    def wait_window_gone(self, window, title, timeout=10):
        """Waits until the window of that id is gone (another of the same title may show)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.alive()
            found = xdotool("search", "--onlyvisible", "--name", title, env=self.env)
            if window not in found.stdout.split():
                return
            time.sleep(0.1)
        raise StepFailed("the window '%s' stays" % title)

    def confirm_notice(self, title):
        """Clicks the "Ok" of the notice of that title at its bottom right, and waits until it
        is gone."""
        notice = self.wait_shown(title)
        width, height = self.size(notice)
        self.click(notice, width - width * 60 // 360, height - height * 16 // 150)
        self.wait_gone(title)

    def size(self, window):
        shell = xdotool("getwindowgeometry", "--shell", window, env=self.env).stdout
        values = dict(re.findall(r"(\w+)=(\d+)", shell))
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def click(self, window, x, y):
        xdotool("mousemove", "--window", window, str(x), str(y), "sleep", "0.15", "click", "1",
                env=self.env)

    def keys(self, *keys):
        for key in keys:
            xdotool("key", key, env=self.env)
            time.sleep(0.15)

    def type(self, text):
        xdotool("type", "--delay", "20", text, env=self.env)

    def click_editor(self, point):
        self.click(self.editor, int(point[0] * self.scale), int(point[1] * self.scale))

    def pick(self, button, *keys):
        """Opens the menu of the editor's button (clicked again when no menu showed), then
        presses the keys in it."""
        for _ in range(3):
            self.click_editor(button)
            if wait_until(lambda: self.shown("^menu$"), self.program, 5):
                break
        else:
            raise StepFailed("the menu at %s did not open" % (button,))
        time.sleep(0.5)
        self.keys(*keys)

    # A chooser's buttons sit on its bottom edge: "New Folder" at the left, "Cancel" and the
    # action at the right, its file box above them; the prompt's field and buttons are placed
    # from its centre.
    def prompt(self, chooser):
        for _ in range(3):
            width, height = self.size(chooser)
            self.click(chooser, 65, height - 25)
            try:
                return self.wait_shown("^New Folder$", 5)
            except StepFailed:
                self.alive()
        raise StepFailed("no \"New Folder\" prompt showed")

    def cancel_prompt(self, prompt):
        width, height = self.size(prompt)
        self.click(prompt, width // 2 + 52, height - 19)
        self.wait_gone("^New Folder$")

    def new_folder(self, chooser, name):
        prompt = self.prompt(chooser)
        width, height = self.size(prompt)
        self.click(prompt, width // 2, height * 98 // 176)
        self.type(name)
        self.keys("Return")
        self.wait_gone("^New Folder$")

    def type_file(self, chooser, text, confirmations=1):
        width, height = self.size(chooser)
        self.click(chooser, width // 2, height - 62)
        self.keys("ctrl+a")
        self.type(text)
        for _ in range(confirmations):
            self.keys("Return")
            time.sleep(0.3)

    def save(self, chooser):
        width, height = self.size(chooser)
        self.click(chooser, width - 54, height - 25)

    def cancel(self, chooser):
        width, height = self.size(chooser)
        self.click(chooser, width - 142, height - 25)


def chain(start, prefix, rounds):
    """The folders prefix1 ... prefix<rounds> inside one another, from the first found under
    start; the last of them, None when the chain is not all there."""
    first = None
    for folder, names, _ in os.walk(start):
        if prefix + "1" in names:
            first = os.path.join(folder, prefix + "1")
            break
    if first is None:
        return None
    folder = first
    for index in range(2, rounds + 1):
        folder = os.path.join(folder, "%s%d" % (prefix, index))
        if not os.path.isdir(folder):
            return None
    return folder
