"""Ardour as the host of the DAW test scripts: a test home with the product's bundle installed,
Ardour's scanner, its Lua session tool running scripts/session.lua, and the plug-in's log.

Each script runs in a work folder of its own (make_env): the home (~/.vst3, Ardour's
configuration and scripts), the plug-in's data folder (TARNIX_DATA_DIR) and the session; its JACK
server (JackServer) has a name of its own and writes its messages to jack_log (stop ends it,
prints them after a failure and removes the folder). Every process of Ardour's runs through
run_ardour_process, on a fresh server: one that crashes in Ardour's own known fault
(ARDOUR_OWN_FAULT, read from its core file with gdb) or on a thread of JACK's client library
alone (JACK_OWN_THREAD), or whose server misread its requests, runs once more, from the session
as it was; any other crash is a failure. The checks collect their failures in FAILURES, and
verdict turns them into the script's exit status. Everything runs on the calling thread.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from jack_server import start_jack  # noqa: E402

FAILURES = []
# A fault of Ardour 7.3's own, now and then, while a session loads: its process thread takes a
# change of transport master without a master (the stack holds no code of the plug-in's). A
# process that crashed there, as its core file shows, is run once more; any other crash fails.
ARDOUR_OWN_FAULT = "ARDOUR::TransportMasterManager::set_current_locked"
# Likewise a crash on a thread of JACK's client library that runs none but that library's code
# (seen once on CI while Ardour made its session, its stack libjack's alone from start_thread
# up): the plug-in makes no JACK client in a host, and no frame of its code is on that thread.
JACK_OWN_THREAD = "libjack.so"


def own_fault(site):
    """Whether the crashing thread's stack (gdb's lines) is Ardour's known fault, or JACK's
    client library alone."""
    frames = site.splitlines()
    if not frames:
        return False
    if ARDOUR_OWN_FAULT in frames[0]:
        return True
    code = [line for line in frames if "start_thread" not in line and "clone" not in line]
    return bool(code) and all(JACK_OWN_THREAD in line for line in code)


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


def jack_log(work):
    """Where the script's JACK server writes its messages."""
    return os.path.join(work, "jack.txt")


