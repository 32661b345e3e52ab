#!/usr/bin/env python3
"""Tarnix3's editor in a real DAW: Ardour's own window, under a window manager, while the host's
automation moves a parameter.

    tarnix_editor_in_ardour.py --bundle <Tarnix3.vst3> --lua-session <ardour7-lua>
                               --scanner <ardour-vst3-scanner> --ardour <ardour>
                               --screenshots <folder>

Run under a virtual X display (xvfb-run), with openbox. Ardour's scanner indexes the bundle; its
Lua session tool makes a session whose MIDI track plays chords into Tarnix3 (scripts/session.lua,
phase "create") and automates the filter's cutoff on the timeline (phase "automate"). The saved
session is marked to show the plug-in's own editor when it opens, and Ardour's configuration in
the test home connects it to the test's JACK server without asking. Then Ardour itself opens the
session:

1. The plug-in's editor shows in Ardour's plug-in window, painted (its picture is written to
   the screenshots folder as "ardour-editor.png").
2. Transport stopped, the chords playing: the keyboard strip at the editor's foot moves (the
   keys the chords light), nothing in the sections above it (the top bar's CPU meter may).
3. Space on Ardour's main window rolls the transport: the host plays the cutoff's automation into
   the plug-in, and the editor's sections follow it (the cutoff knob), for a few seconds of
   automation with the editor open ("ardour-editor-rolling.png").
4. Space stops it. The editor is closed and opened again ten times, closed by the window
   manager (wmctrl -c, as the title bar's close) and by Ardour itself (a double-click on the
   plug-in in the mixer strip, which also opens it), half of them with the transport rolling:
   Ardour lives through every close (a plug-in's X error reaches Ardour's handler, which ends
   it), the window goes and comes back painted; a picture of the session after the last close
   ("ardour-after-closes.png").
5. In the editor, a click on Browse opens the preset browser; a click in its
   search field and "pad" typed show the factory's pads (typing reaches the plug-in under
   Ardour and the window manager); a click on the first loads "Choir Pad"
   ("ardour-editor-browser.png").
6. Ctrl+S saves the session with the editor open, Ctrl+Q quits Ardour with the
   editor still open: status 0, the saved session holds the plug-in's state, with the preset
   picked, and its open window.
7. Ardour opens the saved session again: the editor shows at once, the session is not marked
   modified, the editor's top bar shows the preset picked ("ardour-editor-reopened.png"). Browse
   again, and the browser's "Export Preset..." chooser: its "New Folder" prompt cancelled, ten
   new folders made one inside another and the preset saved in the last, the chooser opened
   again and cancelled; Ardour lives through it all. Saved and quit again, status 0.
Throughout, the plug-in writes nothing on Ardour's outputs and its own log holds no error.
Exit status 0 when everything holds; the failures are printed.
"""

import argparse
import base64
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from ardour_host import (FAILURES, JackServer, allow_core_file, check,  # noqa: E402
                         core_folder, install, make_env, plugin_log, run_ardour_process,
                         run_phase, stop, verdict)
from desktop import (Person, StepFailed, capture, chain, click_in, geometry,  # noqa: E402
                     largest_child, start_window_manager, wait_for_window, wait_until,
                     windows_named, write_png, xdotool)

# The editor closed and opened again, by the window manager and by Ardour, a second half of the
# times with the transport rolling.
CLOSES = 10
# Where the editor's window is put while the mixer is shown: beside the mixer strip, whose
# plug-in entry opens and closes it.
EDITOR_BESIDE_MIXER = (600, 40)
# Double-clicks on the plug-in's entry before Ardour is taken not to open or close the editor.
ARDOUR_ATTEMPTS = 3

