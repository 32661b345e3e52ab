"""A virtual X display as a person's desktop, for the test scripts that drive real windows.

Run under xvfb-run (env["DISPLAY"] names its display). start_window_manager brings openbox up;
xdotool, windows_named, wait_for_window and wait_until find windows and wait on them; click_in
clicks a point of a window as a person does; geometry gives a window's place on the screen,
largest_child the window inside (a plug-in's editor inside its host's window), capture the
pixels of a part of the screen, write_png a picture for a person to look at. Everything runs on
the calling thread.
"""

import ctypes
import ctypes.util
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
