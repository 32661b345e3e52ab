#!/usr/bin/env python3
"""Tarnix3's main window at the editor's size, start after start, on a busy machine.

    tarnix3_window_starts.py --tarnix3 <program> --bundle <Tarnix3.vst3> [--starts 30]
                             [--busy 4] [--screenshots <folder>]

Run under a virtual X display (xvfb-run) with openbox. Starts a JACK server of its own (the
program plays on it) and `--busy` loops that keep as many cores busy, then starts the program
`--starts` times: the first start, and every tenth, in an empty data folder (the settings dialog
opens over the window; the run is ended by SIGTERM), the others on the saved JACK device, each
ended by the window manager's close as a person's click on the title bar's cross. After each
start the window's client area must be the editor's size (the largest window inside it) within
15 s of the window showing, and stay so. A window that does not is kept as a picture in the
screenshots folder ("tarnix3-window-start-<n>.png").

Prints one line per start and "<n> of <starts> starts at the editor's size"; exit status 0 when
every start was.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
from desktop import (capture, geometry, largest_child, start_window_manager,  # noqa: E402
                     wait_for_window, write_png)
from jack_server import start_jack, stop_jack  # noqa: E402

SETTLE_SECONDS = 15.0
# Once at the editor's size, the window is watched this long more: a size that came and went
# is no better than one that never came.
HOLD_SECONDS = 2.0


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def sizes(window, env):
    """(client area, editor) geometries; the editor is None while the window holds none."""
    editor = largest_child(window, env)
    return geometry(window, env), geometry(editor, env) if editor else None


def at_editor_size(client, editor):
    return editor is not None and None not in client and client[2:] == editor[2:] and \
        client[2] > 200


def watch(window, env, program):
    """(True, sizes) once the window held the editor's size for HOLD_SECONDS, (False, the last
    sizes seen) when it did not within SETTLE_SECONDS."""
    deadline = time.monotonic() + SETTLE_SECONDS
    held_since = None
    client, editor = sizes(window, env)
    while time.monotonic() < deadline and program.poll() is None:
        client, editor = sizes(window, env)
        if at_editor_size(client, editor):
            held_since = held_since or time.monotonic()
            if time.monotonic() - held_since >= HOLD_SECONDS:
                return True, (client, editor)
        else:
            held_since = None
        time.sleep(0.2)
    return False, (client, editor)


def end(program, window, env, first):
    """SIGTERM for a first start (its modal dialog runs), else the window manager's close."""
    if first or window is None:
        program.send_signal(signal.SIGTERM)
    else:
        subprocess.run(["wmctrl", "-i", "-c", str(window)], env=env, capture_output=True)
    try:
        return program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
        return "killed"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnix3", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--starts", type=int, default=30)
    parser.add_argument("--busy", type=int, default=4)
    parser.add_argument("--screenshots", default=None)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarnix3-starts-")
    env = dict(os.environ)
    env["JACK_DEFAULT_SERVER"] = "tarnix3-starts-%d" % os.getpid()
    env["TARNIX_TEST_WORK"] = work
    screenshots = args.screenshots or os.path.join(work, "screenshots")
    window_manager = start_window_manager(env)
    jack = start_jack(env, 256)
    busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
    good = 0
    failures = []
    data = None
    try:
        for start in range(1, args.starts + 1):
            first = start % 10 == 1
            if first:
                data = os.path.join(work, "data-%d" % start)
                product = os.path.join(data, "Meridane", "Tarnix3")
                write(os.path.join(product, "log.conf"), "init debug\nexit debug\ngui notice\n")
            run_env = dict(env, TARNIX_DATA_DIR=data)
            if not first:
                write(os.path.join(data, "Meridane", "Tarnix3", "tmp", "standalone.pref"),
                      '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                      '  <VALUE name="AudioDeviceOutputType" val="JACK"/>\n'
                      '  <VALUE name="AudioDeviceOutputName" val="system"/>\n</PROPERTIES>\n')
            began = time.monotonic()
            program = subprocess.Popen([args.tarnix3, "--plugin-path", args.bundle,
                                        "--dead-line", "120"], env=run_env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            found = wait_for_window("Tarnix3", run_env, program, timeout=90)
            window = found[0] if found else None
            if window is None:
                held, seen = False, (None, None)
            else:
                held, seen = watch(window, run_env, program)
            if not held and window is not None and None not in seen[0]:
                picture = capture(run_env, seen[0])
                if picture is not None:
                    os.makedirs(screenshots, exist_ok=True)
                    write_png(picture, os.path.join(screenshots,
                                                    "tarnix3-window-start-%d.png" % start))
            status = end(program, window, run_env, first)
            print("start %d (%s): %s, window %s, editor %s, %.1f s, status %s"
                  % (start, "first" if first else "restart",
                     "at the editor's size" if held else "NOT at the editor's size",
                     seen[0], seen[1], time.monotonic() - began, status), flush=True)
            if held:
                good += 1
            else:
                failures.append(start)
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
        if window_manager is not None:
            window_manager.terminate()
        stop_jack(jack)
    print("%d of %d starts at the editor's size" % (good, args.starts), flush=True)
    if failures:
        print("FAIL: starts %s not at the editor's size; logs kept in %s" % (failures, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