class JackServer:
    """The script's JACK server, under the name in its environment, its messages added to
    jack_log. Each process of Ardour's gets a fresh one (fresh).

    JACK's server (1.9.21) now and then, on a loaded machine, misreads the requests of one of
    Ardour's clients: it finds a request of a size it does not expect ("CheckSize error"), reads
    what follows out of step (the text of Ardour's port metadata, then zeros, as "Unknown
    request"s) and stops serving that client, whose process then hears nothing; a server that
    did so stayed unreliable for the next process. misread tells whether it happened since the
    last fresh start."""

    MISREAD = "CheckSize error"

    def __init__(self, env):
        self.env = env
        self.process = None
        self.log = jack_log(env["TARNIX_DAW_WORK"])
        self.log_start = 0

    def fresh(self):
        self.end()
        self.log_start = os.path.getsize(self.log) if os.path.exists(self.log) else 0
        self.process = start_jack(self.env, 256, self.log)

    def end(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process = None

    def misread(self):
        try:
            with open(self.log, "rb") as file:
                file.seek(self.log_start)
                return self.MISREAD.encode() in file.read()
        except OSError:
            return False


def stop(jack):
    """Ends the script's JACK server and removes its work folder; after a failure, prints what
    the server said (a client it dropped, late cycles)."""
    jack.end()
    work = jack.env["TARNIX_DAW_WORK"]
    if FAILURES:
        try:
            with open(jack_log(work), errors="replace") as file:
                print("JACK server:\n" + "".join(file.readlines()[-30:]))
        except OSError:
            pass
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


def allow_core_file():
    """In a child process before it runs Ardour: lets a crash leave a core file (where the
    system writes them to the working folder)."""
    try:
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    except (ValueError, OSError):
        pass


def core_folder(env):
    """The working folder of Ardour's processes, where their core files land."""
    folder = os.path.join(env["TARNIX_DAW_WORK"], "cores")
    os.makedirs(folder, exist_ok=True)
    return folder


def crash_site(env):
    """The top of the crashing thread's stack, from the core file a crashed process of Ardour's
    left (read with gdb, then removed); "" without one."""
    core = os.path.join(core_folder(env), "core")
    if not os.path.exists(core) or shutil.which("gdb") is None:
        return ""
    try:
        first = subprocess.run(["gdb", "-batch", "-q", "-c", core], capture_output=True,
                               text=True, timeout=120).stdout
        program = re.search(r"Core was generated by `(\S+)", first)
        stack = subprocess.run(["gdb", "-batch", "-q", "-ex", "bt 8"]
                               + ([program.group(1)] if program else []) + [core],
                               capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        stack = ""
    finally:
        os.remove(core)
    return "\n".join(line for line in stack.splitlines() if line.startswith("#"))


def ardour_own_crash(status, env, what):
    """Whether a process of Ardour's that ended with status crashed in Ardour's own known fault
    (then said); a crash elsewhere prints its stack."""
    if status != -signal.SIGSEGV:
        return False
    site = crash_site(env)
    if own_fault(site):
        print("%s: Ardour crashed in its own code, run once more:\n%s" % (what, site), flush=True)
        return True
    print("%s: Ardour crashed:\n%s" % (what, site or "(no core file)"), flush=True)
    return False


def run_ardour_process(run, jack, what):
    """Runs run(), which runs one process of Ardour's and returns its status and output, on a
    fresh JACK server; returns what it returned. After Ardour's own known fault, or when the
    server misread Ardour's requests meanwhile (JackServer), it runs once more, on another fresh
    server, with the session folder as it was before the first run and without the failures the
    first run found."""
    work = jack.env["TARNIX_DAW_WORK"]
    session = os.path.join(work, "session")
    before = os.path.join(work, "session-before")
    shutil.rmtree(before, ignore_errors=True)
    if os.path.isdir(session):
        shutil.copytree(session, before, symlinks=True)
    for attempt in range(2):
        failures = len(FAILURES)
        jack.fresh()
        status, output = run()
        if attempt > 0:
            return status, output
        if status is not None and status < 0:
            # A crash runs once more only where it is Ardour's own.
            if not ardour_own_crash(status, jack.env, what):
                return status, output
        elif jack.misread():
            print("%s: the JACK server misread Ardour's requests, run once more" % what,
                  flush=True)
        else:
            return status, output
        del FAILURES[failures:]
        shutil.rmtree(session, ignore_errors=True)
        if os.path.isdir(before):
            shutil.copytree(before, session, symlinks=True)


def run_phase(phase, lua_session, jack, extra_env=None):
    """Runs session.lua in a new Ardour process (run_ardour_process), with extra_env added to its
    environment; returns its status, its "daw:" lines, split, and its whole output."""
    phase_env = dict(jack.env, TARNIX_DAW_PHASE=phase, **(extra_env or {}))

    def run():
        try:
            done = subprocess.run([lua_session, os.path.join(HERE, "scripts", "session.lua")],
                                  env=phase_env, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120,
                                  cwd=core_folder(phase_env), preexec_fn=allow_core_file)
        except subprocess.TimeoutExpired as expired:
            check(False, "%s: Ardour did not end within 120 s" % phase)
            return None, (expired.stdout or b"").decode(errors="replace")
        return done.returncode, done.stdout.decode(errors="replace")

    status, output = run_ardour_process(run, jack, phase)
    lines = [line[len("daw: "):].split() for line in output.splitlines()
             if line.startswith("daw: ")]
    for words in lines:
        print("%s: %s" % (phase, " ".join(words)), flush=True)
    return status, lines, output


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
