#!/usr/bin/env python3
"""Tarnix3 in a real DAW: Ardour's Lua session tool, without a window, on a JACK server of its own.

    tarnix_in_ardour.py --bundle <Tarnix3.vst3> --lua-session <ardour7-lua>
                        --scanner <ardour-vst3-scanner>

Ardour's VST3 scanner indexes the bundle (installed in a test home's ~/.vst3) as Ardour does
before it offers a plug-in. Then, in one Ardour process (scripts/session.lua, phase "create"):
a session with a MIDI track whose chords (scripts/check_notes.lua) play into Tarnix3, its output
measured (scripts/check_level.lua): sound, and not one sample that is not finite; five
parameters set to 0.25 through the host, and the session saved. Ardour's own copy of the
parameter values is then taken out of the saved session (and the five controls' values changed
to 0.9), so that only the plug-in's state holds them. In a second process (phase "reopen"):
the session loaded, the five values read back from the restored plug-in, and the chords sound
again. Both processes end with status 0, the plug-in wrote nothing on their outputs, and its
log (in its own file) holds no error. A third process loads the session once more with the
plug-in's state damaged inside it: Ardour ends with status 0, the plug-in logs that it cannot
read the state, and the chords sound, finite.
Exit status 0 when everything holds; the failures are printed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from jack_server import start_jack  # noqa: E402

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def run_phase(phase, args, env):
    """Runs session.lua in a new Ardour process; returns its status and its "daw:" lines, split."""
    phase_env = dict(env, TARNIX_DAW_PHASE=phase)
    try:
        done = subprocess.run([args.lua_session, os.path.join(HERE, "scripts", "session.lua")],
                              env=phase_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120)
    except subprocess.TimeoutExpired as expired:
        check(False, "%s: Ardour did not end within 120 s" % phase)
        return None, [], (expired.stdout or b"").decode(errors="replace")
    output = done.stdout.decode(errors="replace")
    lines = [line[len("daw: "):].split() for line in output.splitlines()
             if line.startswith("daw: ")]
    for words in lines:
        print("%s: %s" % (phase, " ".join(words)), flush=True)
    return done.returncode, lines, output


def check_level(phase, lines):
    levels = [words for words in lines if words[0] == "level"]
    if not check(len(levels) == 1, "%s: the track's output was measured" % phase):
        return
    peak, non_finite, blocks = float(levels[0][1]), int(levels[0][2]), int(levels[0][3])
    check(blocks > 100, "%s: Ardour processed the track (%d blocks in 2 s)" % (phase, blocks))
    check(peak > 0.01, "%s: the chords sound (largest sample %.4f)" % (phase, peak))
    check(peak < 4.0, "%s: the chords stay in range (largest sample %.4f)" % (phase, peak))
    check(non_finite == 0, "%s: every sample is finite (%d were not)" % (phase, non_finite))


def plugin_log(env, outputs):
    """Checks that the plug-in wrote nothing on the host's outputs and logged into its own file;
    returns the error lines of that file."""
    for output in outputs:
        ours = [line for line in output.splitlines() if line.startswith("[LOG] ")]
        check(not ours, "the plug-in writes nothing on Ardour's outputs (%s)" % ours[:3])
    log = os.path.join(env["TARNIX_DATA_DIR"], "Meridane", "Tarnix3", "Tarnix3.log")
    try:
        with open(log, errors="replace") as file:
            lines = file.read().splitlines()
    except OSError:
        lines = []
    check(lines, "the plug-in logs into its own file (%s)" % log)
    # An error line's text goes on in the lines after it, up to the next line of the log.
    errors = []
    for index, line in enumerate(lines):
        if "| error" in line:
            rest = lines[index + 1:index + 4]
            ends = [n for n, text in enumerate(rest) if text.startswith("[LOG] ")]
            errors.append(" ".join([line] + rest[:ends[0] if ends else len(rest)]))
    return errors


def damage_state(session_file):
    """Overwrites the start of the plug-in's own state inside the saved session's chunk (past the
    chunk's 48-byte header, so that Ardour still finds the state and hands it over), as a
    damaged disk or a careless edit would; returns whether it found the chunk."""
    try:
        with open(session_file) as file:
            text = file.read()
    except OSError:
        return False
    damaged, count = re.subn(r"<chunk>([A-Za-z0-9+/]{64})[A-Za-z0-9+/]{200}",
                             r"<chunk>\g<1>" + "QUJD" * 50, text, count=1)
    with open(session_file, "w") as file:
        file.write(damaged)
    return count == 1


def forget_hosts_copy(session_file, parameters):
    """Takes Ardour's own copy of the plug-in's parameter values out of the saved session (its
    list of values, and for the given parameters its controls' values, set to 0.9), so that the
    values a reload finds can only come from the plug-in's state; returns how many it changed."""
    try:
        with open(session_file) as file:
            text = file.read()
    except OSError:
        return 0
    start = text.rfind("<Processor ", 0, text.find('type="vst3"'))
    end = text.find("</Processor>", start)
    if start < 0 or end < 0:
        return 0
    plugin = text[start:end]
    values = re.compile(r'\s*<Port id="\d+" value="[^"]*"/>')
    changed = len(values.findall(plugin))
    plugin = values.sub("", plugin)
    for index in parameters:
        control = re.compile(r'(<Controllable [^>]*value=")[^"]*(" parameter="%d")' % index)
        plugin, count = control.subn(r"\g<1>0.9\2", plugin)
        changed += count
    with open(session_file, "w") as file:
        file.write(text[:start] + plugin + text[end:])
    return changed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--lua-session", required=True)
    parser.add_argument("--scanner", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarnix-ardour-")
    home = os.path.join(work, "home")
    env = dict(os.environ)
    for name in ("DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)
    env.update(HOME=home, TARNIX_DAW_WORK=work, TARNIX_DATA_DIR=os.path.join(work, "data"),
               JACK_DEFAULT_SERVER="tarnix-ardour-%d" % os.getpid())
    os.makedirs(os.path.join(home, ".vst3"))
    os.symlink(os.path.abspath(args.bundle), os.path.join(home, ".vst3", "Tarnix3.vst3"))
    scripts = os.path.join(home, ".config", "ardour7", "scripts")
    os.makedirs(scripts)
    for name in ("check_notes.lua", "check_level.lua"):
        shutil.copy(os.path.join(HERE, "scripts", name), scripts)

    # The scanner is a program of Ardour's own, beside its libraries.
    scan_env = dict(env, LD_LIBRARY_PATH=os.path.dirname(os.path.realpath(args.scanner)))
    scan = subprocess.run([args.scanner, "-f", os.path.join(home, ".vst3", "Tarnix3.vst3")],
                          env=scan_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=60)
    scanned = scan.stdout.decode(errors="replace")
    if not check(scan.returncode == 0 and "Found Plugin: Tarnix3" in scanned,
                 "Ardour's scanner finds Tarnix3 (status %d)" % scan.returncode):
        print(scanned[-3000:])

    jack = start_jack(env, 256)
    try:
        status, lines, output = run_phase("create", args, env)
        outputs = [output]
        words = [line[0] for line in lines]
        check(status == 0, "create: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "create: Ardour instantiates Tarnix3")
        check_level("create", lines)
        counts = [int(line[1]) for line in lines if line[0] == "parameters"]
        check(counts and counts[0] > 100, "create: Ardour sees the plug-in's parameters")
        settings = [line for line in lines if line[0] == "set"]
        check(len(settings) == 5, "create: five parameters set (%d)" % len(settings))
        for line in settings:
            check(abs(float(line[2]) - 0.25) < 1e-3,
                  "create: parameter %s reads back as set (%s)" % (line[1], line[2]))
        if not check("saved" in words, "create: the session is saved"):
            print(output[-3000:])
        changed = forget_hosts_copy(os.path.join(work, "session", "check.ardour"),
                                    [int(line[1]) for line in settings])
        check(changed > 100, "the saved session holds the host's copy of the parameters (%d "
              "values)" % changed)

        status, lines, output = run_phase("reopen", args, env)
        words = [line[0] for line in lines]
        check(status == 0, "reopen: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "reopen: the session brings Tarnix3 back")
        kept = [line for line in lines if line[0] == "kept"]
        check(len(kept) == len(settings), "reopen: every parameter set was read back")
        for line in kept:
            check(abs(float(line[2]) - float(line[3])) < 1e-4,
                  "reopen: parameter %s kept its value (saved %s, now %s)" % tuple(line[1:4]))
        check_level("reopen", lines)
        if not check("reopened" in words, "reopen: the script ran to its end"):
            print(output[-3000:])
        errors = plugin_log(env, outputs + [output])
        check(not errors, "the plug-in's log has no error:\n%s" % "\n".join(errors[:10]))

        # The same session with the plug-in's state damaged: Ardour goes on, the plug-in says
        # why it refused the state, and it plays.
        check(damage_state(os.path.join(work, "session", "check.ardour")),
              "the saved session holds the plug-in's state")
        status, lines, output = run_phase("damaged", args, env)
        words = [line[0] for line in lines]
        check(status == 0, "damaged: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "damaged: the session brings Tarnix3 back")
        check_level("damaged", lines)
        check("reopened" in words, "damaged: the script ran to its end")
        refused = [line for line in plugin_log(env, [output])[len(errors):]
                   if "Preset archive unreadable" in line]
        check(refused, "damaged: the plug-in logs that it cannot read the state")
    finally:
        jack.terminate()
        jack.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)

    if FAILURES:
        print("%d failure(s)" % len(FAILURES))
        return 1
    print("Tarnix3 plays, saves and reopens in Ardour")
    return 0


if __name__ == "__main__":
    sys.exit(main())
