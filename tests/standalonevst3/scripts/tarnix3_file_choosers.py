#!/usr/bin/env python3
"""Every file chooser of the product's editor in Tarnix3, as a person meets it under openbox.

    tarnix3_file_choosers.py --tarnix3 <program> --bundle <Tarnix3.vst3> [--rounds 10]
                             [--screenshots <folder>]

Run under a virtual X display (xvfb-run). Starts a JACK server of its own and the program on it,
in a fresh data folder and a fresh home folder, shows the preset browser, then through the
editor's menus and the choosers' windows (xdotool):

1. "Export Preset..." (the preset bar's settings menu): its "New Folder" prompt cancelled (no
   folder made), then "New Folder" --rounds times, a name typed into the prompt and confirmed
   each time: every folder is made and the chooser goes into it, and "Save" writes the archive
   in the last one.
2. "Import...": cancelled (nothing imported), then the archive's path typed into its file box:
   the library holds one preset more, in a pack of its own, and a notice says which ("Ok"
   clicked).
3. "Export Bank" of that pack, from the folder of the last export: "New Folder" --rounds times,
   the bank saved in the last folder.
4. The MIDI configurations' "Export Current Config", from the home folder: "New Folder" --rounds
   times, a file name typed, the configuration written in the last folder; "Import Config" of
   that file: no refusal.
5. "Export Preset..." again, its "New Folder" prompt left open, and the main window closed by
   the window manager (as the title bar's cross): the program ends at once with status 0 and
   its state saved.

The program must live through every step; a picture of the screen is kept in the screenshots
folder when a step fails ("tarnix3-file-choosers-failed.png"). Exit status 0 when everything
holds; the failures are printed. Where the system's chooser (zenity, kdialog) would show in
place of JUCE's, nothing is run: exit status 77 (skipped).
"""

import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
from desktop import (Person, StepFailed, capture, chain, geometry,  # noqa: E402
                     largest_child, start_window_manager, wait_for_window, wait_until, write_png,
                     xdotool)
from jack_server import start_jack, stop_jack  # noqa: E402

FAILURES = []
# The editor's controls at 1x: the top bar's "Browse" toggle and MIDI configurations' menu
# button, and the preset bar's settings button (right of the results in the browser).
GRID = 8
BROWSE = (40 * GRID + 36, 24)
MIDI_MENU = (1280 - 34 * GRID + 12 * GRID + 11, 24)
SETTINGS = (8 + 33 * GRID + 76 * GRID + 48, 56 + GRID + 12)
FACTORY_PRESETS = 57
# The exit status of a run that did not test (ctest's SKIP_RETURN_CODE).
SKIPPED = 77


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def library_presets(data):
    """The library's number of presets once no update runs; None while one runs."""
    try:
        database = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "Meridane", "Presets",
                                                                    "db.db3"),
                                   uri=True, timeout=1)
        try:
            updating = database.execute(
                "SELECT value FROM Status WHERE name = 'DBUpdate'").fetchone()
            count = database.execute("SELECT COUNT(*) FROM Preset_Id").fetchone()
        finally:
            database.close()
    except sqlite3.Error:
        return None
    if updating is None or str(updating[0]) != "0":
        return None
    return count[0]


def files_in(folder):
    return sorted(name for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)))


