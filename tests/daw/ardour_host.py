"""Ardour as the host of the DAW test scripts: a test home with the product's bundle installed,
Ardour's scanner, its Lua session tool running scripts/session.lua, and the plug-in's log.

Each script runs in a work folder of its own (make_env): the home (~/.vst3, Ardour's
configuration and scripts), the plug-in's data folder (TARNIX_DATA_DIR) and the session; its JACK
server has a name of its own (stop ends it and removes the folder). The checks collect their
failures in FAILURES, and verdict turns them into the script's exit status. Everything runs on
the calling thread.
"""

import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def verdict(success):
    """The script's exit status: 1, the failures counted, when a check failed; else 0, success
    printed."""
    if FAILURES:
        print("%d failure(s)" % len(FAILURES))
        return 1
    print(success)
    return 0


def stop(jack, work):
    """Ends the script's JACK server and removes its work folder."""
    jack.terminate()
    jack.wait(timeout=10)
    shutil.rmtree(work, ignore_errors=True)


def make_env(work, keep_display):
    """The environment of Ardour's processes: the test's home, data folder and JACK server; the
    display only where the script drives windows."""
    env = dict(os.environ)
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)
    if not keep_display:
        env.pop("DISPLAY", None)
    env.update(HOME=os.path.join(work, "home"), TARNIX_DAW_WORK=work,
               TARNIX_DATA_DIR=os.path.join(work, "data"),
               JACK_DEFAULT_SERVER="tarnix-ardour-%d" % os.getpid())
    return env


def install(bundle, scanner, env):
    """Installs the bundle in the test home's ~/.vst3 and the test's Lua plug-ins in Ardour's
    script folder, then has Ardour's own VST3 scanner index the bundle, as Ardour does before it
    offers a plug-in."""
    home = env["HOME"]
    os.makedirs(os.path.join(home, ".vst3"))
    os.symlink(os.path.abspath(bundle), os.path.join(home, ".vst3", "Tarnix3.vst3"))
    scripts = os.path.join(home, ".config", "ardour7", "scripts")
    os.makedirs(scripts)
    for name in ("check_notes.lua", "check_level.lua"):
        shutil.copy(os.path.join(HERE, "scripts", name), scripts)
    # The scanner is a program of Ardour's own, beside its libraries.
    scan_env = dict(env, LD_LIBRARY_PATH=os.path.dirname(os.path.realpath(scanner)))
    scan = subprocess.run([scanner, "-f", os.path.join(home, ".vst3", "Tarnix3.vst3")],
                          env=scan_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=60)
    scanned = scan.stdout.decode(errors="replace")
    if not check(scan.returncode == 0 and "Found Plugin: Tarnix3" in scanned,
                 "Ardour's scanner finds Tarnix3 (status %d)" % scan.returncode):
        print(scanned[-3000:])


def run_phase(phase, lua_session, env):
    """Runs session.lua in a new Ardour process; returns its status and its "daw:" lines, split,
    and its whole output."""
    phase_env = dict(env, TARNIX_DAW_PHASE=phase)
    try:
        done = subprocess.run([lua_session, os.path.join(HERE, "scripts", "session.lua")],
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
