#!/usr/bin/env python3
"""Tarnix3 from the outside: the real program with the real bundle, on a JACK server of its own.

    tarnix3_end_to_end.py --tarnix3 <program> --bundle <Tarnix3.vst3> --probe <Tarnix3Probe>
                          [--screenshots <folder>] [--only jack-without-server]

Run under a virtual X display (xvfb-run), with a window manager (openbox) when one is
installed. Starts `jackd -d dummy -r 48000 -p 128` under a server name of this run's own
(JACK_DEFAULT_SERVER), in a fresh user data folder, then:

0. A first start in an empty data folder (no ALSA device opens here, the JACK server runs): the
   settings dialog opens once, tells which device did not open; JACK chosen in it with the mouse
   and "OK" (the program's own JACK MIDI input is on from the first start: nothing ticked): no
   second dialog, and the probe's note, sent to "Tarnix3 MIDI:midi_in", plays at 440 Hz without
   a restart. Ctrl+Q then quits with status 0, the state saved. The console got one line (where
   the log is) and no log line; the log went to the program's own file. The JACK MIDI input
   unticked in the next start's dialog stays off: the start after that hears nothing from it.

1. Tarnix3 --dead-line 5 on the saved JACK device with its JACK MIDI input enabled: the probe
   sends CC 74 (mapped to the filter cutoff) and note 69 to the program's MIDI port and measures
   the program's output: 440 Hz within 0.5 Hz. Exit status 0; the log shows the device line,
   "Processor Connecte au device audio" and "save succeeded".
2. A second run without the controller: the cutoff of the first run is restored from the state
   pair (the saved states of both runs hold the same cutoff, not the default); Ctrl+',' opens
   "Audio MIDI Settings" once (a second Ctrl+',' opens no second one), and the dead-line still
   ends the program while that dialog runs.
3. Where ALSA's JACK plug-in is installed, an ALSA device of a test-only ALSA configuration
   (~/.asoundrc of a test home) routed to the probe: 440 Hz within 0.5 Hz too.
4. A first start (no preference file) whose devices all fail (no JACK server under that name):
   the settings dialog opens at once and the dead-line ends the program all the same, with
   exit status 0.
   The dialog closed (Escape), no second one opens.
5. The main window as window tools and JACK see it: "_NET_WM_NAME" is "Tarnix3", the client area
   is the editor's size under the window manager's frame (at 1x and at 2x), the JACK client is "Tarnix3" and a
   second instance gets JACK's suffix; SIGTERM and SIGINT end the instances with status 0 and
   their states saved. Ctrl+',' over the editor at 1x and at 2x: at 2x the settings dialog is
   drawn twice as large, following the editor (pictures in the folder of --screenshots).
6. (Alone, with "--only jack-without-server": no JACK server at all.) JACK chosen in the
   settings dialog with no JACK server under the run's name: the dialog's
   error line says which device did not open and why ("No audio output device found (JACK): no
   JACK server named ... is running"; its picture in the screenshots folder as
   "tarnix3-jack-without-server.png"), "OK" closes it; the next start opens the dialog with the
   same words (picture "tarnix3-jack-without-server-next-start.png") and its log keeps
   "Impossible de se connecter au device audio".
Between runs 2 and 3, "--valgrind-test" without a dead-line: the program ends at once with
status 0, before the plug-in's state files are written again.
A program that cannot load its plug-in exits with a non-zero status.
Exit status 0 when everything holds; the failures are printed.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
from desktop import (capture, click_in, geometry, largest_child,  # noqa: E402
                     start_window_manager, wait_for_window, wait_until, windows_named,
                     write_png, xdotool)
from jack_server import start_jack, stop_jack  # noqa: E402

CUTOFF_ID = "26"
ALSA_JACK_PLUGIN = "/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_jack.so"
ALSA_DEVICE = "Tarnix Test Output"
DEFAULT_CUTOFF = 0.5
FAILURES = []
# The log of the program's latest run, shown once with the first failure that follows it (CI
# keeps no files).
LATEST_LOG = {"text": "", "shown": True}


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, flush=True)
        if not LATEST_LOG["shown"]:
            LATEST_LOG["shown"] = True
            # The resource search's lists of folders tried are left out.
            lines = [line for line in LATEST_LOG["text"].splitlines()
                     if line.strip() and not line.startswith(("/", "bitmap/"))]
            print("--- the end of that run's log ---\n%s\n---" % "\n".join(lines[-40:]),
                  flush=True)
    return condition


LOG_FILE = "Tarnix3-standalone.log"
# The settings panel inside the dialog's window (its border, title bar and margins), and the
# panel's controls (the panel's own layout): centres in panel pixels.
PANEL_ORIGIN = (11, 32)
DEVICE_TYPES = (195, 30)
FIRST_MIDI_ROW = (140, 270)
OK_BUTTON = (150, 347)
# Without any MIDI input (no JACK server, no system input) the panel has no MIDI list.
OK_BUTTON_WITHOUT_MIDI = (150, 272)
# The dialog's window at 1x: the panel (300 wide) with its margins and the window's border. Over
# an editor at 2x the dialog is drawn twice as large, and so are its points.
DIALOG_WIDTH_1X = 322


def dialog_scale(dialog, env):
    """How much larger than at 1x the dialog is drawn (the editor's scale), to the nearest half."""
    width = geometry(dialog, env)[2] or DIALOG_WIDTH_1X
    return max(1.0, round(2.0 * width / DIALOG_WIDTH_1X) / 2.0)


def scaled(point, scale):
    return (int(point[0] * scale), int(point[1] * scale))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def prefs_xml(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PROPERTIES>"]
    for name, value in values.items():
        lines.append('  <VALUE name="%s" val="%s"/>' % (name, value))
    lines.append("</PROPERTIES>")
    return "\n".join(lines) + "\n"


def product_folder(env):
    return os.path.join(env["TARNIX_DATA_DIR"], "Meridane", "Tarnix3")


def read(path):
    try:
        with open(path, errors="replace") as file:
            return file.read()
    except OSError:
        return ""


def run_tarnix3(args, env, dead_line, probe_args=None, while_running=None, probe_first=False,
                options=()):
    """Runs the program; returns (exit status, log, probe output): the log is the program's own
    log file of that run (emptied before), and what the console got is LATEST_LOG["console"].
    The probe starts after the program, or before it (probe_first) when the program's device
    connects to the probe. A dead_line of None gives no "--dead-line"; options follow the
    others."""
    program_log = os.path.join(product_folder(env), LOG_FILE)
    if os.path.exists(program_log):
        os.remove(program_log)
    log_path = os.path.join(env["TARNIX_TEST_WORK"], "tarnix3-%d.log" % time.time_ns())
    with open(log_path, "w") as log:
        probe = None
        if probe_args is not None and probe_first:
            probe = subprocess.Popen([args.probe, "jack", "20"] + probe_args, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            time.sleep(0.5)
        command = [args.tarnix3, "--plugin-path", args.bundle]
        if dead_line is not None:
            command += ["--dead-line", str(dead_line)]
        program = subprocess.Popen(command + list(options), env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
        probe_output = ""
        try:
            if probe is not None:
                probe_output = probe.communicate(timeout=60)[0]
            elif probe_args is not None:
                probe = subprocess.run([args.probe, "jack", "20"] + probe_args, env=env,
                                       capture_output=True, text=True, timeout=60)
                probe_output = probe.stdout + probe.stderr
            if while_running is not None:
                while_running(program)
        except subprocess.TimeoutExpired as error:
            # A helper that hung is no reason to take the program's own ending from it.
            print("timed out while the program ran: %s" % error, flush=True)
        try:
            status = program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            program.send_signal(signal.SIGKILL)
            program.wait()
            status = "killed"
    console = read(log_path)
    text = read(program_log)
    LATEST_LOG.update(text=text + console, console=console, shown=False)
    return status, text, probe_output


def measured_run(label, *args, **kwargs):
    """run_tarnix3, once more when every window of the probe's measure held a late cycle, or
    when late cycles bent the figure (a machine too busy for it to mean anything)."""
    result = run_tarnix3(*args, **kwargs)
    if "clean=0" in result[2] or bent_by_xruns(result[2]):
        print("%s: late cycles bent the measure, run again: %s"
              % (label, result[2].strip()), flush=True)
        result = run_tarnix3(*args, **kwargs)
    return result


def pitch_of(probe_output):
    match = re.search(r"pitch=([0-9.eE+-]+)", probe_output)
    return float(match.group(1)) if match else None


def bent_by_xruns(probe_output):
    """True when a measurement is off 440 Hz while the JACK server reported late cycles: on a
    loaded machine the dummy driver drops or repeats cycles, which bends the pitch measured."""
    pitch = pitch_of(probe_output)
    xruns = re.search(r"xruns=([0-9]+)", probe_output)
    return (pitch is None or abs(pitch - 440.0) > 0.5) and xruns is not None and \
        int(xruns.group(1)) > 0


def saved_cutoff(args, env, folder):
    result = subprocess.run([args.probe, "state", args.bundle,
                             os.path.join(folder, "lastpresetp.pref"),
                             os.path.join(folder, "lastpresetc.pref"), CUTOFF_ID],
                            env=env, capture_output=True, text=True, timeout=60)
    match = re.search(r"value=([0-9.eE+-]+)", result.stdout)
    if not match:
        print("the state probe found no value (status %s):\n%s%s"
              % (result.returncode, result.stdout, result.stderr[-3000:]), flush=True)
    return float(match.group(1)) if match else None


def settings_dialogs(env):
    return windows_named("Audio MIDI Settings", env)


def press_preferences_twice(env, program):
    """Ctrl+',' on the main window with the pointer over the plug-in's editor, twice; the number
    of settings dialogs after each."""
    window = wait_for_window("Tarnix3", env, program)
    if not check(window, "the main window appears"):
        return
    # Keys reach it once it shows.
    wait_until(lambda: window[0] in windows_named("Tarnix3", env, visible=True), program, 10)
    xdotool("mousemove", "--window", window[0], "20", "20", env=env)
    xdotool("windowfocus", window[0], env=env)
    counts = []
    for _ in range(2):
        xdotool("key", "--clearmodifiers", "ctrl+comma", env=env)
        wait_until(lambda: settings_dialogs(env), program, 10)
        time.sleep(0.3)
        counts.append(len(settings_dialogs(env)))
    check(counts == [1, 1], "Ctrl+',' opens one settings dialog, twice pressed: %s" % counts)


def jack_ports(env):
    return subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout.split()


def check_console(label):
    """One line on the console of a run without errors: where the log is."""
    lines = [line for line in LATEST_LOG.get("console", "").splitlines() if line.strip()]
    check(lines and lines[0].startswith("Tarnix3: log in "),
          "%s: the console's first line tells where the log is: %s" % (label, lines[:1]))
    check(len(lines) == 1, "%s: nothing else on the console: %s" % (label, lines[1:6]))


def first_start(args, env):
    """An empty data folder, the JACK server running: the dialog opens once; JACK and the JACK
    MIDI input chosen in it play at once; Ctrl+Q quits with the state saved."""
    first = dict(env, TARNIX_DATA_DIR=os.path.join(env["TARNIX_TEST_WORK"], "first-data"))
    steps = {}

    def drive(program):
        found = wait_for_window("Audio MIDI Settings", first, program)
        if not check(len(found) == 1, "the first start opens one settings dialog (%s)" % found):
            return
        dialog = found[0]
        time.sleep(0.5)
        scale = dialog_scale(dialog, first)
        origin = scaled(PANEL_ORIGIN, scale)
        # A click the dialog takes before it is ready is lost: as a person would, click again
        # when nothing dropped down.
        menu = []
        for _ in range(3):
            click_in(dialog, scaled(DEVICE_TYPES, scale), first, origin)
            menu = wait_for_window("menu", first, program, timeout=8)
            if menu or program.poll() is not None:
                break
        if not check(menu, "the device types drop down"):
            return
        click_in(menu[0], scaled((75, 30), scale), first)  # the second type: JACK
        check(wait_until(lambda: any(port.startswith("Tarnix3:") for port in jack_ports(first)),
                         program, 20), "JACK chosen, the program's JACK client shows")
        time.sleep(0.5)
        # The program's own JACK MIDI input is on from the first start: nothing to tick.
        check(wait_until(lambda: any(port.endswith(":midi_in") for port in jack_ports(first)),
                         program, 20), "the program's JACK MIDI port shows")
        click_in(dialog, scaled(OK_BUTTON, scale), first, origin)
        check(wait_until(lambda: not settings_dialogs(first), program, 20),
              "after OK no settings dialog shows (%s)" % settings_dialogs(first))
        probe = subprocess.run([args.probe, "jack", "20"], env=first, capture_output=True,
                               text=True, timeout=60)
        steps["probe"] = probe.stdout + probe.stderr
        if bent_by_xruns(steps["probe"]):
            print("first start: measured again after late cycles: %s" % steps["probe"].strip(),
                  flush=True)
            probe = subprocess.run([args.probe, "jack", "20"], env=first, capture_output=True,
                                   text=True, timeout=60)
            steps["probe"] = probe.stdout + probe.stderr
        steps["dialogs"] = settings_dialogs(first)
        window = wait_for_window("Tarnix3", first, program)
        if check(window, "the main window is there to quit"):
            xdotool("mousemove", "--window", window[0], "40", "40", env=first)
            xdotool("windowactivate", "--sync", window[0], env=first)
            steps["quit"] = time.time()
            xdotool("key", "--clearmodifiers", "ctrl+q", env=first)

    status, log, _ = run_tarnix3(args, first, 60, while_running=drive)
    ended = time.time() - steps.get("quit", 0)
    print("first start: status %s, probe: %s" % (status, steps.get("probe", "").strip()),
          flush=True)
    pitch = pitch_of(steps.get("probe", ""))
    check(pitch is not None and abs(pitch - 440.0) <= 0.5,
          "the first device chosen plays at once: 440 Hz within 0.5 Hz (measured %s)" % pitch)
    check(steps.get("dialogs") == [], "no second settings dialog opened (%s)"
          % steps.get("dialogs"))
    check(status == 0 and "quit" in steps and ended < 20,
          "Ctrl+Q ends the program with status 0 (status %s, %.1f s after the key)"
          % (status, ended))
    saved = os.path.join(product_folder(first), "tmp", "lastpresetp.pref")
    check(os.path.exists(saved), "Ctrl+Q saved the state (%s)" % saved)
    check("FIRST START" in log and ("could not be opened" in log or "No audio output" in log),
          "the log tells of the first start and which device did not open")
    prefs = read(os.path.join(product_folder(first), "tmp", "standalone.pref"))
    check('"AudioDeviceOutputType" val="JACK"' in prefs and "Tarnix3 JACK MIDI In" in prefs,
          "the choices are kept: %s" % prefs.strip()[-300:])
    check_console("first start")
    unticked_jack_input_is_kept(args, first)


def unticked_jack_input_is_kept(args, first):
    """The first start's data folder: its JACK MIDI input unticked in the settings dialog stays
    unticked at the next start, which hears nothing from that port."""
    seen = {}
    write(os.path.join(product_folder(first), "log.conf"), "init debug\n")

    def untick(program):
        window = wait_for_window("Tarnix3", first, program)
        if not check(window, "the main window appears"):
            return
        wait_until(lambda: window[0] in windows_named("Tarnix3", first, visible=True), program, 10)
        xdotool("mousemove", "--window", window[0], "20", "20", env=first)
        found = []
        for _ in range(3):
            xdotool("windowactivate", "--sync", window[0], env=first)
            xdotool("key", "--clearmodifiers", "ctrl+comma", env=first)
            found = wait_for_window("Audio MIDI Settings", first, program, timeout=8)
            if found or program.poll() is not None:
                break
        if not check(len(found) == 1, "Ctrl+',' opens the settings dialog (%s)" % found):
            return
        dialog = found[0]
        time.sleep(0.5)
        scale = dialog_scale(dialog, first)
        origin = scaled(PANEL_ORIGIN, scale)
        prefs_path = os.path.join(product_folder(first), "tmp", "standalone.pref")
        for _ in range(3):
            click_in(dialog, scaled(FIRST_MIDI_ROW, scale), first, origin)
            if wait_until(lambda: "Tarnix3 JACK MIDI In" not in read(prefs_path), program, 5):
                break
        seen["prefs"] = read(prefs_path)
        click_in(dialog, scaled(OK_BUTTON, scale), first, origin)
        wait_until(lambda: not settings_dialogs(first), program, 20)
        xdotool("mousemove", "--window", window[0], "40", "40", env=first)
        xdotool("windowactivate", "--sync", window[0], env=first)
        xdotool("key", "--clearmodifiers", "ctrl+q", env=first)

    status, _, _ = run_tarnix3(args, first, 60, while_running=untick)
    check(status == 0, "the start that unticks the JACK MIDI input ends with status 0 (%s)"
          % status)
    check('name="MidiDevice_1" val=""' in seen.get("prefs", ""),
          "unticked, the JACK MIDI input is written as not chosen: %s"
          % seen.get("prefs", "").strip()[-300:])
    status, log, probe = run_tarnix3(args, first, 12, probe_args=[])
    print("unticked JACK MIDI input: status %s, probe: %s" % (status, probe.strip()), flush=True)
    check("never heard" in probe,
          "the next start keeps the JACK MIDI input unticked: its note is not heard (%s)"
          % probe.strip())
    check("HOST MIDI device DISABLE:  Tarnix3 JACK MIDI In" in log,
          "the next start leaves the JACK MIDI input disabled")


def red_pixels(picture, rows):
    """The pixels of the error line's red in rows (first, last) of a picture."""
    count = 0
    for y in range(rows[0], min(rows[1], picture.height)):
        line = picture.row(y)
        for x in range(0, len(line), 3):
            if line[x] > 180 and line[x + 1] < 80 and line[x + 2] < 80:
                count += 1
    return count


def jack_without_server(args, env, screenshots):
    """JACK chosen with no JACK server running: the dialog says which device did not open and
    why, and so does the next start."""
    server = "tarnix3-none-%d" % os.getpid()
    data = dict(env, TARNIX_DATA_DIR=os.path.join(env["TARNIX_TEST_WORK"], "no-server-data"),
                JACK_DEFAULT_SERVER=server)
    write(os.path.join(product_folder(data), "log.conf"), "init debug\nexit debug\n")
    program_log = os.path.join(product_folder(data), LOG_FILE)
    expected = 'No audio output device found (JACK): no JACK server named "%s" is running' % server
    seen = {}

    def picture_of(dialog, name):
        """The dialog's client area as a person sees it, kept in the screenshots folder; the
        red pixels of its upper half (the error line while the panel waits)."""
        area = geometry(dialog, data)
        picture = capture(data, area) if None not in area else None
        if picture is None:
            return None
        os.makedirs(screenshots, exist_ok=True)
        write_png(picture, os.path.join(screenshots, name))
        return red_pixels(picture, (0, picture.height // 2))

    def quit_program(program):
        window = wait_for_window("Tarnix3", data, program)
        if window:
            xdotool("mousemove", "--window", window[0], "40", "40", env=data)
            xdotool("windowactivate", "--sync", window[0], env=data)
            xdotool("key", "--clearmodifiers", "ctrl+q", env=data)

    def choose_jack(program):
        found = wait_for_window("Audio MIDI Settings", data, program)
        if not check(len(found) == 1, "no device: the first start opens the dialog (%s)" % found):
            return
        dialog = found[0]
        time.sleep(0.5)
        menu = []
        for _ in range(3):
            click_in(dialog, DEVICE_TYPES, data, PANEL_ORIGIN)
            menu = wait_for_window("menu", data, program, timeout=8)
            if menu or program.poll() is not None:
                break
        if not check(menu, "the device types drop down"):
            return
        click_in(menu[0], (75, 30), data)  # the second type: JACK
        seen["told"] = wait_until(lambda: expected in read(program_log), program, 20)
        time.sleep(0.5)  # the error line painted
        seen["red"] = picture_of(dialog, "tarnix3-jack-without-server.png")
        click_in(dialog, OK_BUTTON_WITHOUT_MIDI, data, PANEL_ORIGIN)
        seen["closed"] = wait_until(lambda: not settings_dialogs(data), program, 20)
        quit_program(program)

    status, log, _ = run_tarnix3(args, data, 60, while_running=choose_jack)
    check(seen.get("told"), "JACK chosen without a server, the log says why: %s" % expected)
    check(seen.get("red"), "the dialog's error line shows it (%s red pixels)" % seen.get("red"))
    check(seen.get("closed"), "\"OK\" closes the dialog")
    check(status == 0, "the program ends with status 0 (%s)" % status)
    prefs = read(os.path.join(product_folder(data), "tmp", "standalone.pref"))
    check('"AudioDeviceOutputType" val="JACK"' in prefs, "JACK is kept: %s" % prefs.strip())

    def reopened(program):
        found = wait_for_window("Audio MIDI Settings", data, program)
        if not check(len(found) == 1, "the next start without device opens the dialog"):
            return
        time.sleep(1.0)
        seen["red again"] = picture_of(found[0], "tarnix3-jack-without-server-next-start.png")
        click_in(found[0], OK_BUTTON_WITHOUT_MIDI, data, PANEL_ORIGIN)
        wait_until(lambda: not settings_dialogs(data), program, 20)
        quit_program(program)

    status, log, _ = run_tarnix3(args, data, 60, while_running=reopened)
    check(expected in log, "the next start names JACK and why: %s" % expected)
    check("Impossible de se connecter au device audio" in log, "the log keeps the start's line")
    check(seen.get("red again"), "the next start's dialog shows it (%s red pixels)"
          % seen.get("red again"))
    check(status == 0, "the next start ends with status 0 (%s)" % status)


def settled_editor(window, env, seconds=15.0):
    """(window geometry, editor geometry or None) once the editor is in the window and the window
    has taken its size, or as they are when `seconds` have passed (a loaded machine shows the
    editor late)."""
    deadline = time.monotonic() + seconds
    while True:
        editor = largest_child(window, env)
        client = geometry(window, env)
        inner = geometry(editor, env) if editor else None
        if (inner is not None and client[2:] == inner[2:]) or time.monotonic() >= deadline:
            return client, inner
        time.sleep(0.5)


def client_area_at_2x(args, env):
    """The editor at 2x (its "Size" preference): the window's client area follows it."""
    prefs = os.path.join(product_folder(env), "tmp", "plugin.pref.xml")
    kept = read(prefs)
    write(prefs, '<?xml version="1.0" encoding="utf-8"?>\n<rootnode>\n'
          '\t<param name="Size" value="1.000000"/>\n</rootnode>\n')
    sizes = {}

    def measure(program):
        window = wait_for_window("Tarnix3", env, program)
        if window:
            sizes["window"], sizes["editor"] = settled_editor(window[0], env)

    try:
        run_tarnix3(args, env, 6, while_running=measure)
    finally:
        if kept:
            write(prefs, kept)
        else:
            os.remove(prefs)
    editor = sizes.get("editor")
    check(editor is not None and editor[2] > 2000 and sizes["window"][2:] == editor[2:],
          "at 2x the client area is the editor's size (window %s, editor %s)"
          % (sizes.get("window"), editor))


def settings_dialog_at_both_sizes(args, env):
    """The settings dialog over the editor at 1x and at 2x (the "Size" preference): at 2x it is
    drawn twice as large, as the editor is. Its pictures go to the screenshots folder."""
    prefs = os.path.join(product_folder(env), "tmp", "plugin.pref.xml")
    kept = read(prefs)
    sizes = {}
    try:
        for size in (0, 1):
            write(prefs, '<?xml version="1.0" encoding="utf-8"?>\n<rootnode>\n'
                  '\t<param name="Size" value="%d.000000"/>\n</rootnode>\n' % size)

            def open_dialog(program, size=size):
                window = wait_for_window("Tarnix3", env, program)
                if not window:
                    return
                settled_editor(window[0], env)
                xdotool("mousemove", "--window", window[0], "20", "20", env=env)
                xdotool("windowfocus", window[0], env=env)
                xdotool("key", "--clearmodifiers", "ctrl+comma", env=env)
                found = wait_for_window("Audio MIDI Settings", env, program, timeout=10)
                if not found:
                    return
                time.sleep(1.0)
                area = geometry(found[0], env)
                sizes[size] = area
                picture = capture(env, area)
                if picture is not None and args.screenshots:
                    os.makedirs(args.screenshots, exist_ok=True)
                    write_png(picture, os.path.join(args.screenshots,
                                                    "tarnix3-settings-dialog-%dx.png" % (size + 1)))

            run_tarnix3(args, env, 12, while_running=open_dialog)
    finally:
        if kept:
            write(prefs, kept)
        else:
            os.remove(prefs)
    small, large = sizes.get(0), sizes.get(1)
    print("settings dialog: at 1x %s, at 2x %s" % (small, large), flush=True)
    if check(small is not None and large is not None,
             "the settings dialog shows over the editor at 1x and 2x (%s, %s)" % (small, large)):
        check(abs(large[2] - 2 * small[2]) <= 4 and abs(large[3] - 2 * small[3]) <= 4,
              "over the 2x editor the settings dialog is drawn twice as large (1x %s, 2x %s)"
              % (small, large))


def window_and_signals(args, env):
    """The main window, the JACK client's name, two instances, SIGTERM and SIGINT."""
    results = {}
    second_log = os.path.join(env["TARNIX_TEST_WORK"], "second-instance.log")
    state = os.path.join(product_folder(env), "tmp", "lastpresetp.pref")

    def inspect(program):
        window = wait_for_window("Tarnix3", env, program)
        if not check(window, "the main window appears"):
            return
        def net_wm_name():
            return subprocess.run(["xprop", "-id", window[0], "_NET_WM_NAME"], env=env,
                                  capture_output=True, text=True).stdout

        wait_until(lambda: '"Tarnix3"' in net_wm_name(), program, 10)
        name = net_wm_name()
        check('"Tarnix3"' in name, "the window's _NET_WM_NAME is \"Tarnix3\": %s" % name.strip())
        client, inner = settled_editor(window[0], env)
        check(inner is not None and client[2:] == inner[2:],
              "the client area is the editor's size (window %s, editor %s)" % (client, inner))
        ports = jack_ports(env)
        check("Tarnix3:out_1" in ports, "the JACK client is called Tarnix3: %s" % ports)
        second = subprocess.Popen([args.tarnix3, "--plugin-path", args.bundle, "--dead-line",
                                   "60"], env=dict(env, TARNIX_LOG_OUTPUT=second_log),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while time.time() < deadline and not any(
                port.startswith("Tarnix3-") and port.endswith(":out_1") for port in ports):
            time.sleep(0.2)
            ports = jack_ports(env)
        check(any(port.startswith("Tarnix3-") and port.endswith(":out_1") for port in ports),
              "a second instance's client gets JACK's suffix: %s" % ports)
        before = os.path.getmtime(state) if os.path.exists(state) else 0
        time.sleep(1.0)
        second.send_signal(signal.SIGTERM)
        try:
            results["second"] = second.wait(timeout=30)
        except subprocess.TimeoutExpired:
            second.kill()
            results["second"] = "killed"
        results["saved by SIGTERM"] = os.path.exists(state) and os.path.getmtime(state) > before
        results["second log"] = read(second_log)
        program.send_signal(signal.SIGINT)

    status, log, _ = run_tarnix3(args, env, 60, while_running=inspect)
    check(results.get("second") == 0,
          "SIGTERM ends the second instance with status 0 (%s)" % results.get("second"))
    check(results.get("saved by SIGTERM") and "save succeeded" in results.get("second log", ""),
          "SIGTERM saved the state")
    check(status == 0, "SIGINT ends the program with status 0 (%s)" % status)
    check("save succeeded" in log, "SIGINT saved the state")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnix3", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--screenshots", default=None)
    parser.add_argument("--only", choices=["jack-without-server"], default=None)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarnix3-e2e-")
    env = dict(os.environ)
    env["JACK_DEFAULT_SERVER"] = "tarnix3-test-%d" % os.getpid()
    env["TARNIX_DATA_DIR"] = os.path.join(work, "data")
    env["TARNIX_DESKTOP_DIR"] = os.path.join(work, "desktop")
    env["TARNIX_TEST_WORK"] = work
    product = os.path.join(env["TARNIX_DATA_DIR"], "Meridane", "Tarnix3")
    state = os.path.join(product, "tmp")
    write(os.path.join(product, "log.conf"),
          "init debug\nexit debug\nprocess notice\nfakehost notice\ndescription warning\n")
    screenshots = args.screenshots or os.path.join(work, "screenshots")
    window_manager = start_window_manager(env)
    if args.only == "jack-without-server":
        try:
            jack_without_server(args, env, screenshots)
        finally:
            if window_manager is not None:
                window_manager.terminate()
            if not FAILURES:
                shutil.rmtree(work, ignore_errors=True)
            else:
                print("logs kept in " + work)
        return 1 if FAILURES else 0
    jack = start_jack(env, 128)
    try:
        first_start(args, env)

        write(os.path.join(state, "standalone.pref"), prefs_xml({
            "AudioDeviceOutputType": "JACK",
            "AudioDeviceOutputName": "system",
            "MidiDevice_1": "Tarnix3 JACK MIDI In",
        }))

        # CC 74 moves the filter cutoff (the default MIDI configuration) to 90/127.
        status, log, probe = measured_run("run 1", args, env, 5, ["--cc", "74:90"])
        print("run 1: status %s, probe: %s" % (status, probe.strip()), flush=True)
        check(status == 0, "the first run ends with status 0 (got %s)" % status)
        pitch = pitch_of(probe)
        check(pitch is not None and abs(pitch - 440.0) <= 0.5,
              "note 69 plays at 440 Hz within 0.5 Hz (measured %s)" % pitch)
        for line in ("HOST Device [type : JACK] successfully initialised",
                     "Processor Connecte au device audio", "save succeeded"):
            check(line in log, "the log shows \"%s\"" % line)
        check_console("run 1")
        first = saved_cutoff(args, env, state)
        check(first is not None and abs(first - DEFAULT_CUTOFF) > 0.05,
              "the first run saved the cutoff the controller set (%s)" % first)

        # A dead-line that leaves a loaded machine's start (the window shown after 3 to 4 s)
        # time for both key presses.
        status, log, probe = measured_run("run 2", args, env, 12, [],
                                         while_running=lambda program: press_preferences_twice(env, program))
        print("run 2: status %s, probe: %s" % (status, probe.strip()), flush=True)
        check(status == 0, "the second run ends with status 0 while its dialog runs (got %s)"
              % status)
        pitch = pitch_of(probe)
        check(pitch is not None and abs(pitch - 440.0) <= 0.5,
              "the second run plays at 440 Hz too (measured %s)" % pitch)
        second = saved_cutoff(args, env, state)
        check(second is not None and first is not None and abs(second - first) < 1e-6,
              "the second run restored the first run's cutoff (%s, then %s)" % (first, second))

        # The test mode: the dead-line timer fires at once and the program ends with status 0
        # as soon as its window and preference file are gone, leaving the plug-in's state files
        # as the last run wrote them.
        states = [os.path.join(state, name) for name in ("lastpresetp.pref", "lastpresetc.pref")]
        before = [(os.path.getmtime(path), open(path, "rb").read()) for path in states]
        time.sleep(1.1)
        started = time.monotonic()
        status, log, _ = run_tarnix3(args, env, None, options=["--valgrind-test"])
        elapsed = time.monotonic() - started
        print("test mode run: status %s in %.1f s" % (status, elapsed), flush=True)
        check(status == 0, "the test mode ends with status 0 (got %s)" % status)
        check(elapsed < 30, "the test mode ends without waiting for a dead-line (%.1f s)"
              % elapsed)
        for line in ("HOST --valgrind-test", "lauching suicide timer 0 sec", "Suicide callback"):
            check(line in log, "the test mode's log shows \"%s\"" % line)
        check("save succeeded" not in log, "the test mode saves no plug-in state")
        after = [(os.path.getmtime(path), open(path, "rb").read()) for path in states]
        check(after == before, "the test mode leaves the plug-in's state files untouched")
        check(os.path.exists(os.path.join(state, "standalone.pref")),
              "the test mode keeps the preference file")

        window_and_signals(args, env)
        client_area_at_2x(args, env)
        settings_dialog_at_both_sizes(args, env)

        if os.path.exists(ALSA_JACK_PLUGIN):
            home = os.path.join(work, "home")
            write(os.path.join(home, ".asoundrc"),
                  "pcm.tarnixtest {\n"
                  "    type jack\n"
                  "    playback_ports { 0 tarnix3-probe:in_1 }\n"
                  "    hint { show on description \"%s\" }\n"
                  "}\n" % ALSA_DEVICE)
            write(os.path.join(state, "standalone.pref"), prefs_xml({
                "AudioDeviceOutputType": "ALSA",
                "AudioDeviceOutputName": ALSA_DEVICE,
                "AudioDeviceOutputSampleRate": "48000",
                "MidiDevice_1": "Tarnix3 JACK MIDI In",
            }))
            status, log, probe = measured_run("ALSA run", args, dict(env, HOME=home), 5,
                                              ["--alsa"], probe_first=True)
            print("ALSA run: status %s, probe: %s" % (status, probe.strip()), flush=True)
            check(status == 0, "the ALSA run ends with status 0 (got %s)" % status)
            check("HOST Device [type : ALSA] successfully initialised" in log,
                  "the ALSA device opens")
            pitch = pitch_of(probe)
            check(pitch is not None and abs(pitch - 440.0) <= 0.5,
                  "note 69 plays at 440 Hz on the ALSA device (measured %s)" % pitch)
        else:
            print("ALSA run skipped: no ALSA JACK plug-in (%s)" % ALSA_JACK_PLUGIN, flush=True)

        # A first start whose devices all fail: the dialog opens at once, the dead-line ends it.
        # The dead-line leaves a slow machine's start-up (every device tried) time to show the
        # dialog before it ends the program.
        shutil.rmtree(state)
        no_server = dict(env, JACK_DEFAULT_SERVER="tarnix3-none-%d" % os.getpid())
        dialogs = []
        closed = []

        def close_and_watch(program):
            found = wait_for_window("Audio MIDI Settings", no_server, program)
            dialogs.append(found)
            if not found:
                return
            time.sleep(0.5)
            xdotool("mousemove", "--window", found[0], "100", "10", env=no_server)
            xdotool("windowactivate", "--sync", found[0], env=no_server)
            time.sleep(0.3)
            # A key that comes before the dialog has taken the focus is lost (seen on a loaded
            # machine under AddressSanitizer): as a person would, press it again.
            for _ in range(3):
                xdotool("key", "--clearmodifiers", "Escape", env=no_server)
                if wait_until(lambda: not settings_dialogs(no_server), program, 4):
                    break
            closed.append(not settings_dialogs(no_server) and program.poll() is None)
            time.sleep(2.5)
            if program.poll() is None:
                dialogs.append(settings_dialogs(no_server))

        status, log, _ = run_tarnix3(args, no_server, 25, while_running=close_and_watch)
        check(status == 0, "a start without device ends at its dead-line (status %s)" % status)
        check(dialogs and len(dialogs[0]) == 1, "the first start opens one settings dialog")
        check(closed == [True], "Escape closes the dialog")
        check(len(dialogs) == 2 and dialogs[1] == [],
              "closed, no second settings dialog opens (%s)" % dialogs)
        check("FIRST START" in log, "the log tells of the first start")
        check("could not be opened" in log or "No audio output device found" in log,
              "the log tells which device did not open")


        missing = dict(vars(args), bundle=os.path.join(work, "nowhere", "Tarnix3.vst3"))
        status, log, _ = run_tarnix3(argparse.Namespace(**missing), env, 3)
        check(status not in (0, "killed"),
              "a missing plug-in ends the program with a non-zero status (%s)" % status)
        check("HOST returning -1" in log, "the log tells why the program stops")
    finally:
        if window_manager is not None:
            window_manager.terminate()
        stop_jack(jack)
        if not FAILURES:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("logs kept in " + work)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