EDITOR_TITLE = re.escape("Synth: Tarnix3 (by Meridane) [VST3]")
MAIN_TITLE = r"\*?check - Ardour"
# The editor's sections, between its top bar (whose CPU meter moves with the machine's load) and
# its keyboard strip (whose keys light with the chords), as parts of the plug-in window's height
# (Ardour's bar, the top bar and the keys: each about a tenth).
SECTIONS = (0.1, 0.8)
# Points of the editor at 1x (from its top-left corner), from the skin: the top bar's Browse
# button, the browser's search field and the first row of its results.
BROWSE_BUTTON = (356, 24)
SEARCH_FIELD = (555, 106)
FIRST_RESULT = (347, 176)
# The preset bar's settings button, right of the browser's results, and the keys in its menu
# to "Export Preset..."; the folders "New Folder" makes in its chooser.
SETTINGS_BUTTON = (8 + 33 * 8 + 76 * 8 + 48, 56 + 8 + 12)
EXPORT_PRESET_KEYS = ("Down", "Down", "Down", "Down", "Return")
NEW_FOLDERS = 10
# The text inside the top bar's preset box, as (x, y, width, height) in the editor at 1x.
PRESET_NAME = (440, 16, 304, 16)
# The plug-in's reports of engine values dropped for the editor, its queues full.
OUTPUT_QUEUE_FULL = ("mMessageOutputQueue full", "No more space available in the parameter "
                     "output queue")
# Typed into the search: the factory's pads, of which the first by name.
SEARCH = "pad"
FIRST_PAD = "Choir Pad"

# Ardour's own settings in a new home: connect to the running JACK server at start (without its
# audio and MIDI setup dialog), and no warning about the locked-memory limit.
ARDOUR_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device=""
               sample-rate="48000" buffer-size="256" n-periods="0" input-latency="0"
               output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0"
               midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""
ARDOUR_INSTANT = """<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <no-memory-warning/>
</instant>
"""


def configure_ardour(env):
    folder = os.path.join(env["HOME"], ".config", "ardour7")
    # Ardour's mark of a home it has run in before: no first-run wizard.
    open(os.path.join(folder, ".a7"), "w").close()
    with open(os.path.join(folder, "config"), "w") as file:
        file.write(ARDOUR_CONFIG)
    with open(os.path.join(folder, "instant.xml"), "w") as file:
        file.write(ARDOUR_INSTANT)