def choosers(person, home, data, rounds):
    """Steps 1 to 4; raises StepFailed at the first step that cannot go on."""
    def new_folders(chooser, prefix):
        for index in range(1, rounds + 1):
            person.new_folder(chooser, "%s%d" % (prefix, index))

    # 1. "Export Preset...": a prompt cancelled, then the new folders, the archive in the last.
    person.pick(SETTINGS, "Down", "Down", "Down", "Down", "Return")
    chooser = person.wait_shown("^Export Preset")
    person.cancel_prompt(person.prompt(chooser))
    new_folders(chooser, "p")
    person.save(chooser)
    person.wait_gone("^Export Preset")
    folders = sorted(name for name in os.listdir(home)
                     if os.path.isdir(os.path.join(home, name)) and not name.startswith("."))
    check(folders == ["p1"], "the cancelled prompt made no folder: %s" % folders)
    preset_folder = chain(home, "p", rounds)
    if not check(preset_folder, "the preset export made its %d folders" % rounds):
        raise StepFailed("no folders of the preset export")
    archives = files_in(preset_folder)
    if not check(len(archives) == 1, "the archive is in the last new folder: %s" % archives):
        raise StepFailed("no archive")
    archive = os.path.join(preset_folder, archives[0])
    print("preset export: %s" % archive, flush=True)

    # 2. "Import...": cancelled, then the archive's path typed.
    person.pick(SETTINGS, "Down", "Down", "Down", "Return")
    person.cancel(person.wait_shown("^Import Presets"))
    person.wait_gone("^Import Presets")
    time.sleep(0.5)
    check(library_presets(data) == FACTORY_PRESETS, "the cancelled import imported nothing (%s)"
          % library_presets(data))
    person.pick(SETTINGS, "Down", "Down", "Down", "Return")
    chooser = person.wait_shown("^Import Presets")
    person.type_file(chooser, archive, confirmations=2)
    # The import says where the preset went, in a notice titled as the chooser.
    person.wait_window_gone(chooser, "^Import Presets")
    person.confirm_notice("^Import Presets")
    check(wait_until(lambda: library_presets(data) == FACTORY_PRESETS + 1, person.program, 20),
          "the import added the preset (%s)" % library_presets(data))

    # 3. "Export Bank" of the imported pack, from the folder of the last export.
    person.pick(SETTINGS, "Down", "Down", "Down", "Down", "Down", "Right")
    time.sleep(0.5)
    person.keys("Return")
    chooser = person.wait_shown("^Export Bank")
    new_folders(chooser, "b")
    person.save(chooser)
    person.wait_gone("^Export Bank")
    bank_folder = chain(preset_folder, "b", rounds)
    check(bank_folder and len(files_in(bank_folder)) == 1,
          "the bank export made its %d folders, the bank in the last (%s)" % (rounds, bank_folder))

    # 4. The MIDI configuration exported into new folders, then imported from there.
    person.pick(MIDI_MENU, "Down", "Down", "Down", "Down", "Return")
    chooser = person.wait_shown("^Export MIDI")
    new_folders(chooser, "m")
    person.type_file(chooser, "exported.prefmidi.xml")
    person.wait_gone("^Export MIDI")
    midi_folder = chain(home, "m", rounds)
    configuration = os.path.join(midi_folder or home, "exported.prefmidi.xml")
    if not check(os.path.isfile(configuration),
                 "the MIDI configuration export made its %d folders, the file in the last (%s)"
                 % (rounds, configuration)):
        raise StepFailed("no exported MIDI configuration")
    person.pick(MIDI_MENU, "Down", "Down", "Down", "Return")
    person.type_file(person.wait_shown("^Import MIDI"), configuration, confirmations=2)
    person.wait_gone("^Import MIDI")
    time.sleep(0.5)
    check(not person.shown("^Import Config$"), "the exported MIDI configuration was imported")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnix3", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--screenshots", default=None)
    args = parser.parse_args()
    if shutil.which("zenity") or shutil.which("kdialog"):
        print("skipped: the system's chooser (zenity, kdialog) shows instead of JUCE's")
        return SKIPPED

    work = tempfile.mkdtemp(prefix="tarnix3-choosers-")
    home = os.path.join(work, "home")
    data = os.path.join(work, "data")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, TARNIX_DATA_DIR=data, TARNIX_TEST_WORK=work,
               TARNIX_DESKTOP_DIR=os.path.join(work, "desktop"),
               JACK_DEFAULT_SERVER="tarnix3-choosers-%d" % os.getpid())
    state = os.path.join(data, "Meridane", "Tarnix3", "tmp")
    write(os.path.join(state, "standalone.pref"),
          '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
          '  <VALUE name="AudioDeviceOutputType" val="JACK"/>\n'
          '  <VALUE name="AudioDeviceOutputName" val="system"/>\n</PROPERTIES>\n')
    screenshots = args.screenshots or os.path.join(work, "screenshots")
    window_manager = start_window_manager(env)
    jack = start_jack(env, 256)
    program = subprocess.Popen([args.tarnix3, "--plugin-path", args.bundle, "--dead-line", "600"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    began = time.time()
    try:
        found = wait_for_window("Tarnix3", env, program, timeout=90)
        editor = None
        if check(found, "the main window shows"):
            main_window = found[0]
            wait_until(lambda: largest_child(main_window, env), program, 30)
            editor = largest_child(main_window, env)
        if check(editor, "the editor shows in the main window"):
            width = geometry(editor, env)[2] or 1280
            person = Person(env, program, str(editor), max(1, round(width / 1280)))
            check(wait_until(lambda: library_presets(data) == FACTORY_PRESETS, program, 90),
                  "the library is indexed (%s presets)" % library_presets(data))
            person.click_editor(BROWSE)
            time.sleep(1)
            try:
                choosers(person, home, data, args.rounds)
                # 5. The main window closed while a chooser and its prompt show.
                person.pick(SETTINGS, "Down", "Down", "Down", "Down", "Return")
                person.prompt(person.wait_shown("^Export Preset"))
                saved = os.path.join(state, "lastpresetp.pref")
                before = os.path.getmtime(saved) if os.path.exists(saved) else 0
                closed = time.time()
                subprocess.run(["wmctrl", "-i", "-c", main_window], env=env,
                               capture_output=True)
                try:
                    status = program.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    status = "still running"
                check(status == 0, "the main window closed while a chooser and its prompt "
                      "showed ends the program with status 0 (%s, %.1f s after the close)"
                      % (status, time.time() - closed))
                check(os.path.exists(saved) and os.path.getmtime(saved) > before,
                      "the state was saved as the program ended")
            except StepFailed as failure:
                check(False, str(failure))
    finally:
        if FAILURES:
            picture = capture(env, (0, 0, 1920, 1200))
            if picture is not None:
                os.makedirs(screenshots, exist_ok=True)
                write_png(picture, os.path.join(screenshots, "tarnix3-file-choosers-failed.png"))
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        if window_manager is not None:
            window_manager.terminate()
        stop_jack(jack)
    print("%.0f s, %d failures" % (time.time() - began, len(FAILURES)), flush=True)
    if FAILURES:
        print("logs kept in " + work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