def show_editor_on_open(session_file):
    """Marks the plug-in's window open in the saved session, as Ardour keeps it when a person
    leaves the editor open; returns whether the track and the plug-in were found."""
    tree = ElementTree.parse(session_file)
    root = tree.getroot()
    route = root.find(".//Route[@name='Synth']")
    plugin = route.find(".//Processor[@name='Tarnix3']") if route is not None else None
    if plugin is None:
        return False
    extra = root.find("Extra")
    if extra is None:
        extra = ElementTree.SubElement(root, "Extra")
    ui = extra.find("UI")
    if ui is None:
        ui = ElementTree.SubElement(extra, "UI")
    ElementTree.SubElement(ui, "Window", {
        "name": "P-%s-%s" % (route.get("id"), plugin.get("id")), "visible": "1",
        "custom-ui": "1", "x-off": "20", "y-off": "20"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    return True


def sections_of(area):
    """The editor's sections inside the plug-in window's area: their top and bottom rows (of the
    area) and their own area on the screen."""
    top, bottom = (int(area[3] * part) for part in SECTIONS)
    return top, bottom, (area[0], area[1] + top, area[2], bottom - top)


def changed_rows(first, second):
    """The rows of two pictures of one size that differ."""
    return [y for y in range(first.height) if first.row(y) != second.row(y)]


def watch(area, env, seconds):
    """Pictures of the area every 0.25 s for that long; the rows (of the area) that changed from
    one picture to the next, and the last picture."""
    rows = set()
    last = capture(env, area)
    deadline = time.time() + seconds
    while last is not None and time.time() < deadline:
        time.sleep(0.25)
        picture = capture(env, area)
        if picture is None:
            break
        rows.update(changed_rows(last, picture))
        last = picture
    return rows, last


def painted(area, env):
    """Whether the area shows a picture (many colours), not an empty or black window."""
    picture = capture(env, area)
    if picture is None:
        return False
    colours = {picture.rgb[at:at + 3] for at in range(0, len(picture.rgb), 3 * 97)}
    return len(colours) > 40


def differs(area, before, env):
    now = capture(env, area)
    return now is not None and now.rgb != before.rgb


def changes(area, before, env, program, timeout=10):
    """Whether the area's picture differs from before within timeout; waits until it has stayed
    the same for half a second (the editor has done what it was asked), at most timeout."""
    if not wait_until(lambda: differs(area, before, env), program, timeout):
        return False
    last = capture(env, area)
    deadline = time.time() + timeout
    while time.time() < deadline:
        time.sleep(0.5)
        now = capture(env, area)
        if now is None or now.rgb == last.rgb:
            break
        last = now
    return True


def unchanging(area, env, seconds=0.6):
    """Whether the area's picture stays the same for that long."""
    before = capture(env, area)
    time.sleep(seconds)
    return before is not None and not differs(area, before, env)


def modified(path):
    """The file's modification time; None while it cannot be read."""
    try:
        return os.path.getmtime(path)
    except OSError:
        return None


def preset_name(editor, env):
    """The picture of the preset's name in the editor's top bar; None without it."""
    view = largest_child(editor, env)
    if view is None:
        return None
    x, y = geometry(view, env)[:2]
    return capture(env, (x + PRESET_NAME[0], y + PRESET_NAME[1]) + PRESET_NAME[2:])


def browse(editor, env, program, screenshots):
    """The preset browser with the mouse and the keyboard: Browse, the search typed, the first
    result clicked. Returns the picture of the preset's name then shown (None when a step
    failed)."""
    view = largest_child(editor, env)
    if not check(view, "the editor's own window is inside Ardour's"):
        return None
    shown = preset_name(editor, env)
    area = sections_of(geometry(editor, env))[2]
    before = capture(env, area)
    click_in(view, BROWSE_BUTTON, env)
    if not check(changes(area, before, env, program), "Browse opens the preset browser"):
        return None
    click_in(view, SEARCH_FIELD, env)
    before = capture(env, area)
    xdotool("type", "--delay", "80", SEARCH, env=env)
    if not check(changes(area, before, env, program),
                 "typing into the browser's search field shows in the editor"):
        return None
    before = capture(env, area)
    click_in(view, FIRST_RESULT, env)
    check(changes(area, before, env, program), "a click on the first result loads it")
    write_png(capture(env, geometry(editor, env)),
              os.path.join(screenshots, "ardour-editor-browser.png"))
    picked = preset_name(editor, env)
    check(picked is not None and shown is not None and picked.rgb != shown.rgb,
          "the top bar shows the preset picked")
    return picked


def press(window, key, env):
    xdotool("windowactivate", "--sync", window, env=env)
    xdotool("key", "--clearmodifiers", key, env=env)


def press_until(window, key, env, program, condition, timeout):
    """Presses the key on the window and waits until condition() holds; a key lost on a loaded
    display (nothing happened in timeout) is pressed once more. Whether it held."""
    for attempt in range(2):
        press(window, key, env)
        if wait_until(condition, program, timeout):
            return True
        if program.poll() is not None:
            return False
        print("nothing followed %s in %d s: pressed once more" % (key, timeout), flush=True)
    return False


def shown_editor(ardour, env, what):
    """The plug-in's window and Ardour's main window once the editor is painted in the first;
    None when they do not show."""
    editor = wait_for_window(EDITOR_TITLE, env, ardour, timeout=90)
    main = wait_for_window(MAIN_TITLE, env, ardour, timeout=30)
    if not check(editor and main, "%s: Ardour shows its window and the plug-in's editor" % what):
        return None
    area = geometry(editor[0], env)
    check(area[2] >= 800 and area[3] >= 600,
          "%s: the editor's window has the editor's size (%s x %s)" % ((what,) + area[2:]))
    if not check(wait_until(lambda: painted(area, env), ardour, 30),
                 "%s: the editor is painted in Ardour's window" % what):
        return None
    # The pointer off the editor: nothing hovered.
    xdotool("mousemove", "0", "0", env=env)
    return editor[0], main[0], area


def plugin_entry(env):
    """The middle of the plug-in's entry in the mixer strip (its processor box lists the chords'
    Lua plug-in, Tarnix3 and the level's Lua plug-in, each a band of the plug-in colour); None
    when it is not found. Looked for in the strip's column of the maximised main window."""
    x = 410
    column = capture(env, (x, 150, 1, 250))
    if column is None:
        return None
    bands = []
    for y in range(column.height):
        red, green, blue = column.rgb[3 * y:3 * y + 3]
        # A plug-in's entry (the Lua plug-ins' and Tarnix3's, selected or not), not the fader's.
        if red >= 70 and red - green >= 25 and red - blue >= 25:
            if bands and bands[-1][1] == y - 1:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    bands = [band for band in bands if band[1] - band[0] >= 8]
    if len(bands) < 3:
        return None
    return x, 150 + (bands[1][0] + bands[1][1]) // 2


def editor_gone(env):
    return not windows_named(EDITOR_TITLE, env, visible=True)


def close_and_open(ardour, main, env, screenshots):
    """Closes the editor and opens it again CLOSES times, by the window manager's close and by
    Ardour's own (the plug-in's entry in the mixer strip, double-clicked), the second half with
    the transport rolling; Ardour must live through each. Returns the editor's window, open
    again, or None."""
    def beside_mixer():
        found = windows_named(EDITOR_TITLE, env, visible=True)
        if found:
            subprocess.run(["wmctrl", "-i", "-r", found[0], "-e",
                            "0,%d,%d,-1,-1" % EDITOR_BESIDE_MIXER], env=env)
        return found[0] if found else None

    editor = beside_mixer()
    xdotool("windowactivate", "--sync", main, env=env)
    subprocess.run(["wmctrl", "-i", "-r", main, "-b", "add,maximized_vert,maximized_horz"],
                   env=env)
    press(main, "alt+m", env)
    if not check(wait_until(lambda: plugin_entry(env) is not None, ardour, 10),
                 "the mixer shows the plug-in's entry in the track's strip"):
        write_png(capture(env, geometry(main, env)),
                  os.path.join(screenshots, "ardour-mixer-without-entry.png"))
        return None
    entry = plugin_entry(env)

    def double_click():
        xdotool("mousemove", str(entry[0]), str(entry[1]), env=env)
        time.sleep(0.2)
        xdotool("click", "--repeat", "2", "--delay", "80", "1", env=env)

    def by_ardour(condition, timeout, what):
        """Double-clicks the plug-in's entry until condition holds (Ardour toggles the editor's
        window: it raises a window it finds partly covered, a tooltip over it say, rather than
        hiding it, and a loaded machine can part the two clicks); True once it holds, False
        after ATTEMPTS double-clicks or once Ardour has ended."""
        for attempt in range(ARDOUR_ATTEMPTS):
            double_click()
            if wait_until(condition, ardour, timeout / ARDOUR_ATTEMPTS):
                return True
            if ardour.poll() is not None:
                return False
            print("%s: the editor's window unchanged after double-click %d" % (what, attempt + 1),
                  flush=True)
            write_png(capture(env, geometry(main, env)),
                      os.path.join(screenshots, "ardour-double-click-%d.png" % (attempt + 1)))
        return False

    for index in range(CLOSES):
        rolling = index >= CLOSES // 2
        by = "Ardour" if index % 2 else "the window manager"
        what = "close %d of %d (by %s%s)" % (index + 1, CLOSES, by,
                                             ", transport rolling" if rolling else "")
        if rolling and index == CLOSES // 2:
            press(main, "space", env)
        if by == "Ardour":
            closed = by_ardour(lambda: editor_gone(env), 15, what)
        else:
            subprocess.run(["wmctrl", "-c", "Synth: Tarnix3"], env=env)
            closed = wait_until(lambda: editor_gone(env), ardour, 15)
        # Ardour reads the X error at its next round trip: it must still be there a moment on.
        alive = not wait_until(lambda: ardour.poll() is not None, ardour, 1.0)
        if not check(closed and alive and ardour.poll() is None,
                     "%s: the editor's window goes and Ardour lives (status %s)"
                     % (what, ardour.returncode)):
            return None
        if index == CLOSES - 1:
            press(main, "space", env)
            write_png(capture(env, geometry(main, env)),
                      os.path.join(screenshots, "ardour-after-closes.png"))
        if not check(by_ardour(lambda: not editor_gone(env), 20, what),
                     "%s: the plug-in's entry opens the editor again" % what):
            return None
        editor = beside_mixer()
        area = geometry(editor, env)
        if not check(wait_until(lambda: painted(area, env), ardour, 20),
                     "%s: the editor opened again is painted" % what):
            return None
    return editor


def save_and_quit(ardour, main, env, session_file, what):
    """Ctrl+S, then Ctrl+Q on Ardour's main window, the editor still open."""
    saved = modified(session_file)
    check(press_until(main, "ctrl+s", env, ardour,
                      lambda: modified(session_file) not in (saved, None), 15),
          "%s: Ardour saves the session with the editor open" % what)
    press_until(main, "ctrl+q", env, ardour, lambda: ardour.poll() is not None, 30)
    try:
        status = ardour.wait(timeout=30)
    except subprocess.TimeoutExpired:
        status = None
        print("windows left: %s" % [xdotool("getwindowname", window, env=env).stdout.strip()
                                    for window in windows_named(".*", env, visible=True)])
    check(status == 0, "%s: Ardour quits with the editor open, status 0 (got %s)"
          % (what, status))


def export_into_new_folders(editor, env, ardour):
    """The browser's "Export Preset..." chooser as a person uses it inside Ardour: its "New
    Folder" prompt cancelled, then NEW_FOLDERS folders made one inside another and the preset
    saved in the last; then the chooser opened again and cancelled. Ardour lives through it all
    (the prompt's first paint once ended the stand-alone program)."""
    view = largest_child(editor, env)
    if not check(view, "the editor's own window is inside Ardour's"):
        return
    person = Person(env, ardour, str(view), 1)
    try:
        person.pick(SETTINGS_BUTTON, *EXPORT_PRESET_KEYS)
        chooser = person.wait_shown("^Export Preset")
        person.cancel_prompt(person.prompt(chooser))
        for index in range(1, NEW_FOLDERS + 1):
            person.new_folder(chooser, "ardour%d" % index)
        person.save(chooser)
        person.wait_gone("^Export Preset")
        person.pick(SETTINGS_BUTTON, *EXPORT_PRESET_KEYS)
        person.cancel(person.wait_shown("^Export Preset"))
        person.wait_gone("^Export Preset")
    except StepFailed as failure:
        check(False, "the export chooser in Ardour: %s" % failure)
        return
    last = chain(env["HOME"], "ardour", NEW_FOLDERS)
    check(last is not None and os.listdir(last),
          "the export chooser in Ardour made its %d new folders and saved the preset in the "
          "last (%s)" % (NEW_FOLDERS, last))


def drive(ardour, env, session_file, screenshots, seen):
    """The editor watched, the transport rolled, a preset picked in the browser (its name's
    picture kept in seen), the session saved and Ardour quit."""
    shown = shown_editor(ardour, env, "first opening")
    if shown is None:
        return
    editor, main, area = shown
    top, bottom, sections = sections_of(area)
    rows, picture = watch(area, env, 2.0)
    write_png(picture, os.path.join(screenshots, "ardour-editor.png"))
    check([y for y in rows if y >= bottom], "the chords light the editor's keys (transport "
          "stopped)")
    moved = sorted(y for y in rows if top <= y < bottom)
    check(not moved, "transport stopped, nothing in the editor's sections is repainted "
          "differently (rows %s)" % moved[:5])

    # The automation moves the cutoff knob: the sections change once the transport rolls, and
    # stay still once it stops.
    still = capture(env, sections)
    press_until(main, "space", env, ardour, lambda: differs(sections, still, env), 5)
    rows, picture = watch(area, env, 3.0)
    write_png(picture, os.path.join(screenshots, "ardour-editor-rolling.png"))
    check(any(top <= y < bottom for y in rows),
          "the editor follows the host's automation while the transport rolls")
    # More of the automation with the editor open.
    check(not wait_until(lambda: False, ardour, 5.0) and ardour.poll() is None,
          "Ardour plays the automation with the editor open")
    press_until(main, "space", env, ardour, lambda: unchanging(sections, env), 5)
    editor = close_and_open(ardour, main, env, screenshots)
    if editor is None:
        return
    seen["picked"] = browse(editor, env, ardour, screenshots)
    save_and_quit(ardour, main, env, session_file, "first opening")


def reopened_unmodified(main, env, ardour):
    """A session saved with the editor open opens unmodified: once the editor is painted, and
    for a few seconds after, Ardour's title marks no change ("*"); a plug-in that sends the
    host edits while it applies the state the host gave would mark it."""
    wait_until(lambda: False, ardour, 3.0)
    title = xdotool("getwindowname", main, env=env).stdout.strip()
    check(not title.startswith("*"), "reopened: the session is not marked modified (%r)" % title)


def reopen(ardour, env, session_file, screenshots, seen):
    """The saved session opened again: the editor shows at once, with the preset picked."""
    shown = shown_editor(ardour, env, "reopened")
    if shown is None:
        return
    editor, main, area = shown
    reopened_unmodified(main, env, ardour)
    picked = seen.get("picked")
    check(picked is not None and wait_until(
        lambda: getattr(preset_name(editor, env), "rgb", None) == picked.rgb, ardour, 20),
          "reopened: the editor's top bar shows the preset picked before")
    write_png(capture(env, area), os.path.join(screenshots, "ardour-editor-reopened.png"))
    view = largest_child(editor, env)
    sections = sections_of(geometry(editor, env))[2]
    before = capture(env, sections)
    if view:
        click_in(view, BROWSE_BUTTON, env)
    if check(view and changes(sections, before, env, ardour),
             "reopened: Browse opens the preset browser"):
        export_into_new_folders(editor, env, ardour)
    save_and_quit(ardour, main, env, session_file, "reopened")


def run_ardour(args, jack, session_file, steps, seen):
    """Ardour opens the session, the editor showing, and steps drive it (run_ardour_process);
    returns its output."""
    env = jack.env
    output_path = os.path.join(env["TARNIX_DAW_WORK"], "ardour.txt")

    def run():
        with open(output_path, "wb") as output:
            ardour = subprocess.Popen([args.ardour, "--no-splash", "--no-announcements",
                                       session_file], env=env, stdout=output,
                                      stderr=subprocess.STDOUT, cwd=core_folder(env),
                                      preexec_fn=allow_core_file)
        try:
            steps(ardour, env, session_file, args.screenshots, seen)
        finally:
            if ardour.poll() is None:
                ardour.kill()
                ardour.wait()
        with open(output_path, errors="replace") as file:
            return ardour.returncode, file.read()

    output = run_ardour_process(run, jack, "Ardour")[1]
    if FAILURES:
        print(output[-3000:])
    return output


def check_saved(session_file):
    with open(session_file) as file:
        text = file.read()
    chunk = re.search(r"<chunk>([A-Za-z0-9+/=]{200,})</chunk>", text)
    if check(chunk, "the session saved with the editor open holds the plug-in's state"):
        check(FIRST_PAD.encode() in base64.b64decode(chunk.group(1)),
              "the saved state holds the preset picked in the browser (%s)" % FIRST_PAD)
    check(re.search(r'<Window name="P-[^"]*" visible="1"', text),
          "the session saved with the editor open keeps its window open")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--lua-session", required=True)
    parser.add_argument("--scanner", required=True)
    parser.add_argument("--ardour", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    os.makedirs(args.screenshots, exist_ok=True)

    work = tempfile.mkdtemp(prefix="tarnix-ardour-editor-")
    env = make_env(work, keep_display=True)
    install(args.bundle, args.scanner, env)
    configure_ardour(env)
    session_file = os.path.join(work, "session", "check.ardour")

    jack = JackServer(env)
    manager = None
    try:
        outputs = []
        for phase, last in (("create", "saved"), ("automate", "saved")):
            status, lines, output = run_phase(phase, args.lua_session, jack)
            outputs.append(output)
            if not check(status == 0 and [last] in lines,
                         "%s: Ardour's session tool ends with the session saved" % phase):
                print(output[-3000:])
                return 1
        automated = [line for line in lines if line[0] == "automated"]
        check(automated and int(automated[0][1]) >= 0 and int(automated[0][2]) > 100,
              "the cutoff is automated on the timeline (%s)" % automated)
        check(show_editor_on_open(session_file), "the session holds the track and the plug-in")

        manager = start_window_manager(env)
        seen = {}
        outputs.append(run_ardour(args, jack, session_file, drive, seen))
        check_saved(session_file)
        outputs.append(run_ardour(args, jack, session_file, reopen, seen))
        # Engine values for the editor dropped while Ardour's GUI thread falls behind (its run
        # loop drains them) are reported as errors; an overloaded machine makes them, and they
        # are no fault: the others count.
        errors = [line for line in plugin_log(env, outputs)
                  if not any(overflow in line for overflow in OUTPUT_QUEUE_FULL)]
        check(not errors, "the plug-in's log has no error:\n%s" % "\n".join(errors[:10]))
    finally:
        if manager is not None:
            manager.terminate()
            manager.wait(timeout=10)
        stop(jack)
    return verdict("Tarnix3's editor shows, follows the automation and quits with Ardour")


if __name__ == "__main__":
    sys.exit(main())
